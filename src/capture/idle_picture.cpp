#include "capture/idle_picture.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstring>
#include <span>

namespace vq::capture {

imaging::Picture24 makeIdlePicture()
{
    QImage image(kIdleWidth, kIdleHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kIdleHeight);
    sky.setColorAt(0.0, QColor(0xD0, 0xE9, 0xFC)); // the window's own blue
    sky.setColorAt(1.0, QColor(0x76, 0x96, 0xF5));
    painter.fillRect(image.rect(), sky);
    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.drawText(QRect(0, 170, kIdleWidth, 60), Qt::AlignCenter, QStringLiteral("Varnolt WebCam"));
    QFont line(QStringLiteral("Verdana"));
    line.setPixelSize(20);
    painter.setFont(line);
    painter.setPen(QColor(0x20, 0x30, 0x60));
    painter.drawText(QRect(0, 250, kIdleWidth, 30), Qt::AlignCenter, QStringLiteral("no camera connected"));
    painter.end();

    imaging::Picture24 p;
    p.width = kIdleWidth;
    p.height = kIdleHeight;
    p.stride = imaging::Picture24::strideFor(kIdleWidth);
    p.bgr.assign(static_cast<std::size_t>(p.stride) * kIdleHeight, 0);
    for (int y = 0; y < kIdleHeight; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        std::uint8_t *out = p.row(y);
        for (int x = 0; x < kIdleWidth; ++x) {
            out[x * 3 + 0] = static_cast<std::uint8_t>(qBlue(in[x]));
            out[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            out[x * 3 + 2] = static_cast<std::uint8_t>(qRed(in[x]));
        }
    }
    return p;
}

namespace {

void load(const imaging::Picture24 &p, imaging::PixelStore &target)
{
    if (p.isEmpty() || p.stride < p.width * 3
        || p.bgr.size() < static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(p.height))
        throw imaging::InvalidImage("idle picture is empty");
    target.resizeBlank(p.width, p.height);
    if (target.isBlank())
        throw imaging::InvalidImage("idle picture size refused");
    for (int y = 0; y < p.height; ++y)
        std::memcpy(target.writableRow(y), p.row(y), static_cast<std::size_t>(p.width) * 3);
}

} // namespace

void IdlePictureCache::copyInto(const imaging::Picture24 &idle, int width, int height,
                                imaging::PixelStore &target)
{
    if (width < 1 || height < 1 || (width == idle.width && height == idle.height)) {
        load(idle, target);
        return;
    }
    const bool fresh = sourceWidth_ == idle.width && sourceHeight_ == idle.height
                       && stretched_.width() == width && stretched_.height() == height
                       && source_ == idle.bgr;
    if (!fresh) {
        source_.clear();
        imaging::PixelStore full;
        load(idle, full);
        if (!imaging::PixelStore::sizeAllowed(width, height))
            throw imaging::InvalidImage("panel size refused");
        stretched_.resizeBlank(width, height);
        if (stretched_.isBlank())
            throw imaging::InvalidImage("panel size refused");
        imaging::stretchBilinear(full, stretched_);
        source_ = idle.bgr;
        sourceWidth_ = idle.width;
        sourceHeight_ = idle.height;
    }
    stretched_.copyInto(target);
}

} // namespace vq::capture
