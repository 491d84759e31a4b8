#include "server/page_template.h"

#include <QUrl>

#include "server/server_settings.h"

namespace vq::server {

std::vector<std::string> pageLines(int width, int height)
{
    // The applet tag has no blank before width; the page has always been served like this.
    return {
        "<html>",
        "<head>",
        "<title>Varnolt WebCam</title>",
        "</head>",
        "",
        "<body>",
        "<applet archive=\"deVuv.jar\" code=\"deVuv.class\"width=" + std::to_string(width) +
            " height=" + std::to_string(height) + ">",
        "<param name=\"filename\" value=\"vq.jpg\">",
        "<param name=\"notice\" value=\"Varnolt WebCam 1.0\">",
        // Shown by browsers without applets, that is every current one: the picture, fetched
        // again a second after each arrival (the query only defeats the browser's cache).
        "<script>function vqNext(i){setTimeout(function(){i.src=\"vq.jpg?\"+new Date().getTime();},1000);}</script>",
        "<img src=\"vq.jpg\" width=" + std::to_string(width) + " height=" + std::to_string(height) +
            " alt=\"Varnolt WebCam\" onload=\"vqNext(this)\" onerror=\"vqNext(this)\">",
        "</applet>",
        "",
        "</body>",
        "</html>",
    };
}

std::string pageText(int width, int height)
{
    std::string text;
    for (const std::string &line : pageLines(width, height)) {
        text += line;
        text += "\r\n";
    }
    return text;
}

HostAndPort parseTempAddress(std::string_view address, const HostAndPort &previous)
{
    const std::size_t p = address.find("http://");
    if (p == std::string_view::npos)
        return previous;
    std::string_view rest = address.substr(p + 7);
    // Only a closing "/" is dropped, so "http://h:8080" keeps its whole port.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    HostAndPort result{std::string(rest), previous.port};
    const std::size_t colon = result.host.find(':');
    if (colon != std::string::npos) {
        result.port = result.host.substr(colon + 1);
        result.host.resize(colon);
    }
    return result;
}

std::uint16_t portFromText(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return 80;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 80;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value >= 1 && value <= 65535 ? static_cast<std::uint16_t>(value) : 80;
}

std::string tempAddressFor(std::string_view comboText, std::string_view hostName,
                           std::string_view portText)
{
    const std::string_view host = comboText == "Default" ? hostName : comboText;
    return "http://" + std::string(host) + ":" + trimControl(portText) + "/";
}

std::optional<std::string> browsableUrl(std::string_view address)
{
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                   QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return std::nullopt;
    return std::string(address);
}

} // namespace vq::server
