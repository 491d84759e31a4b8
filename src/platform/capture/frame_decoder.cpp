#include "platform/capture/frame_decoder.h"

#include "platform/capture/yuv_convert.h"
#include "platform/jpeg/jpeg_codec.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <span>

namespace vq::capture {

namespace {

constexpr int kMaxSide = 16384;

int dibStride(int width)
{
    return ((width * 24 + 31) / 32) * 4;
}

void zeroPadding(std::uint8_t *row, int width, int dstStride)
{
    const int used = width * 3;
    if (dstStride > used)
        std::memset(row + used, 0, static_cast<std::size_t>(dstStride - used));
}

int minimalStride(std::uint32_t code, int width)
{
    if (code == kFourccYuy2 || code == kFourccUyvy)
        return ((width + 1) / 2) * 4;
    if (code == kFourccY800)
        return width;
    if (code == kFourccBgr24)
        return width * 3;
    return 0;
}

class PackedDecoder final : public FrameDecoder {
public:
    explicit PackedDecoder(const Format &f) : FrameDecoder(f)
    {
        srcStride_ = std::max(f.bytesPerLine, minimalStride(f.fourcc, f.width));
    }

    bool decode(const std::uint8_t *src, std::size_t bytesUsed, std::uint8_t *dst, int dstStride) override
    {
        const int w = source_.width, h = source_.height;
        const std::size_t needed = static_cast<std::size_t>(srcStride_) * (h - 1) +
                                   static_cast<std::size_t>(minimalStride(source_.fourcc, w));
        if (!src || !dst || bytesUsed < needed)
            return fail("short frame");
        if (dstStride < w * 3)
            return fail("output rows too short");
        if (source_.fourcc == kFourccYuy2)
            convertYuy2(src, srcStride_, w, h, dst, dstStride);
        else if (source_.fourcc == kFourccUyvy)
            convertUyvy(src, srcStride_, w, h, dst, dstStride);
        else
            convertGrey(src, srcStride_, w, h, dst, dstStride);
        return true;
    }

private:
    int srcStride_ = 0;
};

class MjpegDecoder final : public FrameDecoder {
public:
    explicit MjpegDecoder(const Format &f) : FrameDecoder(f) {}

