#pragma once
// The capture sound: "save.wav" beside the program, played when a picture is captured at once
// and at the end of a movie. The player is an interface so that tests record its calls.
#include <string>

namespace vq::capture {

/// One sound device at a time, kept open until the next sound. Main thread.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void stop() = 0;
    virtual void close() = 0;
    /// False when the file cannot be played; nothing is played then.
    virtual bool open(const std::string &path) = 0;
    /// Plays the opened file once, from the start; returns at once.
    virtual void play() = 0;
};

inline constexpr const char *kCaptureSoundFile = "save.wav";

/// The previous sound is stopped and closed in any case; with the sound on, the program
/// folder's "save.wav" is opened and played. Results are not reported: a missing file plays
/// nothing.
void playCaptureSound(SoundPlayer &player, bool soundOn, const std::string &programFolder);

/// The sound's full path: the folder, a '/' unless it ends in one, "save.wav".
std::string captureSoundPath(const std::string &programFolder);

} // namespace vq::capture
