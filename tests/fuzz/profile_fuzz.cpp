// Fuzz entry for the settings file: any bytes load without a fault, and a value the program stores
// reads back the same after a save and a new load.
#include <QString>

#include "fuzz_support.h"
#include "platform/profile/profile_file.h"

using vq::profile::ProfileFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto path = vq::fuzz::writeScratch(".ini", data, size);
    ProfileFile file;
    file.load(QString::fromStdString(path.string()));
    (void)file.get(QStringLiteral("Options"), QStringLiteral("FTPServer"), QStringLiteral("x"));
    (void)file.contains(QStringLiteral("Image"), QStringLiteral("Gray Scale"));

    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(data),
                                            static_cast<qsizetype>(std::min<std::size_t>(size, 48)));
    if (!file.set(QStringLiteral("Options"), QStringLiteral("Fuzz Key"), value))
        vq::fuzz::broken("a plain key was refused");
    const QByteArray text = file.serialize();
    const auto again = vq::fuzz::writeScratch("-saved.ini", reinterpret_cast<const std::uint8_t *>(text.data()),
                                              static_cast<std::size_t>(text.size()));
    ProfileFile reread;
    if (!reread.load(QString::fromStdString(again.string())))
        vq::fuzz::broken("a written file does not load");
    const QString expected = ProfileFile::decodeValue(ProfileFile::encodeValue(value));
    if (reread.get(QStringLiteral("Options"), QStringLiteral("Fuzz Key")) != expected)
        vq::fuzz::broken("a stored value reads back changed");
    return 0;
}
