#pragma once
// Both option tables to and from the settings file "vq.ini": section "Image" holds the viewer's
// effect table, section "Options" the main table; per item a value key (its TagString) and an
// expanded key (TagString + " -Expanded", "true" or "false").
#include "platform/profile/profile_file.h"

#include <QString>
#include <QStringList>

#include <functional>

class TwwDataInspector;

namespace vq::shell {

inline const QString kSettingsFileName = QStringLiteral("vq.ini");
inline const QString kImageSection = QStringLiteral("Image");
inline const QString kOptionsSection = QStringLiteral("Options");
inline const QString kExpandedSuffix = QStringLiteral(" -Expanded");

/// Reads both tables, "Image" first: every item's text from its key (a missing key keeps the
/// current text), a spin item's value from its text, and the expanded flag (exactly "true";
/// a missing key collapses). No handler runs. A stored spin, time or colour text that does not
/// convert leaves the item as it was; the result holds one "Invalid option value: " + TagString
/// line per such item, for the caller to log once the log items themselves are loaded.
/// Main thread.
QStringList loadOptionTables(TwwDataInspector &main, TwwDataInspector &viewer,
                             const vq::profile::ProfileFile &profile);

/// Stores both tables into `profile`, "Image" first, every item in depth-first order: the value
/// key (an empty value as "Key=", so a cleared option stays cleared; group rows without a value
/// write none), then the expanded key, "true" only when the item is visible and expanded.
/// Other sections and keys of `profile` stay. Main thread.
void saveOptionTables(const TwwDataInspector &main, const TwwDataInspector &viewer,
                      vq::profile::ProfileFile &profile);

using LogLine = std::function<void(const QString &)>;

/// What start-up found at the settings path.
struct SettingsRead {
    bool found = false; ///< something is at the path (a file, or anything else)
    bool read = false;  ///< it was read into the tables
    /// To log once both tables are in: one line naming a file that was found but not read (the
    /// form defaults stay), then one "Invalid option value: " line per value that did not convert.
    QStringList lines;
};

/// Start-up: the settings file at `path` into both tables. Nothing changes when the file is
/// missing or cannot be read.
SettingsRead readSettingsFile(TwwDataInspector &main, TwwDataInspector &viewer, const QString &path);

/// Shut-down: both tables into the settings file at `path`, keeping what else it holds. A path
/// that holds something the profile cannot read (too large, unreadable, not a regular file) is
/// left alone. On failure "Save settings failed" goes to `log` and to standard error (the log may
/// lie in the same unwritable folder), and the result is false. Main thread.
bool writeSettingsFile(const TwwDataInspector &main, const TwwDataInspector &viewer, const QString &path,
                       const LogLine &log);

/// The settings file of one run: read at start-up, written at the end. A file that was there but
/// could not be read at start-up is never written over by this run, so its values and keys
/// survive (the tables hold only form defaults then). Main thread.
class SettingsFile {
public:
    QStringList read(TwwDataInspector &main, TwwDataInspector &viewer, const QString &path);
    bool write(const TwwDataInspector &main, const TwwDataInspector &viewer, const QString &path,
               const LogLine &log) const;
    bool unreadAtStart() const { return unread_; }

private:
    bool unread_ = false;
};

} // namespace vq::shell
