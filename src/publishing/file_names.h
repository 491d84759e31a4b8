#pragma once
// Name rules shared by the FTP upload and local saving: numbered keep-last-N names (a stem, four
// digits, the extension; number 1 is the newest), the keep count and the timer interval.
#include <QString>

#include <cstdint>
#include <optional>

namespace vq::publishing {

/// stem + k left-padded with zeros to four digits (more when k has more) + extension.
QString numberedName(const QString &stem, int k, const QString &extension);

/// Numbering is on when the keep-count text (untrimmed) is neither "" nor "0".
bool numberingOn(const QString &saveLastText);

/// The trimmed keep-count text as a number; an empty text counts as 0; null when not a number.
std::optional<int> keepCount(const QString &saveLastText);

/// True when the text holds CR, LF or NUL, which would end or cut a command line or a path.
bool hasLineBreakOrNul(const QString &text);

/// Remote names, derived from "FTPFileName": only the file-name part counts, lower-cased.
struct RemoteNames {
    QString base;      // file-name part, trimmed, lower-cased
    QString temporary; // base up to its first "." + ".tmp"
    QString stem;      // base up to its first "."
    QString extension; // from the last "." of the file-name part, trimmed, lower-cased
    bool numbering = false;
    QString finalName; // numbered(1) when numbering, else base

    QString numbered(int k) const { return numberedName(stem, k, extension); }
};
RemoteNames remoteNames(const QString &fileNameText, const QString &saveLastText);

/// Local names, derived from "Picture FileName": case and folder part stay as typed; "\" and "/"
/// both separate folders and come out as "/".
struct LocalNames {
    QString name;      // the whole name, separators as "/"
    QString stem;      // name up to the first "." of its file-name part
    QString extension; // from the last "." of the file-name part, trimmed
    bool numbering = false;
    QString finalName;

    QString numbered(int k) const { return numberedName(stem, k, extension); }
};
/// Null when the name could leave its folder or cut a path short: empty, absolute, a drive
/// prefix, a ".." part, an empty file-name part, CR, LF or NUL.
std::optional<LocalNames> localNames(const QString &fileNameText, const QString &saveLastText);

/// The folder of the local pictures with exactly one trailing "/": the trimmed item text, or the
/// program folder + "My Pictures" when empty.
QString localFolder(const QString &folderText, const QString &programFolder);

/// A publishing timer's new interval in ms from its value and period texts ("seconds",
/// "minutes", "hours"), clamped to 0..2147483647; null for another period (interval unchanged).
/// Throws std::invalid_argument when the value is not a number.
std::optional<std::int64_t> timerIntervalMs(const QString &valueText, const QString &periodText);

} // namespace vq::publishing
