#pragma once
// The error history log: one time-stamped line per failure, appended to a plain text file
// ("vq.log" beside the program by default), optionally kept under a size limit.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class TwwDataInspector;

namespace vq::shell {

/// The four log options of the "Preferences" group, as their texts mean them.
struct LogSettings {
    bool enabled = true;                          ///< "Error history"
    QString fileName = QStringLiteral("vq.log");  ///< "Log File"
    bool controlSize = true;                      ///< "Control size"
    QString maxFileSize = QStringLiteral("128");  ///< "Max file size", kilobytes as text
};

/// The log options of `options` (the main table), read through the model's locked getters.
/// Items the table lacks keep the defaults above. Any thread.
LogSettings readLogSettings(const TwwDataInspector &options);

class ErrorLog {
public:
    using SettingsSource = std::function<LogSettings()>;
    using Clock = std::function<QDateTime()>;

    /// Lines are kept this far from the start when the size control cuts the file.
    static constexpr qint64 kCutOffset = 16 * 1024;
    /// Used when "Max file size" is not a number.
    static constexpr int kDefaultLimitKb = 128;

    /// `settings` is asked afresh at every write (outside the log lock); `clock` defaults to
    /// the local time.
    explicit ErrorLog(SettingsSource settings, Clock clock = {});

    /// A log that follows the log items of the main option table.
    static ErrorLog forOptions(const TwwDataInspector &options, Clock clock = {});

    /// Appends "MM/dd/yyyy hh:mm:ss.zzz", two blanks, the message and CR LF, when the log is on.
    /// Control characters in the message become blanks, except the exit marker (exactly CR LF),
    /// which is written as it is. Failures lose the line without a report; the result only says
    /// whether it was written. Any thread: one lock, shared by every ErrorLog of the process,
    /// covers the whole append, size control included.
    bool write(const QString &message) const;

    /// The log path for a "Log File" text: a name without a folder lies in `programFolder`; any
    /// other text is used as it is. An empty text names the program folder itself.
    static QString resolvePath(const QString &fileName, const QString &programFolder);
    /// The line without its line end, as UTF-8.
    static QByteArray formatLine(const QDateTime &when, const QString &message);
    /// The limit in bytes for a "Max file size" text.
    static qint64 sizeLimitBytes(const QString &maxFileSize);

private:
    SettingsSource settings_;
    Clock clock_;
};

} // namespace vq::shell
