#pragma once
// The sound of an album video through the default audio output, started at a time offset and
// stopped with the picture. Without an output device (or a format it takes) there is none and
// the video plays silent. Main thread.
#include <QString>
#include <QtGlobal>

#include <memory>

namespace vq::album {

class SoundTrack {
public:
    /// Null when the file has no PCM track or no output can play it.
    static std::unique_ptr<SoundTrack> open(const QString &path);
    virtual ~SoundTrack() = default;
    virtual void start(qint64 fromMs) = 0;
    virtual void stop() = 0;
};

} // namespace vq::album
