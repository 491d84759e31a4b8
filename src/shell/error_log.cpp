#include "shell/error_log.h"

#include "shell/app_paths.h"
#include "shell/convert.h"
#include "shell/option_model.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vq::shell {

namespace {

std::mutex logMutex;

const QString kExitMarker = QStringLiteral("\r\n");

// Server replies and other outside texts reach the log; they must not split or forge lines.
QString cleanMessage(const QString &message)
{
    if (message == kExitMarker)
        return message;
    QString out = message;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return out;
}

bool writeAll(int fd, const char *data, qint64 size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

// Drops everything up to and including the first LF at or after kCutOffset; without such an LF
// the file is emptied. Streams in chunks, so a huge file chosen as the log costs no memory.
bool cutFront(int fd, off_t size)
{
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    off_t keepFrom = -1;
    for (off_t at = ErrorLog::kCutOffset; at < size && keepFrom < 0;) {
        const ssize_t n = ::pread(fd, buffer.data(), size_t(kChunk), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const qsizetype lf = QByteArrayView(buffer.constData(), n).indexOf('\n');
        if (lf >= 0)
            keepFrom = at + lf + 1;
        at += n;
    }
    if (keepFrom < 0)
        return ::ftruncate(fd, 0) == 0;
    off_t to = 0;
    for (off_t from = keepFrom; from < size;) {
        const ssize_t n = ::pread(fd, buffer.data(), size_t(kChunk), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (!writeAll(fd, buffer.constData(), n, to))
            return false;
        from += n;
        to += n;
    }
    return ::ftruncate(fd, to) == 0;
}

} // namespace

LogSettings readLogSettings(const TwwDataInspector &options)
{
    LogSettings settings;
    if (const TwwInspectorItem *item = options.FindItemByTagString(QStringLiteral("Error history")))
        settings.enabled = item->IsOptionOn();
    if (const TwwInspectorItem *item = options.FindItemByTagString(QStringLiteral("Log File")))
        settings.fileName = item->EditText();
    if (const TwwInspectorItem *item = options.FindItemByTagString(QStringLiteral("Control size")))
        settings.controlSize = item->IsOptionOn();
    if (const TwwInspectorItem *item = options.FindItemByTagString(QStringLiteral("Max file size")))
        settings.maxFileSize = item->EditText();
    return settings;
}

ErrorLog::ErrorLog(SettingsSource settings, Clock clock)
    : settings_(std::move(settings)), clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTime(); };
}

ErrorLog ErrorLog::forOptions(const TwwDataInspector &options, Clock clock)
{
    return ErrorLog([&options] { return readLogSettings(options); }, std::move(clock));
}

QString ErrorLog::resolvePath(const QString &fileName, const QString &programFolder)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return programFolder;
    if (!name.contains(u'/'))
        return QDir(programFolder).filePath(name);
    return name;
}

QByteArray ErrorLog::formatLine(const QDateTime &when, const QString &message)
{
    // Fixed separators: the file is read by people and tools the same everywhere.
    return (when.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss.zzz")) + QStringLiteral("  ")
            + cleanMessage(message))
        .toUtf8();
}

qint64 ErrorLog::sizeLimitBytes(const QString &maxFileSize)
{
    // The log is written from catch blocks; a broken setting must not make it throw.
    return qint64(Convert::toInt(maxFileSize).value_or(kDefaultLimitKb)) * 1024;
}

bool ErrorLog::write(const QString &message) const
{
    const LogSettings settings = settings_ ? settings_() : LogSettings{};
    if (!settings.enabled)
        return false;
    const QString path = resolvePath(settings.fileName, AppPaths::programFolder());
    const QByteArray line = formatLine(clock_(), message);
    const qint64 limit = sizeLimitBytes(settings.maxFileSize);

    const std::lock_guard lock(logMutex);
    // Non-blocking open and a type check: a FIFO or device named as the log would otherwise
    // block every thread that logs.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          0666);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    off_t size = st.st_size;
    if (settings.controlSize && limit < size + line.size()) {
        if (!cutFront(fd, size)) {
            ::close(fd);
            return false;
        }
        size = ::lseek(fd, 0, SEEK_END);
    }
    const QByteArray record = line + "\r\n";
    const bool written = size >= 0 && writeAll(fd, record.constData(), record.size(), size);
    ::close(fd);
    return written;
}

} // namespace vq::shell
