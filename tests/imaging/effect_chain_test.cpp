#include "imaging/effect_options.h"

#include <functional>
#include <gtest/gtest.h>

#include "imaging/effects.h"
#include "pixel_fixtures.h"

using namespace vq::imaging;
using vq::imaging::testing::blues;
using vq::imaging::testing::pixelBytes;
using vq::imaging::testing::setGray;
using vq::imaging::testing::setPattern;

namespace {

// A picture with uneven colours, so that effects that do not commute give different bytes.
void setMixed(TfcBitmap &s, int w, int h)
{
    s.resizeBlank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.setPixel(x, y, makePixel((x * 53 + y * 17) % 256, (x * x * 7 + y * 29) % 256, (x * y * 11 + 90) % 256));
}

/// Options wired to a picture and a target of the picture's size, counting renders.
class Chain : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMixed(picture, 12, 9);
        target.resizeBlank(12, 9);
        options.sourcePicture = &picture;
        options.targetBitmap = &target;
        options.onChange = [this](EffectOptions &) { ++changes; };
    }

    /// The picture with the given routines applied in the given order.
    std::vector<std::uint8_t> manual(const std::vector<std::function<void(TfcBitmap &)>> &steps)
    {
        TfcBitmap copy;
        picture.copyInto(copy);
        for (const auto &step : steps)
            step(copy);
        return pixelBytes(copy);
    }

    TfcBitmap picture, target;
    EffectOptions options;
    int changes = 0;
};

struct PairCase {
    const char *name;
    std::function<void(EffectOptions &, TfcBitmap &blend)> set;
    std::function<void(TfcBitmap &, const TfcBitmap &blend)> first, second;
};

// Pairs whose order matters: the chain must give first-then-second, never the reverse.
TEST_F(Chain, NonCommutingPairsRunInTheFixedOrder)
{
    const std::vector<PairCase> cases = {
        {"GrayScale, Lightness", [](EffectOptions &o, TfcBitmap &) { o.setGrayScale(true); o.setLightness(-90); },
         [](TfcBitmap &t, const TfcBitmap &) { GrayScale(t); }, [](TfcBitmap &t, const TfcBitmap &) { Lightness(t, -90); }},
        {"Lightness, AlphaBlend",
         [](EffectOptions &o, TfcBitmap &b) { o.alphaBlend().setBitmap(&b); o.setLightness(80); o.alphaBlend().setAmount(120); },
         [](TfcBitmap &t, const TfcBitmap &) { Lightness(t, 80); },
         [](TfcBitmap &t, const TfcBitmap &b) { AlphaBlend(t, b, 120, true); }},
        {"Tint, Saturation", [](EffectOptions &o, TfcBitmap &) { o.setTintColor(0x2080F0); o.setSaturation(400); },
         [](TfcBitmap &t, const TfcBitmap &) { Tint(t, 0xF0 >> 1, 0x80 >> 1, 0x20 >> 1); },
         [](TfcBitmap &t, const TfcBitmap &) { Saturation(t, 400); }},
        {"Emboss, Invert", [](EffectOptions &o, TfcBitmap &) { o.setEmbossed(true); o.setInverted(true); },
         [](TfcBitmap &t, const TfcBitmap &) { Emboss(t); }, [](TfcBitmap &t, const TfcBitmap &) { Invert(t); }},
        {"Invert, Contrast", [](EffectOptions &o, TfcBitmap &) { o.setInverted(true); o.setContrast(90); },
         [](TfcBitmap &t, const TfcBitmap &) { Invert(t); }, [](TfcBitmap &t, const TfcBitmap &) { Contrast(t, 90); }},
        {"Flip, Wave",
         [](EffectOptions &o, TfcBitmap &) { o.setHorizontallyFlipped(true); o.wave().setXDiv(3); o.wave().setYDiv(2); o.wave().setRatio(2); },
         [](TfcBitmap &t, const TfcBitmap &) { Flip(t, true); },
         [](TfcBitmap &t, const TfcBitmap &) { Wave(t, 3, 2, 2, false); }},
        {"Wave, Rotate",
         [](EffectOptions &o, TfcBitmap &) { o.wave().setXDiv(3); o.wave().setYDiv(2); o.wave().setRatio(2); o.rotation().setAngle(90); },
         [](TfcBitmap &t, const TfcBitmap &) { Wave(t, 3, 2, 2, false); },
         [](TfcBitmap &t, const TfcBitmap &) { Rotate(t, Point{-1, -1}, 90); }},
    };
    for (const PairCase &c : cases) {
        EffectOptions o;
        TfcBitmap blend;
        setPattern(blend, 5, 4);
        o.sourcePicture = &picture;
        o.targetBitmap = &target;
        c.set(o, blend);
        const auto inOrder = manual({[&](TfcBitmap &t) { c.first(t, blend); }, [&](TfcBitmap &t) { c.second(t, blend); }});
        const auto swapped = manual({[&](TfcBitmap &t) { c.second(t, blend); }, [&](TfcBitmap &t) { c.first(t, blend); }});
        ASSERT_NE(inOrder, swapped) << c.name << ": the fixture does not tell the orders apart";
        EXPECT_EQ(pixelBytes(target), inOrder) << c.name;
    }
}

