#include "imaging/imager_model.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPalette>
#include <gtest/gtest.h>

#include "imaging/effects.h"
#include "imaging/imager_widget.h"
#include "pixel_fixtures.h"

using namespace vq::imaging;
using vq::imaging::testing::pixelBytes;
using vq::imaging::testing::setGray;
using vq::imaging::testing::setPattern;

namespace {

struct RecordingHost : ImagerHost {
    void invalidate(bool erase) override { (erase ? erasing : plain)++; }
    void setBounds(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override
    {
        bounds.push_back(Rect{l, t, l + w, t + h});
    }
    void repaintNow() override { ++repaints; }
    int erasing = 0, plain = 0, repaints = 0;
    std::vector<Rect> bounds;
};

/// A model with a recording host at the given control size.
class Imager : public ::testing::Test {
protected:
    void make(std::int32_t w, std::int32_t h, DrawStyle style, bool preProcess, bool smooth = true)
    {
        model.beginLoad();
        model.moveResize(0, 0, w, h);
        model.setDrawStyle(style);
        model.setPreProcess(preProcess);
        model.setSmoothStretching(smooth);
        model.afterLoad();
        model.options().onChange = [this, chained = model.options().onChange](EffectOptions &o) {
            ++renders;
            chained(o);
        };
    }

