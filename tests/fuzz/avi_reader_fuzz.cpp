// Fuzz entry for the AVI reader: any file opens or is refused with a reason; an opened one gives
// frames of its announced size or an error, and reading ends.
#include "fuzz_support.h"
#include "platform/video/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vq::video;
    const auto path = vq::fuzz::writeScratch(".avi", data, size);
    std::string error;
    AviReaderLimits limits;
    limits.maxPixels = 1 << 20; // keeps one input's memory small
    const auto reader = AviReader::open(path.string(), &error, limits);
    if (!reader) {
        if (error.empty())
            vq::fuzz::broken("a refused file gives no reason");
        return 0;
    }
    const AviInfo &info = reader->info();
    if (info.width <= 0 || info.height <= 0 || std::int64_t{info.width} * info.height > limits.maxPixels)
        vq::fuzz::broken("an opened file has a size outside the limits");
    VideoFrame frame;
    auto check = [&](ReadResult r) {
        if (r == ReadResult::Ok && (frame.width != info.width || frame.height != info.height))
            vq::fuzz::broken("a frame of another size");
    };
    check(reader->readFrame(info.frameCount - 1, frame));
    check(reader->readFrame(0, frame));
    for (int n = 0; n < 64; ++n) {
        const ReadResult r = reader->nextFrame(frame);
        check(r);
        if (r != ReadResult::Ok)
            break;
    }
    return 0;
}
