#include "shell/option_settings.h"

#include "shell/convert.h"
#include "shell/option_model.h"

#include <QFileInfo>

#include <cstdio>

namespace vq::shell {

namespace {

using vq::profile::ProfileFile;

// Whether a stored text is usable by the item's editor. Items without such an editor take any text.
bool converts(const TwwInspectorItem &item, const QString &text)
{
    switch (item.editorKind()) {
    case EditorKind::Spin:
        return Convert::toInt(text).has_value();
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
                if (item->editorKind() == EditorKind::Spin)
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

std::optional<QStringList> readSettingsFile(TwwDataInspector &main, TwwDataInspector &viewer, const QString &path)
{
    ProfileFile profile;
    if (!profile.load(path))
        return std::nullopt;
    return loadOptionTables(main, viewer, profile);
}

bool writeSettingsFile(const TwwDataInspector &main, const TwwDataInspector &viewer, const QString &path,
                       const LogLine &log)
{
    ProfileFile profile;
    // Unknown sections and keys of the existing file are kept.
    if (!profile.load(path))
        profile.reset(path);
    saveOptionTables(main, viewer, profile);
    if (profile.save())
        return true;
    const QString text = QStringLiteral("Save settings failed");
    if (log)
        log(text);
    std::fprintf(stderr, "%s: %s (%s)\n", qPrintable(text), qPrintable(QFileInfo(path).absoluteFilePath()),
                 qPrintable(profile.errorString()));
    return false;
}

} // namespace vq::shell
