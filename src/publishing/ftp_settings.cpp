#include "publishing/ftp_settings.h"

namespace vq::publishing {

namespace {

std::optional<std::uint16_t> portNumber(const QString &text, std::uint16_t whenEmpty)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return whenEmpty;
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    if (!ok || value < 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<FtpEndpoint> ftpEndpoint(const FtpSettings &settings)
{
    FtpEndpoint endpoint;
    const QString proxyHost = settings.proxyName.trimmed();
    const auto serverPort = portNumber(settings.port, 21);
    if (!serverPort)
        return std::nullopt;
    if (proxyHost.isEmpty()) {
        endpoint.host = settings.server.trimmed().toStdString();
        endpoint.port = *serverPort;
    } else {
        // A transparent proxy: the connection goes to the proxy's host and port instead.
        const auto port = portNumber(settings.proxyPort, 0);
        if (!port)
            return std::nullopt;
        endpoint.host = proxyHost.toStdString();
        endpoint.port = *port;
    }

    const QString timeout = settings.timeout.trimmed();
    int seconds = 0;
    if (!timeout.isEmpty()) {
        bool ok = false;
        seconds = timeout.toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    if (seconds > 0) {
        const std::chrono::milliseconds limit = std::chrono::seconds(seconds);
        endpoint.limits = {limit, limit, limit};
    } else {
        endpoint.limits = {std::nullopt, std::chrono::seconds(60), std::chrono::seconds(60)};
    }
    return endpoint;
}

} // namespace vq::publishing
