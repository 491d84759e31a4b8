#include "imaging/image_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "imaging/bmp_codec.h"
#include "platform/jpeg/jpeg_codec.h"

namespace vq::imaging {

namespace {

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool startsWith(std::span<const std::uint8_t> d, std::initializer_list<std::uint8_t> prefix)
{
    if (d.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), d.begin());
}

} // namespace

std::vector<std::uint8_t> readRegularFile(const std::filesystem::path &path, std::uint64_t cap)
{
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0)
        throw InvalidImage("cannot open " + path.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw InvalidImage(path.string() + " is not a regular file");
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > cap)
        throw InvalidImage(path.string() + " is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(f.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw InvalidImage("cannot read " + path.string() + ": " + std::strerror(errno));
        if (n == 0)
            break; // the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

ImageKind sniff(std::span<const std::uint8_t> d)
{
    if (startsWith(d, {'B', 'M'}))
        return ImageKind::Bmp;
    if (startsWith(d, {0xFF, 0xD8, 0xFF}))
        return ImageKind::Jpeg;
    if (startsWith(d, {0x00, 0x00, 0x01, 0x00}))
        return ImageKind::Ico;
    if (startsWith(d, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return ImageKind::Png;
    if (startsWith(d, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(d, {'G', 'I', 'F', '8', '9', 'a'}))
        return ImageKind::Gif;
    if (startsWith(d, {'I', 'I', 0x2A, 0x00}) || startsWith(d, {'M', 'M', 0x00, 0x2A}))
        return ImageKind::Tiff;
    return ImageKind::Unknown;
}

bool gifImageComplete(std::span<const std::uint8_t> d)
{
    constexpr std::size_t kScreenEnd = 13; // signature and logical screen descriptor
    if (sniff(d) != ImageKind::Gif || d.size() < kScreenEnd)
        return false;
    const auto colourTable = [](std::uint8_t packed) -> std::size_t {
        return (packed & 0x80) ? 3u << ((packed & 7) + 1) : 0;
    };
    std::size_t at = kScreenEnd + colourTable(d[10]);
    // Sub-blocks: a size byte and that many bytes, up to a size of 0.
    const auto skipBlocks = [&]() {
        while (at < d.size()) {
            const std::size_t size = d[at++];
            if (size == 0)
                return true;
            at += size;
        }
        return false;
    };
    while (at < d.size()) {
        const std::uint8_t introducer = d[at++];
        if (introducer == 0x21) { // extension: its label, then its sub-blocks
            ++at;
            if (!skipBlocks())
                return false;
        } else if (introducer == 0x2C) { // image descriptor, colour table, code size, image data
            if (at + 9 > d.size())
                return false;
            at += 9 + colourTable(d[at + 8]) + 1;
            return skipBlocks();
        } else {
            return false; // the trailer before any picture, or not a block at all
        }
    }
    return false;
}

void readJpeg(std::span<const std::uint8_t> data, TfcBitmap &out)
{
    vq::jpeg::DecodeLimits limits;
    limits.maxSide = TfcBitmap::kMaxSide;
    limits.maxPixels = TfcBitmap::kMaxPixelBytes / 3;
    vq::jpeg::HeaderInfo info;
    std::string error;
    if (!vq::jpeg::readHeader(data, info, &error, limits))
        throw InvalidImage("JPEG refused: " + error);
    if (!TfcBitmap::sizeAllowed(info.width, info.height))
        throw InvalidImage("JPEG refused: picture too large");
    TfcBitmap decoded;
    decoded.resizeBlank(info.width, info.height);
    if (decoded.isBlank())
        throw InvalidImage("JPEG refused: out of memory for the picture");
    if (!vq::jpeg::decodeInto(data, decoded.writablePixels(), info.width, info.height,
                              decoded.rowBytes(), vq::jpeg::PixelLayout::Bgr24, &error, limits))
        throw InvalidImage("JPEG refused: " + error);
    decoded.pixelFormat = info.components == 1 ? PixelFormat::Bits8 : PixelFormat::Bits24;
    decoded.deeperThanDisplay = displayDepth() < 24;
    out.adoptPixels(std::move(decoded));
}

DecoderRegistry DecoderRegistry::core()
{
    DecoderRegistry r;
    r.add(ImageKind::Bmp, readBmp);
    r.add(ImageKind::Jpeg, readJpeg);
    return r;
}

void DecoderRegistry::add(ImageKind kind, Decoder decoder)
{
    entries_.push_back(Entry{kind, std::move(decoder)});
}

bool DecoderRegistry::supports(ImageKind kind) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [kind](const Entry &e) { return e.kind == kind; });
}

void DecoderRegistry::decode(std::span<const std::uint8_t> data, TfcBitmap &out) const
{
    const ImageKind kind = sniff(data);
    std::string firstError;
    for (const Entry &e : entries_) {
        if (e.kind != kind)
            continue;
        try {
            e.decode(data, out);
            return;
        } catch (const InvalidImage &error) {
            if (firstError.empty())
                firstError = error.what();
        }
    }
    throw InvalidImage(firstError.empty() ? "unknown picture format" : firstError);
}

void DecoderRegistry::decodeFile(const std::filesystem::path &path, TfcBitmap &out) const
{
    decode(readRegularFile(path), out);
}

} // namespace vq::imaging
