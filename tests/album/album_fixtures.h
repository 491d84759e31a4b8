#pragma once
// Pictures, videos and fakes the album tests make for themselves.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "album/album_ports.h"
#include "album/frame_clock.h"
#include "platform/jpeg/jpeg_codec.h"
#include "platform/video/avi_writer.h"

namespace vq::album::test {

/// A flat picture of one colour.
inline QImage flatImage(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray jpegBytes(int w, int h, QColor colour)
{
    const QImage bgr = flatImage(w, h, colour).convertToFormat(QImage::Format_BGR888);
    std::vector<std::uint8_t> out;
    const vq::jpeg::ImageView view{bgr.constBits(), w, h, bgr.bytesPerLine(), vq::jpeg::PixelLayout::Bgr24};
    EXPECT_TRUE(vq::jpeg::encode(view, 95, out));
    return QByteArray(reinterpret_cast<const char *>(out.data()), static_cast<qsizetype>(out.size()));
}

inline void writeJpeg(const QString &path, int w, int h, QColor colour = Qt::red)
{
    writeBytes(path, jpegBytes(w, h, colour));
}

inline void writeBmp(const QString &path, int w, int h, QColor colour = Qt::blue)
{
    ASSERT_TRUE(flatImage(w, h, colour).save(path, "BMP")) << path.toStdString();
}

/// Frame k has the flat colour (k * 40, 255 - k * 40, 90), uncompressed so colours are exact.
inline QColor frameColour(int k)
{
    const int v = (k * 40) % 256;
    return QColor(v, 255 - v, 90);
}

/// Frame k for exact comparisons: every pixel differs from its neighbours.
inline QImage noisyFrame(int w, int h, int k)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11 + k * 53) % 256, (x * 5 + y * 71 + k * 17) % 256,
                                      (x * y + k * 29) % 256));
    return image;
}

/// Written by the program's own recorder: uncompressed (colours exact) or Motion JPEG.
inline void writeAvi(const QString &path, int w, int h, int frames,
                     vq::video::VideoCodec codec = vq::video::VideoCodec::RawBgr24, bool noisy = false)
{
    vq::video::AviWriter writer;
    vq::video::AviWriterSettings s;
    s.width = w;
    s.height = h;
    s.framesPerSecond = 10;
    s.codec = codec;
    ASSERT_TRUE(writer.open(path.toStdString(), s)) << writer.lastError();
    for (int k = 0; k < frames; ++k) {
        const QImage bgr = (noisy ? noisyFrame(w, h, k) : flatImage(w, h, frameColour(k)))
                               .convertToFormat(QImage::Format_BGR888);
        const vq::video::BgrView view{bgr.constBits(), w, h, bgr.bytesPerLine()};
        ASSERT_EQ(writer.writeBgrFrame(view, std::int64_t{k} * 100000), vq::video::FrameResult::Written);
    }
    ASSERT_TRUE(writer.close());
}

/// Muxed by the ffmpeg tool from the same flat frames ("rawvideo" or "mjpeg"); false when the
/// tool is missing or fails.
inline bool writeAviWithFfmpeg(const QString &path, int w, int h, int frames, const QString &codec)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return false;
    QFile raw(path + QStringLiteral(".bgr"));
    if (!raw.open(QIODevice::WriteOnly))
        return false;
    for (int k = 0; k < frames; ++k) {
        const QImage bgr = flatImage(w, h, frameColour(k)).convertToFormat(QImage::Format_BGR888);
        for (int y = 0; y < h; ++y)
            raw.write(reinterpret_cast<const char *>(bgr.constScanLine(y)), qint64{w} * 3);
    }
    raw.close();
    QProcess tool;
    tool.start(QStringLiteral("ffmpeg"),
               {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s", QStringLiteral("%1x%2").arg(w).arg(h),
                "-r", "10", "-i", raw.fileName(), "-c:v", codec, "-q:v", "2", path});
    const bool ok = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished(5000);
    }
    QFile::remove(raw.fileName());
    return ok;
}

/// Colours equal within `tolerance` levels per channel (Motion JPEG is lossy).
inline bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

/// Time that moves only when the test says.
class FakeFrameClock final : public FrameClock {
public:
    qint64 nowMs() const override { return now; }
    qint64 now = 0;
};

/// Scripted answers; every question recorded.
class FakeConfirm final : public IConfirm {
public:
    bool okCancel(const QString &text, const QString &caption) override
    {
        asked << text;
        captions << caption;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void report(const QString &text, const QString &caption) override
    {
        reported << text;
        captions << caption;
    }
    std::deque<bool> answers;
    QStringList asked, reported, captions;
};

/// The real file operations, with a failing remove on request.
class FakeFileOps final : public IFileOps {
public:
    bool isFile(const QString &p) override { return real.isFile(p); }
    bool isDir(const QString &p) override { return real.isDir(p); }
    bool remove(const QString &p) override
    {
        removed << p;
        return failRemove ? false : real.remove(p);
    }
    QtFileOps real;
    bool failRemove = false;
    QStringList removed;
};

class FakeSaveDialog final : public ISaveImageDialog {
public:
    std::optional<SaveChoice> run(const QString &initialDir, const QString &proposedName) override
    {
        this->initialDir = initialDir;
        this->proposedName = proposedName;
        return choice;
    }
    std::optional<SaveChoice> choice;
    QString initialDir, proposedName;
};

} // namespace vq::album::test
