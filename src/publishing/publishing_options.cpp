#include "publishing/publishing_options.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace vq::publishing {

namespace {

// Check-box items hold "True" or "False".
bool on(const OptionText &text, const char *key)
{
    return text(QLatin1String(key)) == QLatin1String("True");
}

int jpegQuality(const OptionText &text)
{
    bool ok = false;
    const double value = text(QLatin1String("Jpeg Quality")).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 90;
    return static_cast<int>(std::trunc(std::clamp(value, 1.0, 100.0)));
}

QString item(const OptionText &text, const QByteArray &key)
{
    return text(QLatin1String(key));
}

WeeklySchedule schedule(const OptionText &text, const QByteArray &prefix)
{
    static const char *const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    WeeklySchedule s;
    s.enabled = item(text, prefix + " Schedule") == QLatin1String("True");
    s.from = parseOptionTime(item(text, prefix + " Schedule From"));
    s.to = parseOptionTime(item(text, prefix + " Schedule To"));
    if (!s.from.isValid())
        s.from = QTime(9, 0);
    if (!s.to.isValid())
        s.to = QTime(17, 0);
    for (std::size_t d = 0; d < 7; ++d)
        s.days[d] = item(text, prefix + ' ' + kDays[d]) == QLatin1String("True");
    return s;
}

} // namespace

FtpSettings readFtpSettings(const OptionText &text)
{
    FtpSettings s;
    s.enabled = on(text, "EnableFTP");
    s.intervalOn = on(text, "FTP Interval");
    s.server = text(QLatin1String("FTPServer"));
    s.username = text(QLatin1String("FTPUsername"));
    s.password = text(QLatin1String("FTPPassword"));
    s.folder = text(QLatin1String("FTPFolder"));
    s.fileName = text(QLatin1String("FTPFileName"));
    s.saveLast = text(QLatin1String("FTPSaveLast"));
    s.schedule = schedule(text, "FTP");
    s.proxyName = text(QLatin1String("FTPProxyName"));
    s.proxyPort = text(QLatin1String("FTPProxyPort"));
    s.port = text(QLatin1String("FTPPort"));
    s.passive = on(text, "FTPPassiveMode");
    s.timeout = text(QLatin1String("FTPTimeout"));
    s.jpeg = text(QLatin1String("JPEG")) == QLatin1String("JPEG");
    s.jpegQuality = jpegQuality(text);
    return s;
}

LocalSettings readLocalSettings(const OptionText &text)
{
    LocalSettings s;
    s.enabled = on(text, "Enable Picture");
    s.intervalOn = on(text, "Picture Interval");
    s.targetFolder = text(QLatin1String("Picture Target Folder"));
    s.fileName = text(QLatin1String("Picture FileName"));
    s.saveLast = text(QLatin1String("Picture  Save Last")); // two blanks, as stored
    s.schedule = schedule(text, "Picture");
    s.jpeg = text(QLatin1String("JPEG")) == QLatin1String("JPEG");
    s.jpegQuality = jpegQuality(text);
    return s;
}

} // namespace vq::publishing
