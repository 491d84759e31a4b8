#pragma once
// The sound input recorded beside the video of a sequence capture: mono 16-bit samples at the
// rate the input offers. The program's source is the default audio input; tests feed known
// samples.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq::capture {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    /// Main thread. Starts capturing; false, with error(), when there is no input or it fails.
    virtual bool start() = 0;
    /// Samples per second, once started.
    virtual int sampleRate() const = 0;
    /// Any thread. Moves the samples captured so far to the end of `out`. False once the input
    /// has failed (what it captured before is still moved).
    virtual bool take(std::vector<std::int16_t> &out) = 0;
    /// Any thread. Ends capturing; the source is destroyed on the main thread later.
    virtual void stop() = 0;
    /// Why start() or take() failed.
    virtual std::string error() const = 0;
};

using AudioSourceFactory = std::function<std::unique_ptr<AudioSource>()>;

} // namespace vq::capture