    bool decode(const std::uint8_t *src, std::size_t bytesUsed, std::uint8_t *dst, int dstStride) override
    {
        const int w = source_.width, h = source_.height;
        if (!src || !dst || bytesUsed < 4)
            return fail("short frame");
        if (dstStride < w * 3)
            return fail("output rows too short");
        // libjpeg fills a truncated frame in with grey and only warns: drop it instead.
        if (!jpeg::endsWithEndOfImage(std::span(src, bytesUsed)))
            return fail("truncated JPEG frame");
        std::string why;
        std::uint8_t *lastRow = dst + static_cast<std::ptrdiff_t>(h - 1) * dstStride;
        if (!jpeg::decodeInto(std::span(src, bytesUsed), lastRow, w, h, -static_cast<std::ptrdiff_t>(dstStride),
                              jpeg::PixelLayout::Bgr24, &why))
            return fail(why);
        for (int y = 0; y < h; ++y)
            zeroPadding(dst + static_cast<std::ptrdiff_t>(y) * dstStride, w, dstStride);
        return true;
    }
};

struct SwsLayout {
    AVPixelFormat pixfmt = AV_PIX_FMT_NONE;
    bool swapChroma = false;  // YV12: V plane before U
};

SwsLayout swsLayout(std::uint32_t code)
{
    switch (code) {
    case kFourccNv12: return {AV_PIX_FMT_NV12};
    case fourcc('N', 'V', '2', '1'): return {AV_PIX_FMT_NV21};
    case fourcc('Y', 'U', '1', '2'):
    case fourcc('I', '4', '2', '0'): return {AV_PIX_FMT_YUV420P};
    case fourcc('Y', 'V', '1', '2'): return {AV_PIX_FMT_YUV420P, true};
    case fourcc('Y', 'V', 'Y', 'U'): return {AV_PIX_FMT_YVYU422};
    case fourcc('R', 'G', 'B', '3'): return {AV_PIX_FMT_RGB24};
    case fourcc('R', 'G', 'B', 'P'): return {AV_PIX_FMT_RGB565LE};
    case fourcc('B', 'A', '8', '1'): return {AV_PIX_FMT_BAYER_BGGR8};
    case fourcc('G', 'B', 'R', 'G'): return {AV_PIX_FMT_BAYER_GBRG8};
    case fourcc('G', 'R', 'B', 'G'): return {AV_PIX_FMT_BAYER_GRBG8};
    case fourcc('R', 'G', 'G', 'B'): return {AV_PIX_FMT_BAYER_RGGB8};
    default: return {};
    }
}

class SwsDecoder final : public FrameDecoder {
public:
    SwsDecoder(const Format &f, SwsLayout layout) : FrameDecoder(f), layout_(layout)
    {
        context_ = sws_getContext(f.width, f.height, layout.pixfmt, f.width, f.height, AV_PIX_FMT_BGR24,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
        planeSetup();
    }
    ~SwsDecoder() override { sws_freeContext(context_); }

    bool ready() const { return context_ != nullptr && needed_ > 0; }

    bool decode(const std::uint8_t *src, std::size_t bytesUsed, std::uint8_t *dst, int dstStride) override
    {
        const int w = source_.width, h = source_.height;
        if (!src || !dst || bytesUsed < needed_)
            return fail("short frame");
        if (dstStride < w * 3)
            return fail("output rows too short");
        const std::uint8_t *planes[4] = {};
        for (int i = 0; i < planeCount_; ++i)
            planes[i] = src + offsets_[i];
        if (layout_.swapChroma)
            std::swap(planes[1], planes[2]);
        // Bottom-up output: start at the last row and walk backwards.
        std::uint8_t *out[4] = {dst + static_cast<std::ptrdiff_t>(h - 1) * dstStride};
        int outStride[4] = {-dstStride};
        if (sws_scale(context_, planes, strides_, 0, h, out, outStride) != h)
            return fail("conversion failed");
        for (int y = 0; y < h; ++y)
            zeroPadding(dst + static_cast<std::ptrdiff_t>(y) * dstStride, w, dstStride);
        return true;
    }

private:
    void planeSetup()
    {
        const int w = source_.width, h = source_.height;
        const int ch = (h + 1) / 2;
        switch (layout_.pixfmt) {
        case AV_PIX_FMT_NV12:
        case AV_PIX_FMT_NV21: {
            const int s = std::max(source_.bytesPerLine, (w + 1) / 2 * 2);
            strides_[0] = strides_[1] = s;
            offsets_[1] = static_cast<std::size_t>(s) * h;
            needed_ = offsets_[1] + static_cast<std::size_t>(s) * ch;
            planeCount_ = 2;
            break;
        }
        case AV_PIX_FMT_YUV420P: {
            const int s = std::max(source_.bytesPerLine, w);
            const int cs = (s + 1) / 2;
            strides_[0] = s;
            strides_[1] = strides_[2] = cs;
            offsets_[1] = static_cast<std::size_t>(s) * h;
            offsets_[2] = offsets_[1] + static_cast<std::size_t>(cs) * ch;
            needed_ = offsets_[2] + static_cast<std::size_t>(cs) * ch;
            planeCount_ = 3;
            break;
        }
        default: {
            const int bpp = layout_.pixfmt == AV_PIX_FMT_RGB24 ? 3
                            : (layout_.pixfmt == AV_PIX_FMT_YVYU422 || layout_.pixfmt == AV_PIX_FMT_RGB565LE) ? 2
                                                                                                            : 1;
            const int s = std::max(source_.bytesPerLine, w * bpp);
            strides_[0] = s;
            needed_ = static_cast<std::size_t>(s) * h;
            planeCount_ = 1;
            break;
        }
        }
    }

    SwsLayout layout_;
    SwsContext *context_ = nullptr;
    int strides_[4] = {};
    std::size_t offsets_[4] = {};
    std::size_t needed_ = 0;
    int planeCount_ = 0;
};

} // namespace

FrameDecoder::FrameDecoder(const Format &source) : source_(source)
{
    output_.width = source.width;
    output_.height = source.height;
    output_.stride = dibStride(source.width);
    output_.sizeImage = static_cast<std::size_t>(output_.stride) * static_cast<std::size_t>(source.height);
}

void convertYuy2(const std::uint8_t *src, int srcStride, int width, int height, std::uint8_t *dst,
                 int dstStride)
{
    convertPacked422(src, srcStride, width, height, dst, dstStride, Packed422::Yuy2, bestSimdPath());
}

void convertUyvy(const std::uint8_t *src, int srcStride, int width, int height, std::uint8_t *dst,
                 int dstStride)
{
    convertPacked422(src, srcStride, width, height, dst, dstStride, Packed422::Uyvy, bestSimdPath());
}

void convertGrey(const std::uint8_t *src, int srcStride, int width, int height, std::uint8_t *dst,
                 int dstStride)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *s = src + static_cast<std::ptrdiff_t>(y) * srcStride;
        std::uint8_t *row = dst + static_cast<std::ptrdiff_t>(height - 1 - y) * dstStride;
        for (int x = 0; x < width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = s[x];
        zeroPadding(row, width, dstStride);
    }
}

bool DecoderRegistry::decodable(std::uint32_t code)
{
    return code == kFourccYuy2 || code == kFourccUyvy || code == kFourccY800 || code == kFourccMjpg ||
           swsLayout(code).pixfmt != AV_PIX_FMT_NONE;
}

std::unique_ptr<FrameDecoder> DecoderRegistry::locate(const Format &source)
{
    if (source.width <= 0 || source.height <= 0 || source.width > kMaxSide || source.height > kMaxSide)
        return nullptr;
    switch (source.fourcc) {
    case kFourccYuy2:
    case kFourccUyvy:
    case kFourccY800:
        return std::make_unique<PackedDecoder>(source);
    case kFourccMjpg:
        return std::make_unique<MjpegDecoder>(source);
    default:
        break;
    }
    const SwsLayout layout = swsLayout(source.fourcc);
    if (layout.pixfmt == AV_PIX_FMT_NONE)
        return nullptr;
    auto decoder = std::make_unique<SwsDecoder>(source, layout);
    if (!decoder->ready())
        return nullptr;
    return decoder;
}

} // namespace vq::capture