// All sixteen steps at once equal the routines applied by hand in the chain's order.
TEST_F(Chain, EveryStepInOrder)
{
    TfcBitmap blend;
    setPattern(blend, 7, 3);
    CounterRandom chainRandom(7), handRandom(7);
    options.random = &chainRandom;
    {
        BatchUpdate batch(options);
        options.setGrayScale(true);
        options.setLightness(30);
        options.alphaBlend().setBitmap(&blend);
        options.alphaBlend().setAmount(90);
        options.setColor(0x30C0A0);
        options.setTintColor(0x406080);
        options.setSponge(3);
        options.setSaturation(300);
        options.setGaussianBlur(2);
        options.setEmbossed(true);
        options.setInverted(true);
        options.setContrast(40);
        options.setSharpen(1);
        options.setHorizontallyFlipped(true);
        options.setVerticallyFlipped(true);
        options.wave().setXDiv(4);
        options.wave().setYDiv(3);
        options.wave().setRatio(1);
        options.wave().setWrap(true);
        options.rotation().setAngle(20);
        options.rotation().setCenterX(3);
    }
    EXPECT_EQ(changes, 1);
    const auto expected = manual({
        [](TfcBitmap &t) { GrayScale(t); },
        [](TfcBitmap &t) { Lightness(t, 30); },
        [&](TfcBitmap &t) { AlphaBlend(t, blend, 90, true); },
        [](TfcBitmap &t) { ApplyColor(t, 0xA0, 0xC0, 0x30); },
        [](TfcBitmap &t) { Tint(t, 0x80 >> 1, 0x60 >> 1, 0x40 >> 1); },
        [&](TfcBitmap &t) { Sponge(t, 3, handRandom); },
        [](TfcBitmap &t) { Saturation(t, 300); },
        [](TfcBitmap &t) { GaussianBlur(t, 2); },
        [](TfcBitmap &t) { Emboss(t); },
        [](TfcBitmap &t) { Invert(t); },
        [](TfcBitmap &t) { Contrast(t, 40); },
        [](TfcBitmap &t) { Sharpen(t, 1); },
        [](TfcBitmap &t) { Flip(t, true); },
        [](TfcBitmap &t) { Flip(t, false); },
        [](TfcBitmap &t) { Wave(t, 4, 3, 1, true); },
        [](TfcBitmap &t) { Rotate(t, Point{3, -1}, 20); },
    });
    EXPECT_EQ(pixelBytes(target), expected);

    // Every run starts again from the picture: rendering again gives the same bytes.
    CounterRandom again(7);
    options.random = &again;
    options.applyEffects();
    EXPECT_EQ(pixelBytes(target), expected);
}

