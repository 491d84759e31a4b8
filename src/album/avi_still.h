#pragma once
// One frame of an album video as a picture. Any thread.
#include <QImage>
#include <QString>

#include <cstdint>

namespace vq::album {

struct AviSummary {
    int width = 0;
    int height = 0;
    std::int64_t frameCount = 0;
    double framesPerSecond = 0;
};

/// The video's size and length; false (with the reason) when it cannot be opened.
bool readAviSummary(const QString &path, AviSummary &out, QString *error = nullptr);
/// Frame `n` (clamped to the frames present) at the video's own size; null on any failure.
QImage aviStillFrame(const QString &path, std::int64_t n);

} // namespace vq::album
