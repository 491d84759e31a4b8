#include "imaging/bmp_codec.h"

#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <fstream>
#include <gtest/gtest.h>

#include "bmp_builder.h"
#include "imaging/picture24.h"
#include "pixel_fixtures.h"

using namespace vq::imaging;
using namespace vq::imaging::testing;

namespace {

struct BadCase {
    const char *name;
    std::vector<std::uint8_t> file;
};

BadCase bad(const char *name, BmpFields fields)
{
    return {name, buildBmp(fields)};
}

template <typename F>
BadCase badEdit(const char *name, BmpFields fields, F edit)
{
    std::vector<std::uint8_t> f = buildBmp(fields);
    edit(f);
    return {name, f};
}

std::vector<BadCase> malformedFiles()
{
    std::vector<BadCase> cases;
    cases.push_back(badEdit("bad magic", rgb24Fields(), [](auto &f) { f[1] = 'A'; }));
    cases.push_back(badEdit("short file", rgb24Fields(), [](auto &f) { f.resize(25); }));
    cases.push_back(badEdit("offset past the end", rgb24Fields(), [](auto &f) { put32(f, 10, f.size()); }));
    cases.push_back(badEdit("offset inside the header", rgb24Fields(), [](auto &f) { put32(f, 10, 20); }));
    cases.push_back(badEdit("header size 41", rgb24Fields(), [](auto &f) { put32(f, 14, 41); }));
    cases.push_back(badEdit("header past the end", rgb24Fields(), [](auto &f) { put32(f, 14, 124); }));
    auto with = [](auto change) {
        BmpFields s = rgb24Fields();
        change(s);
        return s;
    };
    cases.push_back(bad("width 0", with([](BmpFields &s) { s.width = 0; })));
    cases.push_back(bad("negative width", with([](BmpFields &s) { s.width = -4; })));
    cases.push_back(bad("height 0", with([](BmpFields &s) { s.height = 0; })));
    cases.push_back(bad("height INT32_MIN", with([](BmpFields &s) { s.height = INT32_MIN; })));
    cases.push_back(bad("planes 2", with([](BmpFields &s) { s.planes = 2; })));
    cases.push_back(bad("bit count 2", with([](BmpFields &s) { s.bits = 2; })));
    cases.push_back(bad("bit count 0", with([](BmpFields &s) { s.bits = 0; })));
    cases.push_back(bad("embedded JPEG", with([](BmpFields &s) { s.compression = 4; })));
    cases.push_back(bad("embedded PNG", with([](BmpFields &s) { s.compression = 5; })));
    cases.push_back(bad("bit fields on 24 bits", with([](BmpFields &s) {
        s.compression = 3;
        s.masks = std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF};
    })));
    auto fields16 = [](std::vector<std::uint32_t> masks) {
        BmpFields s;
        s.bits = 16;
        s.compression = 3;
        s.masks = masks;
        s.pixels.assign(16, 0);
        return s;
    };
    cases.push_back(bad("zero mask", fields16({0xF800, 0, 0x1F})));
    cases.push_back(bad("non-contiguous mask", fields16({0xF800, 0x0505, 0x1F})));
    cases.push_back(bad("mask past 16 bits", fields16({0x1F800, 0x07E0, 0x1F})));
    cases.push_back(bad("300 palette colours", with([](BmpFields &s) {
        s.bits = 8;
        s.clrUsed = 300;
        s.palette.assign(300, 0);
        s.pixels.assign(8, 0);
    })));
    cases.push_back(bad("17 colours on 4 bits", with([](BmpFields &s) {
        s.bits = 4;
        s.clrUsed = 17;
        s.palette.assign(17, 0);
        s.pixels.assign(8, 0);
    })));
    cases.push_back(badEdit("palette past the end", pal8Fields(), [](auto &f) {
        put32(f, 46, 200); // 200 colours claimed, 4 present and 8 pixel bytes after them
    }));
    cases.push_back(badEdit("pixels past the end", rgb24Fields(), [](auto &f) { f.pop_back(); }));
    cases.push_back(bad("top-down rows past the end", with([](BmpFields &s) {
        s.height = -3;
    })));
    BmpFields rle = rle8Fields();
    rle.height = -2;
    cases.push_back(bad("top-down RLE", rle));
    rle = rle8Fields();
    rle.pixels = {5, 1, 0, 1};
    cases.push_back(bad("RLE run past the row", rle));
    rle.pixels = {0, 2, 5, 0, 0, 1};
    cases.push_back(bad("RLE delta past the picture", rle));
    rle.pixels = {0, 2, 0, 2, 1, 1, 0, 1};
    cases.push_back(bad("RLE delta past the last row", rle));
    rle.pixels = {4, 1, 0, 0};
    cases.push_back(bad("RLE without end of bitmap", rle));
    rle.pixels = {0, 4, 1, 2};
    cases.push_back(bad("RLE absolute run past the data", rle));
    rle = rle8Fields();
    rle.bits = 4;
    cases.push_back(bad("RLE8 on 4 bits", rle));
    cases.push_back(bad("side past the cap", with([](BmpFields &s) { s.width = 16385; })));
    cases.push_back(bad("bytes past the cap", with([](BmpFields &s) {
        s.width = 16384;
        s.height = 16384;
    })));
    cases.push_back(bad("old header, 2 bits", with([](BmpFields &s) {
        s.headerSize = 12;
        s.bits = 2;
    })));
    return cases;
}