// Setting a value it already has renders nothing and fires no change.
TEST_F(Chain, UnchangedValuesRenderNothing)
{
    const std::vector<std::pair<const char *, std::function<void(EffectOptions &)>>> setters = {
        {"Color", [](EffectOptions &o) { o.setColor(kNoColour); }},
        {"TintColor", [](EffectOptions &o) { o.setTintColor(kNoColour); }},
        {"Lightness", [](EffectOptions &o) { o.setLightness(0); }},
        {"Saturation", [](EffectOptions &o) { o.setSaturation(-1); }},
        {"Sponge", [](EffectOptions &o) { o.setSponge(0); }},
        {"GaussianBlur", [](EffectOptions &o) { o.setGaussianBlur(0); }},
        {"Contrast", [](EffectOptions &o) { o.setContrast(0); }},
        {"Sharpen", [](EffectOptions &o) { o.setSharpen(0); }},
        {"Embossed", [](EffectOptions &o) { o.setEmbossed(false); }},
        {"Inverted", [](EffectOptions &o) { o.setInverted(false); }},
        {"GrayScale", [](EffectOptions &o) { o.setGrayScale(false); }},
        {"HorizontallyFlipped", [](EffectOptions &o) { o.setHorizontallyFlipped(false); }},
        {"VerticallyFlipped", [](EffectOptions &o) { o.setVerticallyFlipped(false); }},
        {"Rotation.CenterX", [](EffectOptions &o) { o.rotation().setCenterX(-1); }},
        {"Rotation.CenterY", [](EffectOptions &o) { o.rotation().setCenterY(-1); }},
        {"Rotation.Angle", [](EffectOptions &o) { o.rotation().setAngle(0); }},
        {"Wave.XDiv", [](EffectOptions &o) { o.wave().setXDiv(0); }},
        {"Wave.YDiv", [](EffectOptions &o) { o.wave().setYDiv(0); }},
        {"Wave.Ratio", [](EffectOptions &o) { o.wave().setRatio(0); }},
        {"Wave.Wrap", [](EffectOptions &o) { o.wave().setWrap(false); }},
        {"AlphaBlend.Amount", [](EffectOptions &o) { o.alphaBlend().setAmount(0); }},
    };
    for (const auto &[name, set] : setters) {
        changes = 0;
        set(options);
        EXPECT_EQ(changes, 0) << name;
    }
    options.setLightness(10);
    EXPECT_EQ(changes, 1) << "a changed value renders at once";
    options.setLightness(10);
    EXPECT_EQ(changes, 1);
}

// The guards, each on its own, stop the run before anything is drawn; loading is asked first.
TEST_F(Chain, GuardsStopTheRun)
{
    int loadingAsked = 0;
    bool loading = false;
    options.ownerLoading = [&] {
        ++loadingAsked;
        return loading;
    };
    TfcBitmap empty;
    const auto before = pixelBytes(target);
    struct Guard {
        const char *name;
        std::function<void()> arm, disarm;
    };
    const std::vector<Guard> guards = {
        {"loading", [&] { loading = true; }, [&] { loading = false; }},
        {"blank target", [&] { options.targetBitmap = &empty; }, [&] { options.targetBitmap = &target; }},
        {"no picture", [&] { options.sourcePicture = nullptr; }, [&] { options.sourcePicture = &picture; }},
        {"empty picture", [&] { options.sourcePicture = &empty; }, [&] { options.sourcePicture = &picture; }},
    };
    for (const Guard &g : guards) {
        g.arm();
        loadingAsked = 0;
        options.applyEffects();
        EXPECT_EQ(changes, 0) << g.name;
        EXPECT_EQ(loadingAsked, 1) << g.name;
        EXPECT_EQ(pixelBytes(target), before) << g.name;
        g.disarm();
    }
    options.lockChanges();
    options.setInverted(true);
    options.applyEffects();
    EXPECT_EQ(changes, 0) << "locked for good";
    EXPECT_EQ(pixelBytes(target), before);
}

