#pragma once
// Frame decoders: each turns one camera frame into 24-bit B, G, R rows stored bottom-up (the
// pixel area of a 24-bit DIB: rows padded to 4 bytes, padding bytes 0). A decoder never writes a
// size other than its format's and never ends the process.
#include "platform/capture/capture_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vq::capture {

struct DecodedFormat {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row, a multiple of 4
    std::size_t sizeImage = 0;
};

class FrameDecoder {
public:
    virtual ~FrameDecoder() = default;
    /// Always 24-bit, the source's size, bottom-up.
    const DecodedFormat &outputFormat() const { return output_; }
    void begin() {}
    void end() {}
    /// Decodes `bytesUsed` bytes into `dst` (bottom-up rows of `dstStride` bytes, at least
    /// outputFormat().height rows). False for a short, wrong-sized or corrupt frame; `dst` may then
    /// hold part of a picture.
    virtual bool decode(const std::uint8_t *src, std::size_t bytesUsed, std::uint8_t *dst,
                        int dstStride) = 0;
    /// Why the last decode failed.
    const std::string &lastError() const { return error_; }

protected:
    explicit FrameDecoder(const Format &source);
    bool fail(std::string why)
    {
        error_ = std::move(why);
        return false;
    }
    Format source_;
    DecodedFormat output_;
    std::string error_;
};

class DecoderRegistry {
public:
    /// A decoder for the source format, or null when none exists (H.264, Y41P, vendor formats).
    static std::unique_ptr<FrameDecoder> locate(const Format &source);
    /// Whether locate() finds a decoder for this code.
    static bool decodable(std::uint32_t fourcc);
};

// The converters, exposed for tests and benchmarks. `dst` rows are bottom-up with `dstStride`.
void convertYuy2(const std::uint8_t *src, int srcStride, int width, int height, std::uint8_t *dst,
                 int dstStride);
void convertUyvy(const std::uint8_t *src, int srcStride, int width, int height, std::uint8_t *dst,
                 int dstStride);
void convertGrey(const std::uint8_t *src, int srcStride, int width, int height, std::uint8_t *dst,
                 int dstStride);

} // namespace vq::capture
