#pragma once
// Plain types shared by the AVI writer and reader. No FFmpeg type appears outside this folder.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vq::video {

/// Video codecs of the program's recordings.
enum class VideoCodec {
    MotionJpeg, ///< 'MJPG', every frame a key frame
    RawBgr24,   ///< BI_RGB 24-bit, bottom-up rows padded to 4 bytes
};

/// A 24-bit B, G, R picture in memory. Rows run top-down from `pixels`; a negative `stride`
/// walks a bottom-up buffer (pass the address of its last row).
struct BgrView {
    const std::uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

enum class RowOrder { TopDown, BottomUp };

/// A decoded frame: B, G, R rows of `stride` bytes (width * 3 rounded up to 4, padding bytes 0),
/// in the order asked for. BottomUp rows are exactly the pixel area of a 24-bit DIB.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    RowOrder order = RowOrder::TopDown;
    std::int64_t index = -1; ///< frame number in the file, 0 first
    std::vector<std::uint8_t> bgr;

    static std::ptrdiff_t strideFor(int width) { return (static_cast<std::ptrdiff_t>(width) * 3 + 3) & ~std::ptrdiff_t{3}; }
    /// Row `y` counted from the top of the picture, whatever the storage order.
    const std::uint8_t *topDownRow(int y) const
    {
        const int stored = order == RowOrder::TopDown ? y : height - 1 - y;
        return bgr.data() + static_cast<std::size_t>(stored) * static_cast<std::size_t>(stride);
    }
};

} // namespace vq::video
