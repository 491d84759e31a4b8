#pragma once
// The album's name rules and statistics texts. Plain functions, any thread.
#include <QString>
#include <QtGlobal>

namespace vq::album {

inline constexpr const char *kCaption = "Varnolt WebCam";
inline constexpr const char *kDeleteQuestion = "This action will delete the current file. Are you sure?";
inline constexpr const char *kOverwriteQuestion = "Are you sure you wish to overwrite this file?";
inline constexpr const char *kLoadFailed = "Load album image file failed";
inline constexpr const char *kAviOpenFailed = "Open album avi file failed";
inline constexpr const char *kDeleteFailed = "Delete album file failed";
inline constexpr const char *kSaveFailed = "Save image file failed";

/// The name part of a path (after the last '/').
QString fileNamePart(const QString &path);
/// The folder part of a path, without the trailing '/'; "/" for a file in the root.
QString folderPart(const QString &path);
/// The name's text from its last '.' on, upper-cased by ASCII rules; empty without a '.'.
QString upperExtension(const QString &path);

/// Whether the list shows an entry: ".JPG", ".BMP" and ".AVI" by name, and folders while the
/// Album page's button is down.
bool admitToAlbum(const QString &name, bool isFolder, bool albumButtonDown);

/// "640x480".
QString sizeText(int width, int height);
/// Kilobytes rounded up: "0 Kb", "1 Kb" for 1..1024 bytes, "2 Kb" for 1025.
QString kbText(qint64 bytes);
/// "3 from 5" for the third of five entries (index 2).
QString countText(int index, int count);

/// The name a save proposes: the file name up to its first '.'.
QString proposedSaveName(const QString &fileName);
/// The chosen path with ".jpg" (filter 1) or ".bmp" (filter 2) appended when its name part has
/// no '.'. A dot in a folder name does not count.
QString withSaveExtension(const QString &path, int filterIndex);

} // namespace vq::album
