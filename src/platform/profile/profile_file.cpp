#include "platform/profile/profile_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

namespace vq::profile {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Only ASCII letters fold: names that differ in other letters stay different keys.
QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool validSectionName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u']') && !name.contains(u'\r') && !name.contains(u'\n');
}

bool validKeyName(const QString &key)
{
    return !key.isEmpty() && !key.startsWith(u'[') && !key.contains(u'=') && !key.contains(u'\r')
        && !key.contains(u'\n');
}

// Bytes 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString ProfileFile::decodeText(const QByteArray &bytes)
{
    // Stateless: a sequence cut at the end is an error too, not bytes kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text.append(b >= 0x80 && b <= 0x9F ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

QString ProfileFile::decodeValue(const QString &stored)
{
    QString value = trimBlanks(stored);
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

QString ProfileFile::encodeValue(const QString &value)
{
    QString out = value;
    // A line break inside a value would start a new key or section.
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    const bool edgeBlank = !out.isEmpty() && (isBlank(out.front()) || isBlank(out.back()));
    const bool quoted = out.size() >= 2 && isQuote(out.front()) && out.back() == out.front();
    if (edgeBlank || quoted)
        out = u'"' + out + u'"';
    return out;
}

void ProfileFile::reset(const QString &path)
{
    path_ = path;
    missing_ = false;
    error_.clear();
    sections_.clear();
    sectionIndex_.clear();
}

bool ProfileFile::load(const QString &path)
{
    reset(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        // A link that points nowhere is not a missing file: save() must not replace it.
        missing_ = !info.isSymLink();
        error_ = missing_ ? QStringLiteral("the file does not exist") : QStringLiteral("the link points to nothing");
        return false;
    }
    if (!info.isFile()) {
        error_ = QStringLiteral("not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = file.errorString();
        return false;
    }
    // Read by the file's own size; a file that grows while it is read is still held to the cap.
    if (file.size() > kMaxFileSize) {
        error_ = QStringLiteral("larger than %1 bytes").arg(kMaxFileSize);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() > kMaxFileSize) {
        error_ = QStringLiteral("larger than %1 bytes").arg(kMaxFileSize);
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        error_ = file.errorString();
        return false;
    }
    parse(bytes);
    return true;
}

void ProfileFile::parse(const QByteArray &bytes)
{
    sections_.push_back(Section{});
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xef\xbb\xbf"))
        rest = rest.sliced(3);
    // CR LF, LF and a lone CR all end a line. Each line is decoded on its own, so one byte of
    // another code page does not turn the whole file's UTF-8 into something else.
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n')
            ++end;
        QString raw = decodeText(rest.first(end).toByteArray());
        if (end < rest.size() && rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n')
            ++end;
        rest = end < rest.size() ? rest.sliced(end + 1) : QByteArrayView();
        addLine(std::move(raw));
    }
    for (Section &section : sections_)
        reindex(section);
}

void ProfileFile::addLine(QString raw)
{
    const QString trimmed = trimBlanks(raw);
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.lastIndexOf(u']');
        if (close > 0) {
            Section section;
            section.upperName = asciiUpper(trimBlanks(trimmed.mid(1, close - 1)));
            section.header = raw;
            sections_.push_back(std::move(section));
            if (!sectionIndex_.contains(sections_.back().upperName))
                sectionIndex_.insert(sections_.back().upperName, int(sections_.size() - 1));
            return;
        }
    }
    Line line{raw, {}};
    const qsizetype eq = raw.indexOf(u'=');
    if (eq >= 0)
        line.upperKey = asciiUpper(trimBlanks(raw.left(eq)));
    sections_.back().lines.push_back(std::move(line));
}

void ProfileFile::reindex(Section &section)
{
    section.keyIndex.clear();
    for (int i = 0; i < int(section.lines.size()); ++i) {
        const QString &key = section.lines[i].upperKey;
        if (!key.isEmpty() && !section.keyIndex.contains(key))
            section.keyIndex.insert(key, i);
    }
}

const ProfileFile::Section *ProfileFile::findSection(const QString &section) const
{
    const QString name = asciiUpper(trimBlanks(section));
    if (name.isEmpty())
        return nullptr;
    const auto it = sectionIndex_.constFind(name);
    return it == sectionIndex_.cend() ? nullptr : &sections_[*it];
}

const ProfileFile::Line *ProfileFile::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const auto it = s->keyIndex.constFind(asciiUpper(trimBlanks(key)));
    return it == s->keyIndex.cend() ? nullptr : &s->lines[*it];
}

bool ProfileFile::contains(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QString ProfileFile::get(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return defaultValue;
    return decodeValue(line->raw.mid(line->raw.indexOf(u'=') + 1));
}

bool ProfileFile::set(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    if (!validSectionName(sectionName) || !validKeyName(keyName))
        return false;

    const QString upperSection = asciiUpper(sectionName);
    auto found = sectionIndex_.constFind(upperSection);
    if (found == sectionIndex_.cend()) {
        Section fresh;
        fresh.upperName = upperSection;
        fresh.header = u'[' + sectionName + u']';
        sections_.push_back(std::move(fresh));
        found = sectionIndex_.insert(upperSection, int(sections_.size() - 1));
    }
    Section &target = sections_[*found];

    const QString upperKey = asciiUpper(keyName);
    const QString raw = keyName + u'=' + encodeValue(value);
    if (const auto it = target.keyIndex.constFind(upperKey); it != target.keyIndex.cend()) {
        target.lines[*it].raw = raw;
        return true;
    }
    std::size_t insertAt = 0;
    for (std::size_t i = target.lines.size(); i > 0; --i) {
        if (!target.lines[i - 1].upperKey.isEmpty()) {
            insertAt = i;
            break;
        }
    }
    target.lines.insert(target.lines.begin() + qsizetype(insertAt), Line{raw, upperKey});
    reindex(target);
    return true;
}

QByteArray ProfileFile::serialize() const
{
    QString text;
    for (const Section &section : sections_) {
        if (!section.header.isEmpty())
            text += section.header + QStringLiteral("\r\n");
        for (const Line &line : section.lines)
            text += line.raw + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

bool ProfileFile::save()
{
    error_.clear();
    if (path_.isEmpty()) {
        error_ = QStringLiteral("no settings file name");
        return false;
    }
    // Only where load() would read: a regular file, through a link its target (the link stays).
    // A FIFO, a device, a folder or a link to nothing is left alone.
    QString target = path_;
    const QFileInfo info(path_);
    if (info.exists() || info.isSymLink()) {
        if (!info.exists() || !info.isFile()) {
            error_ = QStringLiteral("not a regular file");
            return false;
        }
        target = info.canonicalFilePath();
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = file.errorString();
        return false;
    }
    // The file holds the FTP and picture-server passwords. A file system without modes
    // may refuse this; the settings are still worth keeping there.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = serialize();
    // write() may only fill the buffer, and commit() renames even when its own flush failed
    // (a full disk): flush and check first, so a cut file never replaces the old one.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        // A failed flush leaves Qt's own text at "Unknown error"; the system's says why.
        error_ = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error_ = file.errorString();
        return false;
    }
    return true;
}

} // namespace vq::profile
