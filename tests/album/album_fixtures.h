#pragma once
// Pictures, videos and fakes the album tests make for themselves.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "album/album_ports.h"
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

inline void writeAvi(const QString &path, int w, int h, int frames)
{
    vq::video::AviWriter writer;
    vq::video::AviWriterSettings s;
    s.width = w;
    s.height = h;
    s.framesPerSecond = 10;
    s.codec = vq::video::VideoCodec::RawBgr24;
    ASSERT_TRUE(writer.open(path.toStdString(), s)) << writer.lastError();
    for (int k = 0; k < frames; ++k) {
        const QImage bgr = flatImage(w, h, frameColour(k)).convertToFormat(QImage::Format_BGR888);
        const vq::video::BgrView view{bgr.constBits(), w, h, bgr.bytesPerLine()};
        ASSERT_EQ(writer.writeBgrFrame(view, std::int64_t{k} * 100000), vq::video::FrameResult::Written);
    }
    ASSERT_TRUE(writer.close());
}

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
