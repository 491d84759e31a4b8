#pragma once
// The program folder: "vq.ini", "vq.log", "My Pictures", "save.wav" and "deVuv.jar" lie beside
// the executable, so the program can be carried around in one folder.
#include <QString>

namespace vq::shell {

struct AppPaths {
    /// The folder of the running executable (symbolic links resolved), without a trailing
    /// slash; the test override when one is set. Any thread.
    static QString programFolder();

    /// `name` inside the program folder.
    static QString inProgramFolder(const QString &name);

    /// Tests only: makes programFolder() return `folder`; an empty text removes the override.
    /// The program itself never sets it.
    static void setProgramFolderForTesting(const QString &folder);
};

} // namespace vq::shell
