#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bmp_builder.h"
#include "imaging/bmp_codec.h"
#include "imaging/image_file.h"
#include "imaging/qimage_bridge.h"
#include "imaging/qt_decoders.h"
#include "pixel_fixtures.h"
#include "platform/jpeg/jpeg_codec.h"

using namespace vq::imaging;
using namespace vq::imaging::testing;

namespace {

std::vector<std::uint8_t> jpegOf(const TfcBitmap &s, int quality = 95)
{
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(vq::jpeg::encode({s.pixels(), s.width(), s.height(), s.rowBytes(), vq::jpeg::PixelLayout::Bgr24},
                                 quality, out));
    return out;
}

std::vector<std::uint8_t> bytesOf(const QByteArray &a)
{
    return {a.begin(), a.end()};
}

std::vector<std::uint8_t> encodeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytesOf(bytes);
}

TEST(FileLayer, SpecialFilesAreRefusedWithoutBlocking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = (dir.path() + "/pipe.bmp").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(readRegularFile(fifo), InvalidImage); // a blocking open would hang here
    EXPECT_THROW(readRegularFile(dir.path().toStdString()), InvalidImage);
    EXPECT_THROW(readRegularFile(dir.path().toStdString() + "/missing.bmp"), InvalidImage);

    const std::string sparse = (dir.path() + "/huge.bmp").toStdString();
    const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, (off_t{512} << 20) + 1), 0);
    ::close(fd);
    EXPECT_THROW(readRegularFile(sparse), InvalidImage);

    TfcBitmap s;
    setPattern(s, 3, 3);
    const auto file = writeBmp(s);
    const std::string good = (dir.path() + "/good.bmp").toStdString();
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), file.size());
    EXPECT_EQ(readRegularFile(good), file);
    TfcBitmap back;
    standardDecoders().decodeFile(good, back);
    EXPECT_EQ(pixelBytes(back), pixelBytes(s));
}

TEST(FileLayer, SniffByContent)
{
    const std::vector<std::pair<std::vector<std::uint8_t>, ImageKind>> cases = {
        {{'B', 'M', 0, 0}, ImageKind::Bmp},
        {{0xFF, 0xD8, 0xFF, 0xE0}, ImageKind::Jpeg},
        {{0, 0, 1, 0, 1, 0}, ImageKind::Ico},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageKind::Png},
        {{'G', 'I', 'F', '8', '9', 'a'}, ImageKind::Gif},
        {{'I', 'I', 0x2A, 0}, ImageKind::Tiff},
        {{'M', 'M', 0, 0x2A}, ImageKind::Tiff},
        {{'B'}, ImageKind::Unknown},
        {{}, ImageKind::Unknown},
    };
    for (const auto &[bytes, kind] : cases)
        EXPECT_EQ(sniff(bytes), kind);
    TfcBitmap s;
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_THROW(standardDecoders().decode(text, s), InvalidImage);
}

TEST(Jpeg, GrayAndSolidColourComeBack)
{
    TfcBitmap solid;
    solid.resizeBlank(32, 16);
    solid.fill(Pixel{40, 120, 200});
    TfcBitmap back;
    NotifyCounter n(back);
    readJpeg(jpegOf(solid), back);
    EXPECT_EQ(n.count, 1);
    ASSERT_EQ(back.width(), 32);
    ASSERT_EQ(back.height(), 16);
    for (const auto &[x, y] : {std::pair{0, 0}, {31, 15}, {13, 7}}) {
        const Pixel p = back.pixel(x, y);
        EXPECT_NEAR(p.b, 40, 2);
        EXPECT_NEAR(p.g, 120, 2);
        EXPECT_NEAR(p.r, 200, 2);
    }

    // A one-channel JPEG gives B = G = R.
    std::vector<std::uint8_t> gray(8 * 8);
    for (int i = 0; i < 64; ++i)
        gray[i] = static_cast<std::uint8_t>(i * 4);
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(vq::jpeg::encode({gray.data(), 8, 8, 8, vq::jpeg::PixelLayout::Gray8}, 90, file));
    readJpeg(file, back);
    EXPECT_EQ(back.pixelFormat, PixelFormat::Bits8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Pixel p = back.pixel(x, y);
            EXPECT_EQ(p.b, p.g);
            EXPECT_EQ(p.g, p.r);
        }
}

// Patches the frame header's size fields of a baseline JPEG.
void claimSize(std::vector<std::uint8_t> &jpeg, int w, int h)
{
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(h);
            jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(w);
            return;
        }
    FAIL() << "no frame header";
}

TEST(Jpeg, HugeOrBrokenFilesAreRefusedAndTheStoreKept)
{
    TfcBitmap src;
    setPattern(src, 16, 16);
    const auto good = jpegOf(src);

    TfcBitmap s;
    setPattern(s, 3, 2);
    const auto before = pixelBytes(s);
    NotifyCounter n(s);

    auto huge = good;
    claimSize(huge, 60000, 60000);
    EXPECT_THROW(readJpeg(huge, s), InvalidImage);
    EXPECT_THROW(standardDecoders().decode(huge, s), InvalidImage) << "the Qt fallback must refuse it too";

    for (std::size_t cut : {std::size_t{3}, std::size_t{40}, good.size() / 2}) {
        std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        try {
            readJpeg(truncated, s); // libjpeg may decode a cut scan with gray fill; it must not exit
        } catch (const InvalidImage &) {
        }
    }
    auto corrupt = good;
    for (std::size_t i = good.size() / 3; i < good.size() - 2; i += 7)
        corrupt[i] ^= 0x5A;
    try {
        standardDecoders().decode(corrupt, s);
    } catch (const InvalidImage &) {
    }
    // Only whole-picture successes may have replaced the store.
    if (n.count == 0) {
        EXPECT_EQ(pixelBytes(s), before);
    }
}

