#pragma once
// The settings file: a private-profile text of [sections] and key=value lines, read and written
// with the rules files written on Windows rely on. Lines the program does not know stay as they are.
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace vq::profile {

/// Main thread only (one instance is not shared between threads).
///
/// Reading: section and key names match without regard to ASCII case; a missing key gives the
/// caller's default and `Key=` gives an empty text; blanks and tabs around keys and values are
/// trimmed and one pair of matching surrounding quotes is removed; the first of duplicate sections
/// or keys wins; lines without "=" are ignored. CR LF, LF and CR line ends; each line UTF-8, or
/// Windows-1252 when its bytes are not valid UTF-8.
///
/// Writing: an existing key is rewritten in place, every other line stays; a new key goes after the
/// last key of its section, a new section at the end of the file. The file is written as UTF-8 with
/// CR LF line ends, replaced atomically, with mode 0600 (it holds passwords). Only a regular file
/// (or, through a link, its target) is written; anything else at the path is left alone.
class ProfileFile {
public:
    /// Files larger than this are refused rather than read into memory.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    ProfileFile() = default;

    /// Reads `path`. False when the file is missing, unreadable, too large or not a regular file;
    /// the profile is then empty but keeps `path`, and errorString() says why.
    bool load(const QString &path);
    /// After load(): nothing at all was at the path (so save() would create the file).
    bool missing() const { return missing_; }

    /// Forgets every line and takes a new path (nothing is read or written).
    void reset(const QString &path);

    QString path() const { return path_; }
    QString errorString() const { return error_; }

    bool contains(const QString &section, const QString &key) const;
    QString get(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    /// Stores the value in memory; save() writes it. CR and LF in the value become blanks, and a
    /// value whose edge blanks or quotes would be lost on reading is written in double quotes.
    /// False for a key or section name that cannot be stored (empty, or holding "=", "[", "]",
    /// CR or LF where the format does not allow them); nothing is changed then.
    bool set(const QString &section, const QString &key, const QString &value);

    /// Writes every line to path(). False, with errorString(), when the file could not be written;
    /// the file on disk is then left as it was.
    [[nodiscard]] bool save();

    /// The text save() would write.
    QByteArray serialize() const;

    /// The line text a value is stored as (after CR/LF replacement and quoting).
    static QString encodeValue(const QString &value);
    /// The value a stored text reads as (trim, one pair of quotes removed).
    static QString decodeValue(const QString &stored);
    /// UTF-8 when valid, otherwise Windows-1252 (one line at a time).
    static QString decodeText(const QByteArray &bytes);

private:
    struct Line {
        QString raw;
        QString upperKey; // empty when the line holds no key
    };
    struct Section {
        QString upperName; // empty for the lines before the first header
        QString header;    // the header line as read or written; empty before the first header
        std::vector<Line> lines;      // the header line is not among them
        QHash<QString, int> keyIndex; // upper key -> its first line
    };

    void parse(const QByteArray &bytes);
    void addLine(QString raw);
    const Section *findSection(const QString &section) const;
    const Line *findLine(const QString &section, const QString &key) const;
    static void reindex(Section &section);

    QString path_;
    QString error_;
    bool missing_ = false;
    std::vector<Section> sections_;
    QHash<QString, int> sectionIndex_; // upper name -> first section
};

} // namespace vq::profile
