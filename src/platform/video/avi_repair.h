#pragma once
// Making a cut-off AVI recording playable: after a failed write the file ends somewhere inside a
// frame and has no index. The frames that were written whole are kept.
#include <cstdint>
#include <string>

namespace vq::video::detail {

struct RepairResult {
    bool repaired = false;        ///< header lengths set and an index written
    std::int64_t videoFrames = 0; ///< frame slots kept (empty gap frames included)
    std::string error;            ///< why the file could not be made playable
};

/// `fd` is open for reading and writing on an AVI file that this program's writer began: one
/// RIFF "AVI " list with the stream headers and a "movi" list. Cuts the file after the last
/// complete chunk, sets the lengths in the headers and appends an "idx1" index.
RepairResult repairCutOffAvi(int fd);

} // namespace vq::video::detail
