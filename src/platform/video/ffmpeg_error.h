#pragma once
// Internal to the AVI layer.
#include <string>

namespace vq::video::detail {

/// Text of an FFmpeg error code (a negative AVERROR value).
std::string avErrorText(int code);

/// FFmpeg's own log lines go to stderr; corrupt input would flood it. Called once by each entry
/// point; leaves a level that the program set itself alone.
void quietLibraryLog();

} // namespace vq::video::detail
