// Fuzz entry for the camera's Motion JPEG frames: the first byte picks the announced frame size, the
// rest is the frame. A decoder writes only inside its output and reports a bad frame as such.
#include <vector>

#include "fuzz_support.h"
#include "platform/capture/frame_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vq::capture;
    if (size < 1)
        return 0;
    static const int sizes[][2] = {{16, 16}, {64, 48}, {160, 120}, {320, 240}, {17, 9}, {1, 1}};
    const auto &side = sizes[data[0] % std::size(sizes)];
    Format format;
    format.fourcc = data[0] & 0x80 ? kFourccMjpg : fourcc('J', 'P', 'E', 'G');
    format.width = side[0];
    format.height = side[1];
    format.sizeImage = static_cast<std::uint32_t>(size - 1);
    const auto decoder = DecoderRegistry::locate(format);
    if (!decoder)
        return 0;
    const DecodedFormat &out = decoder->outputFormat();
    if (out.width != side[0] || out.height != side[1])
        vq::fuzz::broken("the output size differs from the announced one");
    // A guard band after the picture shows any write past its end.
    std::vector<std::uint8_t> dst(out.sizeImage + 64, 0xA5);
    (void)decoder->decode(data + 1, size - 1, dst.data(), out.stride);
    for (std::size_t i = out.sizeImage; i < dst.size(); ++i)
        if (dst[i] != 0xA5)
            vq::fuzz::broken("a decoder wrote past its picture");
    return 0;
}
