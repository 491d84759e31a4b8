#include "shell/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace vq::shell {

namespace {

std::mutex overrideMutex;
QString overrideFolder; // guarded by overrideMutex

QString executableFolder()
{
    // applicationDirPath() needs the application object; the executable link works without it.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

QString AppPaths::programFolder()
{
    {
        const std::lock_guard lock(overrideMutex);
        if (!overrideFolder.isEmpty())
            return overrideFolder;
    }
    static const QString folder = executableFolder();
    return folder;
}

QString AppPaths::inProgramFolder(const QString &name)
{
    return QDir(programFolder()).filePath(name);
}

void AppPaths::setProgramFolderForTesting(const QString &folder)
{
    const std::lock_guard lock(overrideMutex);
    overrideFolder = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace vq::shell
