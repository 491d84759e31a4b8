// Fuzz entry for the BMP reader: any input either decodes or is refused with InvalidImage.
// Built with clang -fsanitize=fuzzer for long runs, or linked into the replay driver for CI.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "imaging/bmp_codec.h"
#include "imaging/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vq::imaging;
    const std::span<const std::uint8_t> bytes(data, size);
    (void)sniff(bytes);
    TfcBitmap store;
    store.resizeBlank(2, 2);
    try {
        readBmp(bytes, store);
    } catch (const InvalidImage &) {
        if (store.width() != 2 || store.height() != 2)
            std::abort(); // a refused file must leave the store alone
        return 0;
    }
    if (store.isBlank() || writeBmp(store).size() < 54)
        std::abort();
    return 0;
}
