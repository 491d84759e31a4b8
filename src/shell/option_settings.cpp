#include "shell/option_settings.h"

#include "shell/convert.h"
#include "shell/option_model.h"

#include <QFileInfo>

#include <cstdio>

namespace vq::shell {

namespace {

using vq::profile::ProfileFile;

// Number items whose empty text means something of its own: no numbering of the uploaded or
// saved pictures, no FTP connect time-out.
bool emptyHasAMeaning(const TwwInspectorItem &item)
{
    const QString &tag = item.TagString();
    return tag == QLatin1String("FTPSaveLast") || tag == QLatin1String("FTPTimeout") ||
           tag == QLatin1String("Picture  Save Last");
}

// Whether a stored text is usable by the item's editor. Items without such an editor take any text.
bool converts(const TwwInspectorItem &item, const QString &text)
{
    // The picture size is a text of two numbers, whatever its editor.
    if (item.TagString() == QLatin1String("Video Window Size")) {
        const auto size = Convert::toSize(text);
        return size && size->width() > 0 && size->height() > 0;
    }
    switch (item.editorKind()) {
    case EditorKind::Spin:
        return Convert::toInt(text).has_value() || (text.isEmpty() && emptyHasAMeaning(item));
    case EditorKind::Time:
        return Convert::toTime(text).has_value();
    case EditorKind::Colour:
        return Convert::colourFromName(text).has_value();
    default:
        return true;
    }
}

void loadTable(TwwDataInspector &table, const ProfileFile &profile, const QString &section, QStringList &invalid)
{
    table.SuspendRedraw();
    for (TwwInspectorItem *item : table.allItems()) {
        const QString &tag = item->TagString();
        if (profile.contains(section, tag)) {
            const QString stored = profile.get(section, tag);
            if (converts(*item, stored)) {
                item->setEditText(stored);
                if (item->editorKind() == EditorKind::Spin && !stored.isEmpty())
                    item->setSpinValue(*Convert::toInt(stored));
            } else {
                // The value is not logged: it may be anything, a password among them.
                invalid << QStringLiteral("Invalid option value: ") + tag;
            }
        }
        // Case counts: "True" is not "true".
        item->setExpanded(profile.get(section, tag + kExpandedSuffix, QStringLiteral("false"))
                          == QLatin1String("true"));
    }
    table.ResumeRedraw(true);
}

// Group rows hold no value; every other item stores its text, an empty one too.
bool isValueless(const TwwInspectorItem &item)
{
    if (!item.EditText().isEmpty())
        return false;
    return item.Tag() == -1 || (item.childCount() > 0 && item.editorKind() == EditorKind::None);
}

void saveTable(const TwwDataInspector &table, ProfileFile &profile, const QString &section)
{
    for (const TwwInspectorItem *item : table.allItems()) {
        const QString &tag = item->TagString();
        if (tag.isEmpty())
            continue;
        if (!isValueless(*item))
            profile.set(section, tag, item->EditText());
        profile.set(section, tag + kExpandedSuffix,
                    item->Visible() && item->Expanded() ? QStringLiteral("true") : QStringLiteral("false"));
    }
}

} // namespace

QStringList loadOptionTables(TwwDataInspector &main, TwwDataInspector &viewer, const ProfileFile &profile)
{
    QStringList invalid;
    loadTable(viewer, profile, kImageSection, invalid);
    loadTable(main, profile, kOptionsSection, invalid);
    return invalid;
}

void saveOptionTables(const TwwDataInspector &main, const TwwDataInspector &viewer, ProfileFile &profile)
{
    saveTable(viewer, profile, kImageSection);
    saveTable(main, profile, kOptionsSection);
}

SettingsRead readSettingsFile(TwwDataInspector &main, TwwDataInspector &viewer, const QString &path)
{
    SettingsRead result;
    ProfileFile profile;
    result.read = profile.load(path);
    result.found = !profile.missing();
    if (result.read)
        result.lines = loadOptionTables(main, viewer, profile);
    else if (result.found)
        result.lines << QStringLiteral("Settings file not read: %1 (%2)")
                            .arg(QFileInfo(path).absoluteFilePath(), profile.errorString());
    return result;
}

namespace {
bool saveFailed(const QString &path, const QString &why, const LogLine &log)
{
    const QString text = QStringLiteral("Save settings failed");
    if (log)
        log(text);
    std::fprintf(stderr, "%s: %s (%s)\n", qPrintable(text), qPrintable(QFileInfo(path).absoluteFilePath()),
                 qPrintable(why));
    return false;
}
} // namespace

bool writeSettingsFile(const TwwDataInspector &main, const TwwDataInspector &viewer, const QString &path,
                       const LogLine &log)
{
    ProfileFile profile;
    // Unknown sections and keys of the existing file are kept; a file that cannot be read is
    // not replaced by one holding only what this run knows.
    if (!profile.load(path)) {
        if (!profile.missing())
            return saveFailed(path, profile.errorString(), log);
        profile.reset(path);
    }
    saveOptionTables(main, viewer, profile);
    if (profile.save())
        return true;
    return saveFailed(path, profile.errorString(), log);
}

QStringList SettingsFile::read(TwwDataInspector &main, TwwDataInspector &viewer, const QString &path)
{
    SettingsRead result = readSettingsFile(main, viewer, path);
    unread_ = result.found && !result.read;
    return result.lines;
}

bool SettingsFile::write(const TwwDataInspector &main, const TwwDataInspector &viewer, const QString &path,
                         const LogLine &log) const
{
    if (unread_)
        return saveFailed(path, QStringLiteral("the file was not read at start-up"), log);
    return writeSettingsFile(main, viewer, path, log);
}

} // namespace vq::shell
