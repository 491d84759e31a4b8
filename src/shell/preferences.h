#pragma once
// Rules of the window preferences.
#include <QString>

namespace vq::shell {

/// The window's alpha for a translucency percentage: (100 - v) x 255 / 100, truncated; the
/// value is the spin editor's, truncated toward zero first.
int translucencyAlpha(double percent);

/// A picture file name with the extension of the picture format: the part after the last dot
/// is replaced ("cam.2003.jpg" becomes "cam.2003.bmp"); a name without a dot stays as it is.
QString withPictureExtension(const QString &name, bool jpeg);

/// Where the log lies for a "Log File" text: a bare name in the program folder, anything else
/// as it is. An empty text gives an empty path.
QString logFilePath(const QString &logFile, const QString &programFolder);

} // namespace vq::shell
