#pragma once
// The default audio input of the desktop as the sound source of recordings.
#include "platform/capture/audio_source.h"

namespace vq::desktop {

/// Sources on the default audio input: 16-bit mono at the rate the input prefers. Each is made
/// and destroyed on the main thread, whose event loop receives the sound.
capture::AudioSourceFactory defaultAudioInput();

} // namespace vq::desktop
