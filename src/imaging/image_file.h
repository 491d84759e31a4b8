#pragma once
// Picture files into pixel stores: safe file reading, format sniffing, JPEG decoding and the
// registry of decoders by format.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "imaging/pixel_store.h"

namespace vq::imaging {

/// The whole of a regular file of at most `cap` bytes. FIFOs, devices, folders and larger files
/// are refused at once (InvalidImage), without blocking.
std::vector<std::uint8_t> readRegularFile(const std::filesystem::path &path,
                                          std::uint64_t cap = std::uint64_t{512} << 20);

enum class ImageKind { Bmp, Jpeg, Ico, Png, Gif, Tiff, Unknown };
/// The format by content, never by file name.
ImageKind sniff(std::span<const std::uint8_t> data);

/// Whether a GIF's first picture is whole: every block up to the end of its image data lies
/// inside `data`. Decoders fill a cut-off picture in without a word.
bool gifImageComplete(std::span<const std::uint8_t> data);

/// JPEG into `out` (one notification). The size is checked against the store's caps before any
/// pixel memory is taken. Throws InvalidImage and leaves `out` unchanged on failure.
void readJpeg(std::span<const std::uint8_t> data, TfcBitmap &out);

/// Decoders by format. Several may serve one format; they are tried in the order added.
/// Every decoder throws InvalidImage on failure and leaves `out` unchanged.
class DecoderRegistry {
public:
    using Decoder = std::function<void(std::span<const std::uint8_t>, TfcBitmap &)>;

    /// BMP and JPEG.
    static DecoderRegistry core();

    void add(ImageKind kind, Decoder decoder);
    bool supports(ImageKind kind) const;
    void decode(std::span<const std::uint8_t> data, TfcBitmap &out) const;
    void decodeFile(const std::filesystem::path &path, TfcBitmap &out) const;

private:
    struct Entry {
        ImageKind kind;
        Decoder decode;
    };
    std::vector<Entry> entries_;
};

} // namespace vq::imaging