TEST_F(Chain, OffValuesAndValuesThatLookOff)
{
    const auto original = pixelBytes(picture);

    options.setSaturation(0); // 0 is on: gray
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const Pixel p = target.pixel(x, y);
            EXPECT_TRUE(p.b == p.g && p.g == p.r);
        }
    options.setSaturation(-1);
    EXPECT_EQ(pixelBytes(target), original);

    options.rotation().setCenterX(2);
    options.rotation().setCenterY(2);
    EXPECT_EQ(pixelBytes(target), original) << "a centre without an angle";

    options.wave().setRatio(5);
    options.wave().setXDiv(20);
    EXPECT_EQ(pixelBytes(target), original) << "wave with YDiv 0";

    changes = 0;
    options.alphaBlend().setAmount(75);
    EXPECT_EQ(pixelBytes(target), original) << "amount without a blend picture";
    TfcBitmap blend;
    setGray(blend, 2, 2, {0, 0, 0, 0});
    options.alphaBlend().setBitmap(&blend);
    options.alphaBlend().setTransparent(true);
    EXPECT_EQ(changes, 1) << "only the amount rendered";
    EXPECT_EQ(pixelBytes(target), original) << "the blend picture waits for the next render";
    options.alphaBlend().setTransparent(false);
    options.alphaBlend().notifyOptions();
    EXPECT_EQ(pixelBytes(target), manual({[&](TfcBitmap &t) { AlphaBlend(t, blend, 75, true); }}));
}

TEST_F(Chain, BaseStepCopiesTilesOrStretches)
{
    // Exact size: a straight copy that takes the picture's transparent flag.
    picture.transparent = true;
    options.applyEffects();
    EXPECT_EQ(pixelBytes(target), pixelBytes(picture));
    EXPECT_TRUE(target.transparent);

    // Tiled: a smaller picture repeats from the top-left corner.
    TfcBitmap small;
    setPattern(small, 5, 4);
    options.sourcePicture = &small;
    options.tiled = true;
    target.transparent = false;
    options.applyEffects();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(target.pixel(x, y), small.pixel(x % 5, y % 4)) << x << "," << y;
    EXPECT_FALSE(target.transparent) << "tiling keeps the target's flag";

    // Stretched, smoothed by the target's setting (the imager's smoothing lives there).
    options.tiled = false;
    target.smoothStretching = true;
    options.applyEffects();
    TfcBitmap expected;
    expected.resizeBlank(12, 9);
    stretchBilinear(small, expected);
    EXPECT_EQ(pixelBytes(target), pixelBytes(expected));
    target.smoothStretching = false;
    options.applyEffects();
    expected.resizeBlank(12, 9);
    stretchNearest(small, expected, Rect{0, 0, 12, 9});
    EXPECT_EQ(pixelBytes(target), pixelBytes(expected));
}

// A masked picture stretched onto the target must not keep the previous render under its key.
TEST_F(Chain, MaskedStretchStartsFromWhite)
{
    TfcBitmap keyed;
    setGray(keyed, 2, 2, {0, 100, 100, 0}); // top-left 0 is the key
    keyed.transparent = true;
    options.sourcePicture = &keyed;
    options.setInverted(true);
    const auto first = pixelBytes(target);
    options.applyEffects();
    EXPECT_EQ(pixelBytes(target), first) << "the second render equals the first";
    EXPECT_EQ(target.pixel(0, 0), (Pixel{0, 0, 0})) << "white under the key, inverted";
    EXPECT_EQ(target.pixel(11, 0), (Pixel{155, 155, 155}));
}

TEST_F(Chain, SystemColoursResolveThroughTheTable)
{
    options.setColor(0x80000000 | 15); // the button face
    const auto viaSystem = pixelBytes(target);
    options.setColor(ColourResolver::instance().rgb(0x8000000F));
    EXPECT_EQ(pixelBytes(target), viaSystem);
    EXPECT_NE(viaSystem, manual({[](TfcBitmap &t) { ApplyColor(t, 15, 0, 0); }})) << "not the raw number";
}

TEST_F(Chain, BatchesRenderOnceAndOnlyWhenAsked)
{
    {
        BatchUpdate outer(options);
        {
            BatchUpdate inner(options);
            options.setLightness(20);
            options.setContrast(30);
        }
        options.setInverted(true);
        EXPECT_EQ(changes, 0);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pixelBytes(target), manual({[](TfcBitmap &t) { Lightness(t, 20); }, [](TfcBitmap &t) { Invert(t); },
                                          [](TfcBitmap &t) { Contrast(t, 30); }}));
    {
        BatchUpdate batch(options);
        options.setLightness(20);
    }
    EXPECT_EQ(changes, 1) << "nothing changed: no render";
}

} // namespace