// Every malformed file is refused with a reason, and the target keeps its pixels and flags and
// hears nothing.
TEST(BmpReader, MalformedFilesAreRefusedAndTheStoreIsUnchanged)
{
    for (const BadCase &c : malformedFiles()) {
        TfcBitmap s;
        setPattern(s, 3, 2);
        s.pixelFormat = PixelFormat::Bits24;
        s.hadColorTable = false;
        const auto before = pixelBytes(s);
        NotifyCounter n(s);
        try {
            readBmp(c.file, s);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const InvalidImage &e) {
            EXPECT_NE(std::string(e.what()), "") << c.name;
        }
        EXPECT_EQ(pixelBytes(s), before) << c.name;
        EXPECT_EQ(s.width(), 3) << c.name;
        EXPECT_EQ(n.count, 0) << c.name;
        EXPECT_FALSE(s.hadColorTable) << c.name;
    }
}

struct GoodCase {
    const char *name;
    BmpFields fields;
    std::int32_t w, h;
    std::vector<std::uint32_t> rgb; // expected 0xRRGGBB, rows top-down
    PixelFormat format;
};

std::vector<std::uint32_t> rgbOf(const TfcBitmap &s)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const Pixel p = s.pixel(x, y);
            out.push_back(std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b);
        }
    return out;
}

