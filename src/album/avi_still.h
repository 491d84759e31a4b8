#pragma once
// One frame of an album video as a still picture: the frame as a packed 24-bit DIB (header and
// bottom-up rows), wrapped into an in-memory BMP file and read back. Any thread.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace vq::album {

struct AviSummary {
    int width = 0;
    int height = 0;
    std::int64_t frameCount = 0;
    double framesPerSecond = 0;
};

/// The video's size and length; false (with the reason) when it cannot be opened.
bool readAviSummary(const QString &path, AviSummary &out, QString *error = nullptr);

/// Frame `n` (clamped to the frames present) as a 40-byte BITMAPINFOHEADER (24 bits, BI_RGB,
/// positive height) and its bottom-up rows; nothing on any failure.
std::optional<QByteArray> packedDibAt(const QString &path, std::int64_t n);

/// The packed DIB behind a 14-byte BMP file header. Empty for a malformed DIB: a header under
/// 40 bytes, or sizes past the buffer. The 12 mask bytes of BI_BITFIELDS count only with a
/// 40-byte header (larger headers hold the masks themselves).
QByteArray buildBmpFile(const QByteArray &packedDib);

/// Frame `n` through the BMP file, at the video's own size; null on any failure.
QImage aviStillFrame(const QString &path, std::int64_t n);

} // namespace vq::album
