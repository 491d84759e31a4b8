#include "capture/sound_player.h"

namespace vq::capture {

std::string captureSoundPath(const std::string &programFolder)
{
    std::string path = programFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + kCaptureSoundFile;
}

void playCaptureSound(SoundPlayer &player, bool soundOn, const std::string &programFolder)
{
    player.stop();
    player.close();
    if (!soundOn)
        return;
    if (player.open(captureSoundPath(programFolder)))
        player.play();
}

} // namespace vq::capture
