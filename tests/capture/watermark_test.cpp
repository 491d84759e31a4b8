// Watermark files of every kind, written by the test, read back into the planes the composition
// blends; and the damaged, oversized and missing files that must leave no watermark.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "capture/watermark.h"
#include "capture/watermark_stamp.h"
#include "composition_test_app.h"

namespace vq::capture {
namespace {

// Colour of watermark pixel (c, r), r counted from the top of the picture.
imaging::Pixel colourAt(const WatermarkImage &wm, int c, int rowFromTop)
{
    const int r = wm.height - 1 - rowFromTop;
    const std::uint8_t *p = wm.pixels.data() + (static_cast<std::size_t>(wm.width) * r + c) * 3;
    return {p[0], p[1], p[2]};
}

int alphaAt(const WatermarkImage &wm, int c, int rowFromTop)
{
    return wm.alpha[static_cast<std::size_t>(c + wm.width * (wm.height - 1 - rowFromTop))];
}

std::uint32_t crc32(const QByteArray &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<std::uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBe32(QByteArray &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

// A GIF of `w` x `h` pixels with a two-colour palette (0 red, 1 green) and index 1 transparent.
// Each pixel is sent as a clear code and its index, which every decoder reads.
QByteArray transparentGif(int w, int h, const std::vector<int> &indices)
{
    QByteArray gif("GIF89a");
    const auto le16 = [&](int v) {
        gif.append(static_cast<char>(v & 0xFF));
        gif.append(static_cast<char>((v >> 8) & 0xFF));
    };
    le16(w);
    le16(h);
    gif.append(static_cast<char>(0x80)); // global table of 2 entries
    gif.append('\0');
    gif.append('\0');
    gif.append(QByteArray::fromHex("ff000000ff00"));
    gif.append(QByteArray::fromHex("21f904010000" "0100"));    // graphic control: index 1 transparent
    gif.append(',');
    le16(0);
    le16(0);
    le16(w);
    le16(h);
    gif.append('\0');
    gif.append('\x02'); // LZW minimum code size: codes of 3 bits, clear 4, end 5
    std::vector<int> codes;
    for (int index : indices) {
        codes.push_back(4);
        codes.push_back(index);
    }
    codes.push_back(5);
    QByteArray data;
    std::uint32_t acc = 0;
    int bits = 0;
    for (int code : codes) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        data.append(static_cast<char>(acc & 0xFF));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(static_cast<char>(block.size()));
        gif.append(block);
    }
    gif.append('\0');
    gif.append(';');
    return gif;
}

class WatermarkFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureGuiApplication();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString write(const QImage &image, const char *name, const char *format)
    {
        const QString p = path(name);
        QImageWriter writer(p, format);
        EXPECT_TRUE(writer.write(image)) << name << ": " << writer.errorString().toStdString();
        return p;
    }
    QString writeBytes(const QByteArray &bytes, const char *name)
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    static QImage filled(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32)
    {
        QImage image(w, h, format);
        image.fill(colour);
        return image;
    }
    QTemporaryDir dir;
};

// Catches: a crop instead of a stretch, and rows read top-down into the bottom-up plane.
TEST_F(WatermarkFiles, BmpWidthIsSqueezedToAMultipleOfFourByStretching)
{
    QImage image = filled(203, 50, QColor(10, 20, 30));
    for (int y = 0; y < 50; ++y)
        image.setPixelColor(202, y, QColor(250, 0, 0));
    image.setPixelColor(0, 0, QColor(0, 0, 255));
    const WatermarkLoadResult r = loadWatermarkFile(write(image, "mark.bmp", "bmp"));
    ASSERT_EQ(r.status, WatermarkLoadStatus::Loaded) << r.why;
    EXPECT_EQ(r.image.width, 200);
    EXPECT_EQ(r.image.height, 50);
    EXPECT_FALSE(r.image.hasAlpha);
    EXPECT_EQ(colourAt(r.image, 199, 20), (imaging::Pixel{0, 0, 250})) << "the last column survives the squeeze";
    EXPECT_EQ(colourAt(r.image, 100, 20), (imaging::Pixel{30, 20, 10}));
    EXPECT_EQ(colourAt(r.image, 0, 0), (imaging::Pixel{255, 0, 0})) << "top-left pixel, blue";
}

TEST_F(WatermarkFiles, PngAlphaIsWeightedOnceAndKeepsItsColour)
{
    const QImage image = filled(8, 2, QColor(200, 100, 50, 128), QImage::Format_ARGB32);
    const WatermarkLoadResult r = loadWatermarkFile(write(image, "mark.png", "png"));
    ASSERT_EQ(r.status, WatermarkLoadStatus::Loaded) << r.why;
    ASSERT_TRUE(r.image.hasAlpha);
    EXPECT_EQ(colourAt(r.image, 3, 1), (imaging::Pixel{50, 100, 200})) << "not darkened by the alpha";
    EXPECT_EQ(alphaAt(r.image, 3, 1), 128);
    imaging::PixelStore black;
    black.resizeBlank(8, 2);
    black.fill({0, 0, 0});
    stampWatermark(black, r.image, {0, 0}, transparencyWeight(true, 10));
    EXPECT_EQ(black.pixel(3, 1), (imaging::Pixel{25, 50, 100})) << "the transparency value has no effect";
}

// Catches: an alpha plane cut to the first columns while the colours were stretched.
TEST_F(WatermarkFiles, SqueezedPngKeepsAlphaAndColourColumnsTogether)
{
    QImage image = filled(203, 4, QColor(10, 10, 10, 255), QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        image.setPixelColor(202, y, QColor(240, 0, 0, 0));
    const WatermarkLoadResult r = loadWatermarkFile(write(image, "wide.png", "png"));
    ASSERT_EQ(r.status, WatermarkLoadStatus::Loaded) << r.why;
    ASSERT_EQ(r.image.width, 200);
    for (int c = 0; c < 200; ++c) {
        const bool clear = alphaAt(r.image, c, 2) == 0;
        EXPECT_EQ(clear, colourAt(r.image, c, 2).r == 240) << "column " << c;
    }
    EXPECT_EQ(alphaAt(r.image, 199, 2), 0);
}

TEST_F(WatermarkFiles, PngWithoutAlphaIsUniform)
{
    const WatermarkLoadResult r = loadWatermarkFile(write(filled(12, 3, QColor(1, 2, 3)), "flat.png", "png"));
    ASSERT_EQ(r.status, WatermarkLoadStatus::Loaded) << r.why;
    EXPECT_FALSE(r.image.hasAlpha);
    EXPECT_TRUE(r.image.alpha.empty());
    EXPECT_EQ(colourAt(r.image, 5, 1), (imaging::Pixel{3, 2, 1}));
}

TEST_F(WatermarkFiles, TransparentGifAndIcoPixelsStampBlack)
{
    // Row 0: red, transparent, red, transparent; row 1: all red.
    const QString gif = writeBytes(transparentGif(4, 2, {0, 1, 0, 1, 0, 0, 0, 0}), "mark.gif");
    QImage icon = filled(16, 16, QColor(0, 0, 255, 255), QImage::Format_ARGB32);
    for (int x = 0; x < 16; ++x)
        icon.setPixelColor(x, 0, QColor(0, 255, 0, 0));
    const QString ico = write(icon, "mark.ico", "ico");
    for (const QString &p : {gif, ico}) {
        const WatermarkLoadResult r = loadWatermarkFile(p);
        ASSERT_EQ(r.status, WatermarkLoadStatus::Loaded) << p.toStdString() << ": " << r.why;
        EXPECT_FALSE(r.image.hasAlpha);
        EXPECT_EQ(colourAt(r.image, 1, 0), (imaging::Pixel{0, 0, 0})) << p.toStdString();
        EXPECT_NE(colourAt(r.image, 2, 1), (imaging::Pixel{0, 0, 0})) << p.toStdString();
    }
}

TEST_F(WatermarkFiles, TiffAndJpegLoad)
{
    struct Case {
        const char *name;
        const char *format;
    };
    for (const Case c : {Case{"mark.tif", "tiff"}, Case{"mark.jpg", "jpeg"}, Case{"mark.jpeg", "jpeg"}}) {
        const WatermarkLoadResult r = loadWatermarkFile(write(filled(16, 8, QColor(0, 128, 255)), c.name, c.format));
        ASSERT_EQ(r.status, WatermarkLoadStatus::Loaded) << c.name << ": " << r.why;
        EXPECT_EQ(r.image.width, 16);
        EXPECT_EQ(r.image.height, 8);
        EXPECT_NEAR(colourAt(r.image, 3, 3).b, 255, 4) << c.name;
    }
}

// Catches: the reader chosen by the extension, which refused valid files.
TEST_F(WatermarkFiles, ContentDecidesNotTheExtension)
{
    const QString jpegAsPng = path("photo.png");
    ASSERT_TRUE(filled(16, 8, QColor(200, 10, 10)).save(jpegAsPng, "jpeg"));
    WatermarkLoadResult r = loadWatermarkFile(jpegAsPng);
    ASSERT_EQ(r.status, WatermarkLoadStatus::Loaded) << r.why;
    EXPECT_FALSE(r.image.hasAlpha);

    const QString mixedCase = path("mark.Png");
    ASSERT_TRUE(filled(8, 2, QColor(1, 2, 3, 100), QImage::Format_ARGB32).save(mixedCase, "png"));
    r = loadWatermarkFile(QStringLiteral("  ") + mixedCase + QStringLiteral(" "));
    ASSERT_EQ(r.status, WatermarkLoadStatus::Loaded) << r.why;
    EXPECT_TRUE(r.image.hasAlpha);
}

TEST_F(WatermarkFiles, NarrowerThanFourPixelsGivesAnEmptyWatermark)
{
    const WatermarkLoadResult r = loadWatermarkFile(write(filled(3, 10, QColor(9, 9, 9)), "thin.bmp", "bmp"));
    EXPECT_EQ(r.status, WatermarkLoadStatus::Loaded);
    EXPECT_TRUE(r.image.empty());
}

TEST_F(WatermarkFiles, MissingFileReadsNothing)
{
    EXPECT_EQ(loadWatermarkFile(path("nothing-here.png")).status, WatermarkLoadStatus::Missing);
    EXPECT_EQ(loadWatermarkFile(QString()).status, WatermarkLoadStatus::Missing);
}

// Catches: a crash, a hang or a huge allocation on a damaged or hostile file.
TEST_F(WatermarkFiles, BadFilesFailCleanly)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(filled(64, 64, QColor(5, 6, 7), QImage::Format_ARGB32).save(&buffer, "png"));
    }
    QByteArray huge = QByteArray::fromHex("89504e470d0a1a0a");
    QByteArray ihdr("IHDR");
    putBe32(ihdr, 100000);
    putBe32(ihdr, 100000);
    ihdr.append(QByteArray::fromHex("0806000000"));
    putBe32(huge, 13);
    huge.append(ihdr);
    putBe32(huge, crc32(ihdr));
    huge.append(png.mid(33)); // the rest of a real file after its own header

