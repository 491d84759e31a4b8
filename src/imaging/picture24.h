#pragma once
// The output picture: an immutable 24-bit snapshot that the composition publishes and every
// publisher (FTP, local saving, the picture server, the last-saved view) reads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vq::imaging {

/// 24-bit picture, rows top-down, B, G, R order, `stride` bytes per row (width * 3 rounded up to 4).
struct Picture24 {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bgr;

    static int strideFor(int width) { return (width * 3 + 3) & ~3; }
    /// A white picture of the given size; sides below 1 give an empty picture.
    static Picture24 blank(int width, int height);
    bool isEmpty() const { return width <= 0 || height <= 0; }
    const std::uint8_t *row(int y) const { return bgr.data() + static_cast<std::size_t>(y) * stride; }
    std::uint8_t *row(int y) { return bgr.data() + static_cast<std::size_t>(y) * stride; }
};

/// A published picture. Never changes once published; its JPEG bytes are encoded at most once
/// per quality and shared by every reader.
class PublishedPicture {
public:
    PublishedPicture(Picture24 picture, std::uint64_t generation);

    const Picture24 &picture() const { return picture_; }
    std::uint64_t generation() const { return generation_; }

    /// Any thread. JPEG file bytes at `quality` (clamped to 1..100), or null when encoding failed.
    std::shared_ptr<const std::vector<std::uint8_t>> jpeg(int quality) const;
    /// Any thread. A 24-bit bottom-up BMP file (BI_RGB).
    std::vector<std::uint8_t> bmp() const;

private:
    Picture24 picture_;
    std::uint64_t generation_;
    mutable std::mutex jpegMutex_;
    mutable int jpegQuality_ = -1;
    mutable std::shared_ptr<const std::vector<std::uint8_t>> jpegBytes_;
};

/// Holder of the latest output picture. Both calls hold the lock only for a pointer copy.
class OutputPictureStore {
public:
    /// Main thread (the composition's hand-over step).
    void publish(Picture24 picture);
    /// Any thread. Null until the first hand-over.
    std::shared_ptr<const PublishedPicture> take() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const PublishedPicture> latest_;
    std::uint64_t generation_ = 0;
};

/// A 24-bit BMP file (14-byte file header, 40-byte info header, bottom-up rows padded to 4 bytes)
/// from top-down B, G, R rows.
std::vector<std::uint8_t> writeBmp24(const std::uint8_t *topDownRows, int width, int height,
                                     std::ptrdiff_t stride);

} // namespace vq::imaging
