#include "shell/preferences.h"

#include <cmath>

#include "shell/error_log.h"

namespace vq::shell {

int translucencyAlpha(double percent)
{
    const int v = static_cast<int>(std::trunc(percent));
    // Exact in integers for every whole percentage, as the extended-precision product truncates.
    return ((100 - v) * 255) / 100;
}

QString withPictureExtension(const QString &name, bool jpeg)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    return name.left(dot + 1) + (jpeg ? QStringLiteral("jpg") : QStringLiteral("bmp"));
}

QString logFilePath(const QString &logFile, const QString &programFolder)
{
    const QString trimmed = logFile.trimmed();
    if (trimmed.isEmpty())
        return {};
    return ErrorLog::resolvePath(trimmed, programFolder);
}

} // namespace vq::shell