std::vector<GoodCase> validFiles()
{
    std::vector<GoodCase> cases;
    {
        BmpFields s;
        s.width = 9;
        s.height = 2;
        s.bits = 1;
        s.palette = {0x102030, 0xF0E0D0};
        // Bottom row first: 1 0 1 0 1 0 1 0 | 1, top row: all 0 but the last.
        s.pixels = {0xAA, 0x80, 0, 0, 0x00, 0x80, 0, 0};
        std::vector<std::uint32_t> rgb(9, 0x102030);
        rgb[8] = 0xF0E0D0;
        for (int x = 0; x < 9; ++x)
            rgb.push_back(x % 2 == 0 ? 0xF0E0D0 : 0x102030);
        cases.push_back({"1 bit", s, 9, 2, rgb, PixelFormat::Bits1});
    }
    {
        BmpFields s;
        s.width = 3;
        s.height = 1;
        s.bits = 4;
        s.clrUsed = 3;
        s.palette = {0x111111, 0x222222, 0x333333};
        s.pixels = {0x12, 0x50, 0, 0}; // indices 1, 2, 5 (past the palette: black)
        cases.push_back({"4 bits, index past the palette", s, 3, 1, {0x222222, 0x333333, 0x000000},
                         PixelFormat::Bits4});
    }
    cases.push_back({"8 bits", pal8Fields(), 4, 2,
                     {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                     PixelFormat::Bits8});
    {
        BmpFields s;
        s.width = 2;
        s.height = 1;
        s.bits = 16;
        s.pixels = {0x1F, 0x7C, 0xE0, 0x03}; // 555: 0x7C1F (red + blue), 0x03E0 (green)
        cases.push_back({"16 bits 555", s, 2, 1, {0xFF00FF, 0x00FF00}, PixelFormat::Bits15});
        s.compression = 3;
        s.masks = std::vector<std::uint32_t>{0xF800, 0x07E0, 0x001F};
        s.pixels = {0x1F, 0xF8, 0x00, 0x84}; // 565: 0xF81F, 0x8400 (red 16 of 31, green 32 of 63)
        cases.push_back({"16 bits 565 bit fields", s, 2, 1, {0xFF00FF, 0x848200}, PixelFormat::Bits16});
        s.headerSize = 56; // masks inside a larger header
        cases.push_back({"16 bits 565 in a v3 header", s, 2, 1, {0xFF00FF, 0x848200}, PixelFormat::Bits16});
    }
    {
        BmpFields s = rgb24Fields();
        std::vector<std::uint32_t> rgb;
        for (int y : {1, 0})
            for (int x = 0; x < 4; ++x)
                rgb.push_back(std::uint32_t(30 + x + y) << 16 | std::uint32_t(20 + y) << 8 | std::uint32_t(10 + x));
        cases.push_back({"24 bits", s, 4, 2, rgb, PixelFormat::Bits24});
        s.height = -2;
        std::vector<std::uint32_t> down(rgb.begin() + 4, rgb.end());
        down.insert(down.end(), rgb.begin(), rgb.begin() + 4);
        cases.push_back({"24 bits top-down", s, 4, 2, down, PixelFormat::Bits24});
    }
    {
        BmpFields s;
        s.width = 2;
        s.height = 1;
        s.bits = 32;
        s.pixels = {1, 2, 3, 0xFF, 4, 5, 6, 0};
        cases.push_back({"32 bits", s, 2, 1, {0x030201, 0x060504}, PixelFormat::Bits32});
    }
    {
        BmpFields s = pal8Fields();
        s.headerSize = 12;
        cases.push_back({"old 12-byte header", s, 4, 2,
                         {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                         PixelFormat::Bits8});
    }
    cases.push_back({"RLE8", rle8Fields(), 4, 2,
                     {0x00FF00, 0x0000FF, 0x000000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000},
                     PixelFormat::Bits8});
    {
        BmpFields s = rle8Fields();
        // One pixel, then a delta of (1, 1) to x = 2 of the top row; skipped pixels stay black.
        s.pixels = {1, 3, 0, 2, 1, 1, 2, 1, 0, 1};
        cases.push_back({"RLE8 delta", s, 4, 2,
                         {0x000000, 0x000000, 0xFF0000, 0xFF0000, 0x0000FF, 0x000000, 0x000000, 0x000000},
                         PixelFormat::Bits8});
    }
    {
        BmpFields s = pal8Fields();
        s.bits = 4;
        s.compression = 2;
        // bottom row: run of 4 alternating 1, 2; end of line; top: absolute 3 pixels 3, 0, 1 (padded)
        s.pixels = {4, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 1};
        cases.push_back({"RLE4", s, 4, 2,
                         {0x0000FF, 0x000000, 0xFF0000, 0x000000, 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00},
                         PixelFormat::Bits4});
    }
    return cases;
}

TEST(BmpReader, ValidFilesGiveTheirPixels)
{
    for (const GoodCase &c : validFiles()) {
        TfcBitmap s;
        NotifyCounter n(s);
        try {
            readBmp(buildBmp(c.fields), s);
        } catch (const InvalidImage &e) {
            ADD_FAILURE() << c.name << ": " << e.what();
            continue;
        }
        EXPECT_EQ(n.count, 1) << c.name;
        ASSERT_EQ(s.width(), c.w) << c.name;
        ASSERT_EQ(s.height(), c.h) << c.name;
        EXPECT_EQ(rgbOf(s), c.rgb) << c.name;
        EXPECT_EQ(s.pixelFormat, c.format) << c.name;
        EXPECT_EQ(s.hadColorTable, !c.fields.palette.empty()) << c.name;
    }
}

TEST(BmpReader, PaletteBecomesTheColourTable)
{
    TfcBitmap s;
    readBmp(buildBmp(pal8Fields()), s);
    EXPECT_TRUE(s.hadColorTable);
    EXPECT_EQ(s.colorTable[4 * 1 + 2], 0xFF) << "entry 1 is red: blue, green, red, reserved";
    EXPECT_EQ(s.colorTable[4 * 3 + 0], 0xFF);
    EXPECT_EQ(s.colorTable[4 * 4 + 0], 0) << "past the palette";
}

// Written then read back: the same pixels, and writing again gives the same file.
TEST(BmpWriter, RoundTripIsByteIdentical)
{
    for (int w = 1; w <= 5; ++w) {
        TfcBitmap s;
        setPattern(s, w, 3);
        const auto file = writeBmp(s);
        ASSERT_EQ(file.size(), 54u + 3u * TfcBitmap::rowBytesFor(w));
        EXPECT_EQ(file[14], 40);
        EXPECT_EQ(file[28], 24);
        EXPECT_EQ(file[18], w);
        EXPECT_EQ(file[22], 3) << "bottom-up: positive height";
        EXPECT_EQ(file[2] | file[3] << 8, static_cast<int>(file.size()));
        TfcBitmap back;
        readBmp(file, back);
        EXPECT_EQ(pixelBytes(back), pixelBytes(s)) << w;
        EXPECT_EQ(writeBmp(back), file) << w;
        // The output picture's writer is the same writer.
        Picture24 p = Picture24::blank(w, 3);
        for (int y = 0; y < 3; ++y)
            std::copy(s.row(y), s.row(y) + 3 * w, p.row(y));
        EXPECT_EQ(writeBmp24(p.bgr.data(), w, 3, p.stride), file);
    }
}

TEST(BmpWriter, EmptyStoreGivesAZeroSizedFile)
{
    TfcBitmap s;
    const auto file = writeBmp(s);
    ASSERT_EQ(file.size(), 54u);
    EXPECT_EQ(file[18], 0);
}

QString python()
{
    return QStringLiteral("/usr/bin/python3");
}

// Our files open in an outside reader with the same pixels, and its files open here.
TEST(BmpWriter, OutsideReaderAgrees)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TfcBitmap s;
    setPattern(s, 7, 5);
    const std::string ours = (dir.path() + "/ours.bmp").toStdString();
    {
        const auto file = writeBmp(s);
        std::ofstream(ours, std::ios::binary).write(reinterpret_cast<const char *>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
    }
    const QString script = QStringLiteral(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]); im.load()
print(im.size[0], im.size[1], ' '.join('%02x%02x%02x' % im.convert('RGB').getpixel((x, y))
      for y in range(im.size[1]) for x in range(im.size[0])))
for mode in ('RGB', 'P', '1', 'L'):
    src = Image.open(sys.argv[1]).convert('RGB')
    out = src.convert(mode) if mode != 'P' else src.quantize(16)
    out.save(sys.argv[2] + '/' + mode + '.bmp')
    print(mode, ' '.join('%02x%02x%02x' % out.convert('RGB').getpixel((x, y))
          for y in range(out.size[1]) for x in range(out.size[0])))
)");
    QProcess proc;
    proc.start(python(), {"-c", script, QString::fromStdString(ours), dir.path()});
    ASSERT_TRUE(proc.waitForFinished(30000)) << "python did not finish";
    if (proc.exitCode() != 0)
        GTEST_SKIP() << "no PIL: " << proc.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);

    auto hexOf = [](const TfcBitmap &b) {
        QStringList px;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const Pixel p = b.pixel(x, y);
                px << QString::asprintf("%02x%02x%02x", p.r, p.g, p.b);
            }
        return px.join(' ');
    };
    EXPECT_EQ(lines[0], "7 5 " + hexOf(s));
    for (int i = 1; i < lines.size(); ++i) {
        const QString mode = lines[i].section(' ', 0, 0);
        TfcBitmap theirs;
        std::ifstream in((dir.path() + "/" + mode + ".bmp").toStdString(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        readBmp(bytes, theirs);
        EXPECT_EQ(mode + " " + hexOf(theirs), lines[i]);
    }
}

} // namespace