    RecordingHost host;
    ImagerModel model{&host};
    int renders = 0;
};

TEST_F(Imager, LargePictureIsSqueezedIntoAControlSizedWorkBitmap)
{
    make(320, 240, DrawStyle::Proportional, false, true);
    TfcBitmap big;
    setPattern(big, 640, 480);
    model.setPicture(&big);
    ASSERT_EQ(model.workBitmap().width(), 320);
    ASSERT_EQ(model.workBitmap().height(), 240);
    TfcBitmap expected;
    expected.resizeBlank(320, 240);
    stretchBilinear(big, expected);
    EXPECT_EQ(pixelBytes(model.workBitmap()), pixelBytes(expected));

    TfcBitmap exact;
    setPattern(exact, 320, 240);
    model.setPicture(&exact);
    EXPECT_EQ(pixelBytes(model.workBitmap()), pixelBytes(exact)) << "same size: a byte copy";
}

TEST_F(Imager, PreProcessedNormalKeepsThePicturesSize)
{
    make(320, 240, DrawStyle::Normal, true);
    TfcBitmap big;
    setPattern(big, 640, 480);
    model.setPicture(&big);
    EXPECT_EQ(model.workBitmap().width(), 640);
    EXPECT_EQ(model.workBitmap().height(), 480);
    EXPECT_EQ(model.imageRect(), (Rect{0, 0, 640, 480}));

    // Painting cuts it off at the control's edges.
    TfcBitmap canvas;
    canvas.resizeBlank(320, 240);
    model.paintInto(canvas);
    EXPECT_EQ(canvas.pixel(319, 239), big.pixel(319, 239));
}

TEST_F(Imager, RotationSquaresThePictureBeforeTurning)
{
    make(50, 50, DrawStyle::Normal, true, false);
    model.options().rotation().setAngle(30);
    TfcBitmap pic;
    setPattern(pic, 200, 100);
    model.setPicture(&pic);
    ASSERT_EQ(model.workBitmap().width(), 200);
    ASSERT_EQ(model.workBitmap().height(), 200);
    TfcBitmap expected;
    expected.resizeBlank(200, 200);
    stretchNearest(pic, expected, Rect{0, 0, 200, 200});
    Rotate(expected, Point{-1, -1}, 30);
    EXPECT_EQ(pixelBytes(model.workBitmap()), pixelBytes(expected));
}

TEST_F(Imager, ResizingRendersAgainMovingDoesNot)
{
    make(40, 30, DrawStyle::Stretch, false);
    TfcBitmap pic;
    setPattern(pic, 10, 10);
    model.setPicture(&pic);
    renders = 0;
    host.repaints = 0;
    model.moveResize(5, 7, 40, 30);
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(host.repaints, 0);
    EXPECT_EQ(model.left(), 5);
    model.moveResize(5, 7, 60, 20);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(model.workBitmap().width(), 60);
    EXPECT_EQ(model.workBitmap().height(), 20);
    EXPECT_EQ(host.repaints, 1);
}

TEST_F(Imager, ClearingThePictureKeepsTheLastImageAtTheSameSize)
{
    make(40, 30, DrawStyle::Proportional, false);
    TfcBitmap pic;
    setPattern(pic, 40, 30);
    model.setPicture(&pic);
    renders = 0;
    model.setPicture(nullptr);
    EXPECT_TRUE(model.pictureEmpty());
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(pixelBytes(model.workBitmap()), pixelBytes(pic));
    EXPECT_TRUE(model.preparePaint());
    TfcBitmap canvas;
    canvas.resizeBlank(40, 30);
    model.paintInto(canvas);
    EXPECT_EQ(pixelBytes(canvas), pixelBytes(pic));
    model.reprocess(); // no picture: nothing
    EXPECT_EQ(renders, 0);
}

TEST_F(Imager, TileStyleTilesTheBase)
{
    make(30, 20, DrawStyle::Stretch, false);
    TfcBitmap pic;
    setPattern(pic, 7, 6);
    model.setPicture(&pic);
    model.setDrawStyle(DrawStyle::Tile);
    EXPECT_TRUE(model.options().tiled);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(model.workBitmap().pixel(x, y), pic.pixel(x % 7, y % 6));
}

TEST_F(Imager, AutoSizeOnlyWhenUnaligned)
{
    make(100, 100, DrawStyle::Normal, true);
    model.setAutoSize(true);
    TfcBitmap pic;
    setPattern(pic, 30, 20);
    model.setPicture(&pic);
    ASSERT_EQ(host.bounds.size(), 1u);
    EXPECT_EQ(host.bounds[0], (Rect{0, 0, 30, 20}));
    EXPECT_EQ(model.width(), 30);

    RecordingHost other;
    ImagerModel aligned(&other);
    aligned.setAlign(ImagerAlign::Client);
    aligned.setAutoSize(true);
    aligned.setPicture(&pic);
    EXPECT_TRUE(other.bounds.empty());
    EXPECT_EQ(aligned.width(), 100);
}

// A control or picture of size 0 leaves the work bitmap empty; render and resize must not ask
// each other for it again and again.
TEST_F(Imager, ZeroSizedControlStopsWithoutRecursion)
{
    make(0, 0, DrawStyle::Proportional, false);
    TfcBitmap pic;
    setPattern(pic, 8, 8);
    model.setPicture(&pic);
    EXPECT_TRUE(model.workBitmap().isBlank());
    EXPECT_FALSE(model.preparePaint());
    model.reprocess();
    model.resizeWorkBitmap();
    EXPECT_EQ(renders, 0);
    model.moveResize(0, 0, 8, 4);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(model.workBitmap().width(), 8);
}

TEST_F(Imager, NothingRendersWhileLoading)
{
    TfcBitmap pic;
    setPattern(pic, 8, 8);
    model.beginLoad();
    model.options().onChange = [this, chained = model.options().onChange](EffectOptions &o) {
        ++renders;
        chained(o);
    };
    model.setPicture(&pic);
    model.setDrawStyle(DrawStyle::Stretch);
    model.options().setInverted(true);
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(model.workBitmap().isBlank());
    model.afterLoad();
    EXPECT_TRUE(model.preparePaint() == false) << "the first paint renders";
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(model.workBitmap().pixel(0, 0).b, 255 - pic.pixel(0, 0).b);
}

TEST_F(Imager, ListenersHearPictureAndOptionChanges)
{
    make(10, 10, DrawStyle::Normal, true);
    int heard = 0;
    model.addChangeListener([&](const TfcBitmap &work) {
        ++heard;
        EXPECT_EQ(&work, &model.workBitmap());
    });
    TfcBitmap pic;
    setPattern(pic, 4, 4);
    model.setPicture(&pic);
    EXPECT_GE(heard, 1);
    heard = 0;
    model.options().setInverted(true);
    EXPECT_EQ(heard, 1);
}

struct RectCase {
    DrawStyle style;
    std::int32_t W, H, pw, ph;
    Rect expected;
};

class ImageRects : public ::testing::TestWithParam<RectCase> {};

TEST_P(ImageRects, PlacementByStyle)
{
    const RectCase c = GetParam();
    ImagerModel m;
    m.moveResize(0, 0, c.W, c.H);
    m.setDrawStyle(c.style);
    TfcBitmap pic;
    if (c.pw > 0)
        setPattern(pic, c.pw, c.ph);
    m.setPicture(c.pw > 0 ? &pic : nullptr);
    EXPECT_EQ(m.imageRect(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ImageRects,
    ::testing::Values(RectCase{DrawStyle::Normal, 100, 80, 30, 20, {0, 0, 30, 20}},
                      RectCase{DrawStyle::Center, 100, 80, 30, 20, {35, 30, 65, 50}},
                      RectCase{DrawStyle::Center, 100, 80, 300, 20, {-100, 30, 200, 50}},
                      RectCase{DrawStyle::Stretch, 100, 80, 30, 20, {0, 0, 100, 80}},
                      RectCase{DrawStyle::Tile, 100, 80, 30, 20, {0, 0, 100, 80}},
                      RectCase{DrawStyle::Proportional, 100, 80, 30, 20, {0, 0, 100, 66}},
                      RectCase{DrawStyle::ProportionalCenter, 100, 80, 30, 20, {0, 7, 100, 73}},
                      RectCase{DrawStyle::ProportionalCenter, 100, 80, 20, 40, {30, 0, 70, 80}},
                      RectCase{DrawStyle::Proportional, 100, 80, 0, 0, {}},
                      RectCase{DrawStyle::ProportionalCenter, 0, 80, 20, 40, {}}));

TEST(ImagerPresets, SixImagersAsTheFormSetsThemUp)
{
    ASSERT_EQ(imagerPresets().size(), 6u);
    const ImagerPreset *main = findImagerPreset("ImageMain");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->drawStyle, DrawStyle::Proportional);
    EXPECT_FALSE(main->preProcess);
    EXPECT_FALSE(findImagerPreset("fcImagerAlbumPreview")->visibleAtStart);
    EXPECT_EQ(findImagerPreset("nothing"), nullptr);

    // The live imager renders at its own size, whatever the frame's size.
    ImagerModel live;
    applyPreset(live, *main);
    TfcBitmap frame;
    setPattern(frame, 160, 120);
    live.setPicture(&frame);
    EXPECT_EQ(live.workBitmap().width(), 320);
    EXPECT_EQ(live.workBitmap().height(), 240);
    EXPECT_TRUE(live.smoothStretching());

    // The still-frame imager keeps the picture's size and scales when painting.
    ImagerModel still;
    applyPreset(still, *findImagerPreset("fcImagerAlbumStop"));
    still.setPicture(&frame);
    EXPECT_EQ(still.workBitmap().width(), 160);
    EXPECT_EQ(still.imageRect(), (Rect{0, 0, 120, 90}));
}

// The widget under the offscreen platform: the picture lands where the style puts it and the
// background shows elsewhere.
TEST(ImagerWidgetGrab, ProportionalPlacement)
{
    for (DrawStyle style : {DrawStyle::Proportional, DrawStyle::ProportionalCenter}) {
        ImagerWidget widget;
        QPalette pal = widget.palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 255));
        widget.setPalette(pal);
        widget.resize(120, 120);
        widget.show();
        widget.model().setDrawStyle(style);
        widget.model().setPreProcess(true);
        TfcBitmap red;
        red.resizeBlank(100, 50);
        red.fill(makePixel(255, 0, 0));
        widget.model().setPicture(&red);
        const QImage shot = widget.grab().toImage();
        ASSERT_EQ(shot.width(), 120);
        const bool centred = style == DrawStyle::ProportionalCenter;
        // 100 x 50 into 120 x 120: 120 x 60, at the top or from y = 30.
        const int top = centred ? 30 : 0;
        EXPECT_EQ(shot.pixelColor(60, top + 1), QColor(255, 0, 0));
        EXPECT_EQ(shot.pixelColor(119, top + 59), QColor(255, 0, 0));
        EXPECT_EQ(shot.pixelColor(60, top + 61), QColor(0, 0, 255));
        EXPECT_EQ(shot.pixelColor(5, centred ? 10 : 100), QColor(0, 0, 255));
    }
}

TEST(ImagerWidgetGrab, ResizingTheWidgetRendersAControlSizedImage)
{
    ImagerWidget widget;
    widget.applyPreset(*findImagerPreset("fcImagerAlbumImage"));
    TfcBitmap pic;
    setPattern(pic, 64, 48);
    widget.model().setPicture(&pic);
    EXPECT_EQ(widget.model().workBitmap().width(), 320);
    widget.setControlGeometry(QRect(0, 0, 128, 96)); // hidden: no resize event yet
    EXPECT_EQ(widget.model().workBitmap().width(), 128);
    EXPECT_EQ(widget.workImage().size(), QSize(128, 96));
}

} // namespace