TEST(Jpeg, CmykFilesDecodeThroughTheFallback)
{
    QImage cmyk(8, 8, QImage::Format_RGB32);
    cmyk.fill(QColor(200, 40, 40));
    const auto rgbJpeg = encodeWithQt(cmyk, "jpeg");
    QTemporaryDir dir;
    const QString in = dir.path() + "/rgb.jpg", out = dir.path() + "/cmyk.jpg";
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(rgbJpeg.data()), static_cast<qint64>(rgbJpeg.size()));
    }
    QProcess convert;
    convert.start("convert", {in, "-colorspace", "CMYK", out});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
        GTEST_SKIP() << "ImageMagick's convert is not available";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto bytes = bytesOf(f.readAll());
    TfcBitmap s;
    EXPECT_THROW(readJpeg(bytes, s), InvalidImage) << "libjpeg-turbo cannot give BGR from CMYK";
    standardDecoders().decode(bytes, s);
    ASSERT_EQ(s.width(), 8);
    const Pixel p = s.pixel(4, 4);
    EXPECT_NEAR(p.r, 200, 24);
    EXPECT_NEAR(p.g, 40, 24);
    EXPECT_NEAR(p.b, 40, 24);
}

TEST(QtDecoders, IconAlphaIsCompositedOntoWhite)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int x = 0; x < 8; ++x)
        icon.setPixelColor(x, 0, QColor(0, 0, 255));
    icon.setPixelColor(0, 1, QColor(255, 0, 0, 128));
    const auto ico = encodeWithQt(icon, "ico");
    ASSERT_EQ(sniff(ico), ImageKind::Ico);
    TfcBitmap s;
    standardDecoders().decode(ico, s);
    ASSERT_EQ(s.width(), 16);
    EXPECT_EQ(s.pixel(0, 0), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.pixel(15, 15), (Pixel{255, 255, 255})) << "transparent becomes white, not black";
    const Pixel half = s.pixel(0, 1);
    EXPECT_NEAR(half.r, 255, 2);
    EXPECT_NEAR(half.g, 127, 3);
}

TEST(QtDecoders, PngGifTiffDecode)
{
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixelColor(x, y, QColor(x * 50, y * 100, 30));
    for (const char *format : {"png", "tiff"}) {
        const auto bytes = encodeWithQt(picture, format);
        TfcBitmap s;
        standardDecoders().decode(bytes, s);
        ASSERT_EQ(s.width(), 5) << format;
        ASSERT_EQ(s.height(), 3) << format;
        EXPECT_EQ(s.pixel(4, 2), (Pixel{30, 200, 200})) << format;
    }
    // Qt reads GIF but cannot write it: a 1 x 1 file whose one pixel is palette entry 0, red.
    const std::vector<std::uint8_t> gif = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
        ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, ';'};
    TfcBitmap s;
    standardDecoders().decode(gif, s);
    ASSERT_EQ(s.width(), 1);
    EXPECT_EQ(s.pixel(0, 0), (Pixel{0, 0, 255}));
}

std::uint32_t crc32Of(const std::uint8_t *p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(QtDecoders, HugePngHeaderIsRefusedBeforeDecoding)
{
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::green);
    auto png = encodeWithQt(small, "png");
    // IHDR: width at 16, height at 20, CRC over bytes 12..28 at 29.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(50000 >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(50000 >> (24 - 8 * i));
    }
    const std::uint32_t crc = crc32Of(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    TfcBitmap s;
    setPattern(s, 2, 2);
    NotifyCounter n(s);
    EXPECT_THROW(standardDecoders().decode(png, s), InvalidImage);
    EXPECT_EQ(n.count, 0);
    EXPECT_EQ(s.width(), 2);
}

TEST(QImageBridge, ViewsShareTheStoresBytes)
{
    TfcBitmap s;
    setPattern(s, 5, 3);
    const auto gen = s.generation();
    QImage view = qimageView(s);
    ASSERT_EQ(view.format(), QImage::Format_BGR888);
    EXPECT_EQ(view.bytesPerLine(), s.rowBytes());
    EXPECT_EQ(view.constBits(), s.pixels()) << "no copy";
    EXPECT_NE(s.generation(), gen);
    {
        QPainter painter(&view);
        painter.fillRect(0, 0, 1, 1, QColor(1, 2, 3));
    }
    EXPECT_EQ(s.pixel(0, 0), (Pixel{3, 2, 1})) << "painting lands in the store";
    EXPECT_EQ(s.pixel(1, 0), (Pixel{8, 2, 8}));

    const QImage copy = toQImage(s);
    s.setPixel(0, 0, Pixel{9, 9, 9});
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(1, 2, 3)) << "deep copy";
    EXPECT_TRUE(toQImage(TfcBitmap{}).isNull());

    TfcBitmap back;
    loadFromQImage(copy, back);
    EXPECT_EQ(back.pixel(0, 0), (Pixel{3, 2, 1}));
    EXPECT_EQ(back.pixel(4, 2), s.pixel(4, 2));

    const auto bmp = encodeBmp(copy);
    ASSERT_TRUE(bmp.has_value());
    TfcBitmap fromBmp;
    readBmp(bytesOf(*bmp), fromBmp);
    EXPECT_EQ(pixelBytes(fromBmp), pixelBytes(back));
    EXPECT_FALSE(encodeBmp(QImage()).has_value());
}

} // namespace
