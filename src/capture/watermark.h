#pragma once
// The watermark: its picture in the form the composition blends (colour and alpha planes,
// bottom-up rows, width a multiple of 4), read from a picture file the user chose.
#include <QImage>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace vq::capture {

/// A loaded watermark. Row r of either plane is counted from the bottom: pixel (c, r) has its
/// blue, green, red bytes at pixels[(width * r + c) * 3 + 0..2] and its alpha at
/// alpha[c + width * r]. The width is a multiple of 4, so rows need no padding.
struct WatermarkImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> alpha; ///< only while hasAlpha
    bool hasAlpha = false;

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

/// Pictures larger than this on either side are refused before they are decoded.
inline constexpr int kMaxWatermarkSide = 8192;
/// Larger files are refused before they are read.
inline constexpr std::uint64_t kMaxWatermarkFileBytes = std::uint64_t{256} << 20;
/// The image reader's allocation limit in megabytes.
inline constexpr int kWatermarkAllocationLimitMb = 128;

enum class WatermarkLoadStatus {
    Loaded,  ///< `image` holds the watermark (it may be empty: a picture narrower than 4 pixels)
    Missing, ///< no file at the path: nothing was read
    Failed,  ///< unreadable, damaged, too large or not a picture
};

struct WatermarkLoadResult {
    WatermarkLoadStatus status = WatermarkLoadStatus::Failed;
    WatermarkImage image;
    std::string why; ///< for diagnostics only
};

/// Main thread (or any thread without a shared QImage). Reads the picture at `path` (trimmed)
/// by its content, whatever its extension: BMP, JPEG, PNG, GIF, TIFF, ICO and the other formats
/// Qt reads. A file that ends before its picture does fails. A PNG with an alpha channel keeps its colours and brings its alpha plane; GIF, TIFF,
/// ICO and PNG without alpha are laid over opaque black; everything else is taken as stored.
/// Only the first frame or page is read.
WatermarkLoadResult loadWatermarkFile(const QString &path);

/// The squeeze and the planes of a decoded picture: the width cut down to a multiple of 4 by a
/// plain stretch (each column taken from the source column under its centre), colour and, with
/// `withAlpha`, alpha alike, into bottom-up rows.
WatermarkImage watermarkFromImage(const QImage &image, bool withAlpha);

} // namespace vq::capture