namespace {

void press(QWidget &w, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&w, &event);
}

// Copy takes the processed picture; cut copies and then clears; paste takes any image.
TEST(ImagerWidgetKeys, CopyCutPaste)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    ImagerWidget widget;
    widget.setFocusable(true);
    widget.model().setPreProcess(true);
    widget.model().options().setInverted(true);
    TfcBitmap pic;
    setGray(pic, 3, 2, {0, 10, 20, 30, 40, 50});
    widget.model().setPicture(&pic);

    press(widget, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = clipboard->image();
    if (copied.isNull())
        GTEST_SKIP() << "no clipboard on this platform";
    EXPECT_EQ(copied.size(), QSize(3, 2));
    EXPECT_EQ(copied.pixelColor(1, 0), QColor(245, 245, 245)) << "the processed picture";

    QImage other(4, 4, QImage::Format_RGB32);
    other.fill(QColor(0, 0, 0));
    clipboard->setImage(other);
    press(widget, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(widget.model().picture().width(), 4);
    EXPECT_EQ(widget.model().workBitmap().pixel(0, 0), (Pixel{255, 255, 255}));

    press(widget, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(widget.model().pictureEmpty());
    EXPECT_EQ(clipboard->image().size(), QSize(4, 4));
}

} // namespace

namespace {

struct PaintCase {
    DrawStyle style;
    Rect covered; // where the picture shows; the background elsewhere
};

class PaintStyles : public ::testing::TestWithParam<PaintCase> {};

// A preprocessed 3 x 2 picture painted into an 8 x 7 control: placed, stretched or tiled by
// style, and the canvas left alone outside.
TEST_P(PaintStyles, PictureLandsWhereTheStyleSays)
{
    const PaintCase c = GetParam();
    ImagerModel m;
    m.moveResize(0, 0, 8, 7);
    m.setDrawStyle(c.style);
    TfcBitmap pic;
    pic.resizeBlank(3, 2);
    pic.fill(Pixel{10, 20, 30});
    pic.setPixel(0, 0, Pixel{1, 2, 3});
    m.setPicture(&pic);
    TfcBitmap canvas;
    canvas.resizeBlank(8, 7);
    canvas.fill(Pixel{200, 200, 200});
    ASSERT_TRUE(m.preparePaint());
    m.paintInto(canvas);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= c.covered.left && x < c.covered.right && y >= c.covered.top && y < c.covered.bottom;
            EXPECT_EQ(canvas.pixel(x, y) != (Pixel{200, 200, 200}), inside) << x << "," << y;
        }
    EXPECT_EQ(canvas.pixel(c.covered.left, c.covered.top), (Pixel{1, 2, 3})) << "the picture's corner";
    if (c.style == DrawStyle::Tile) {
        EXPECT_EQ(canvas.pixel(3, 2), (Pixel{1, 2, 3})) << "the next tile";
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, PaintStyles,
                         ::testing::Values(PaintCase{DrawStyle::Normal, {0, 0, 3, 2}},
                                           PaintCase{DrawStyle::Center, {3, 2, 6, 4}},
                                           PaintCase{DrawStyle::Stretch, {0, 0, 8, 7}},
                                           PaintCase{DrawStyle::Tile, {0, 0, 8, 7}},
                                           PaintCase{DrawStyle::Proportional, {0, 0, 8, 5}},
                                           PaintCase{DrawStyle::ProportionalCenter, {0, 1, 8, 6}}));

TEST(ImagerPaint, TransparentPictureShowsTheBackgroundUnderItsKey)
{
    ImagerModel m;
    m.moveResize(0, 0, 4, 1);
    m.setPreProcess(false);
    m.setDrawStyle(DrawStyle::Stretch);
    m.setTransparentColor(0x000000);
    TfcBitmap pic;
    setGray(pic, 4, 1, {0, 90, 0, 90});
    pic.transparent = true;
    m.setPicture(&pic);
    EXPECT_TRUE(m.workBitmap().transparent) << "taken from the picture on a straight copy";
    TfcBitmap canvas;
    canvas.resizeBlank(4, 1);
    canvas.fill(Pixel{7, 7, 7});
    m.paintInto(canvas);
    EXPECT_EQ(vq::imaging::testing::blues(canvas), (std::vector<int>{7, 90, 7, 90}));
}

} // namespace
