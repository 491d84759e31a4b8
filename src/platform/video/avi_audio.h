#pragma once
// The PCM sound track of an AVI file, read whole into memory for the album player. The same
// strict opening as the video reader: the AVI demuxer on a plain file, 8- or 16-bit PCM only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vq::video {

struct PcmTrack {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0; ///< 8 (unsigned) or 16 (signed little-endian)
    std::vector<std::uint8_t> data;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
};

/// Nothing when the file has no such track, cannot be read, or its track passes `maxBytes`.
std::optional<PcmTrack> readAviPcm(const std::string &path, std::size_t maxBytes = std::size_t{256} << 20);

} // namespace vq::video