    const QString damaged[] = {
        writeBytes(png.left(png.size() / 2), "truncated.png"),
        writeBytes(huge, "huge.png"),
        writeBytes(QByteArray("BM this is not a bitmap at all"), "fake.bmp"),
        writeBytes(QByteArray(), "empty.jpg"),
        writeBytes(QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(40, '\x55'), "broken.jpg"),
        dir.path(),
    };
    for (const QString &p : damaged) {
        const WatermarkLoadResult r = loadWatermarkFile(p);
        EXPECT_EQ(r.status, WatermarkLoadStatus::Failed) << p.toStdString();
        EXPECT_TRUE(r.image.empty()) << p.toStdString();
    }
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// A picture with detail in every row, so that each format needs all of its data.
QImage detailed(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
    return image;
}

// Catches: readers that fill the missing rest of a cut-off file with black or grey and report a
// picture, which was then stamped into everything published.
TEST_F(WatermarkFiles, EveryFormatCutOffFails)
{
    const QImage picture = detailed(96, 64);
    QImage icon = detailed(48, 48).convertToFormat(QImage::Format_ARGB32);
    struct Case {
        const char *name;
        QByteArray whole;
    };
    const Case cases[] = {{"cut.bmp", encoded(picture, "bmp")},  {"cut.jpg", encoded(picture, "jpeg")},
                          {"cut.png", encoded(picture, "png")},  {"cut.gif", transparentGif(40, 20, std::vector<int>(800, 0))},
                          {"cut.tif", encoded(picture, "tiff")}, {"cut.ico", encoded(icon, "ico")}};
    for (const Case &c : cases) {
        ASSERT_GT(c.whole.size(), 200) << c.name;
        EXPECT_EQ(loadWatermarkFile(writeBytes(c.whole, "whole.bin")).status, WatermarkLoadStatus::Loaded) << c.name;
        for (const double kept : {0.5, 0.9}) {
            const WatermarkLoadResult r =
                loadWatermarkFile(writeBytes(c.whole.left(static_cast<qsizetype>(c.whole.size() * kept)), c.name));
            EXPECT_EQ(r.status, WatermarkLoadStatus::Failed) << c.name << " cut at " << kept;
            EXPECT_TRUE(r.image.empty()) << c.name;
        }
    }
}

// Catches: a tiny file whose header claims a huge picture becoming a huge black watermark.
TEST_F(WatermarkFiles, BmpHeaderWithoutItsPixelsFails)
{
    QByteArray bmp = encoded(detailed(16, 16), "bmp").left(54);
    const auto put32 = [&](int at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    put32(18, 8000);
    put32(22, 4000);
    bmp.append(QByteArray(10, '\0'));
    ASSERT_EQ(bmp.size(), 64);
    const WatermarkLoadResult r = loadWatermarkFile(writeBytes(bmp, "claims.bmp"));
    EXPECT_EQ(r.status, WatermarkLoadStatus::Failed);
    EXPECT_TRUE(r.image.empty());
}

} // namespace
} // namespace vq::capture
