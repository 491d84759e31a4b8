#pragma once
// The options of the "FTP Upload" group (and the picture format) as one plain snapshot. The
// handler fills it from the option table at each tick; texts stay as the items hold them.
#include "platform/ftp/ftp_client.h"
#include "publishing/schedule.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vq::publishing {

struct FtpSettings {
    bool enabled = false;                       // "EnableFTP"
    bool intervalOn = true;                     // "FTP Interval"
    QString server;                             // "FTPServer"
    QString username = QStringLiteral("anonymous"); // "FTPUsername"
    QString password;                           // "FTPPassword"
    QString folder;                             // "FTPFolder"
    QString fileName = QStringLiteral("vq.jpg"); // "FTPFileName"
    QString saveLast = QStringLiteral("5");     // "FTPSaveLast", untrimmed
    WeeklySchedule schedule;                    // "FTP Schedule", "FTP Schedule From/To", "FTP Monday".."FTP Sunday"
    QString proxyName;                          // "FTPProxyName"
    QString proxyPort = QStringLiteral("0");    // "FTPProxyPort"
    QString port = QStringLiteral("21");        // "FTPPort"
    bool passive = false;                       // "FTPPassiveMode"
    QString timeout = QStringLiteral("10");     // "FTPTimeout", seconds
    bool jpeg = true;                           // the "JPEG" item's text equals "JPEG"
    int jpegQuality = 90;                       // "Jpeg Quality", truncated
};

/// Where and how to connect, from the settings texts.
struct FtpEndpoint {
    std::string host;     // the proxy host when one is named, else the server
    std::uint16_t port = 21;
    ftp::Limits limits;
};

/// Null when a port or the time-out is not a number (or a port is above 65535).
/// "FTPTimeout" empty or <= 0: no connect limit of our own, 60 s for the other waits.
std::optional<FtpEndpoint> ftpEndpoint(const FtpSettings &settings);

} // namespace vq::publishing
