#include "album/avi_still.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/video/avi_reader.h"

namespace vq::album {
namespace {

constexpr std::int64_t kStandInFrames = 16;

std::uint32_t u32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
std::int32_t i32(const QByteArray &b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }
std::uint16_t u16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

void put32(QByteArray &b, int at, std::uint32_t v) { qToLittleEndian<quint32>(v, b.data() + at); }

} // namespace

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

std::optional<QByteArray> packedDibAt(const QString &path, std::int64_t n)
{
    const auto reader = vq::video::AviReader::open(path.toStdString());
    if (!reader || reader->info().frameCount <= 0)
        return std::nullopt;
    vq::video::VideoFrame frame;
    // The last frames of a cut recording may not decode: the frame before them stands in.
    n = std::clamp<std::int64_t>(n, 0, reader->info().frameCount - 1);
    bool got = false;
    for (std::int64_t k = n; k >= 0 && k > n - kStandInFrames && !got; --k)
        got = reader->readFrame(k, frame, vq::video::RowOrder::BottomUp) == vq::video::ReadResult::Ok;
    if (!got || frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    const qsizetype image = static_cast<qsizetype>(frame.bgr.size());
    QByteArray dib(40 + image, '\0');
    put32(dib, 0, 40);
    put32(dib, 4, static_cast<std::uint32_t>(frame.width));
    put32(dib, 8, static_cast<std::uint32_t>(frame.height));
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(24, dib.data() + 14);
    put32(dib, 20, static_cast<std::uint32_t>(image));
    std::memcpy(dib.data() + 40, frame.bgr.data(), static_cast<std::size_t>(image));
    return dib;
}

QByteArray buildBmpFile(const QByteArray &dib)
{
    if (dib.size() < 40)
        return {};
    const std::int64_t headerSize = u32(dib, 0);
    if (headerSize < 40 || headerSize > dib.size())
        return {};
    const std::int64_t width = i32(dib, 4);
    const std::int64_t height = i32(dib, 8);
    const int bits = u16(dib, 14);
    const std::uint32_t compression = u32(dib, 16);
    const std::int64_t sizeImage = u32(dib, 20);
    const std::int64_t used = u32(dib, 32);
    std::int64_t colours = used;
    if (colours == 0 && bits >= 1 && bits <= 8)
        colours = std::int64_t{1} << bits;
    std::int64_t table = colours * 4;
    if (compression == 3 && headerSize == 40)
        table += 12;
    std::int64_t image = sizeImage;
    if (image == 0) {
        if (width < 0)
            return {};
        const std::int64_t row = ((bits * width + 7) / 8 + 3) / 4 * 4;
        image = row * (height < 0 ? -height : height);
    }
    const std::int64_t body = headerSize + table + image;
    if (body > dib.size() || body + 14 > 0x7fffffff)
        return {};
    QByteArray file(static_cast<qsizetype>(14 + body), '\0');
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, static_cast<std::uint32_t>(body + 14));
    put32(file, 10, static_cast<std::uint32_t>(headerSize + table + 14));
    std::memcpy(file.data() + 14, dib.constData(), static_cast<std::size_t>(body));
    return file;
}

QImage aviStillFrame(const QString &path, std::int64_t n)
{
    const std::optional<QByteArray> dib = packedDibAt(path, n);
    if (!dib)
        return {};
    const QByteArray bmp = buildBmpFile(*dib);
    return bmp.isEmpty() ? QImage() : QImage::fromData(bmp, "BMP");
}

} // namespace vq::album
