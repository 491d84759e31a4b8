#include "album/avi_still.h"

#include <cstring>
#include <string>

#include "platform/video/avi_reader.h"

namespace vq::album {

bool readAviSummary(const QString &path, AviSummary &out, QString *error)
{
    std::string reason;
    const auto reader = vq::video::AviReader::open(path.toStdString(), &reason);
    if (!reader) {
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    const vq::video::AviInfo &info = reader->info();
    out = AviSummary{info.width, info.height, info.frameCount, info.framesPerSecond()};
    return true;
}

QImage aviStillFrame(const QString &path, std::int64_t n)
{
    const auto reader = vq::video::AviReader::open(path.toStdString());
    if (!reader || reader->info().frameCount <= 0)
        return {};
    vq::video::VideoFrame frame;
    if (reader->readFrame(n, frame, vq::video::RowOrder::TopDown) != vq::video::ReadResult::Ok ||
        frame.width <= 0 || frame.height <= 0)
        return {};
    QImage image(frame.width, frame.height, QImage::Format_BGR888);
    if (image.isNull())
        return {};
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(y), frame.topDownRow(y), static_cast<std::size_t>(frame.width) * 3);
    return image;
}

} // namespace vq::album
