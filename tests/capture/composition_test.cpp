// The live picture composition: the blend arithmetic, the watermark's placement and clipping,
// the source picture, the captions in place and the hand-over rules of the output picture.
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "capture/caption_options.h"
#include "capture/composition.h"
#include "capture/composition_imager.h"
#include "composition_test_app.h"

namespace vq::capture {
namespace {

using imaging::Pixel;
using imaging::PixelStore;

// ---- blend ---------------------------------------------------------------------------------------

struct BlendCase {
    const char *name;
    bool alphaPlane;
    bool transparencyOn;
    int weight; ///< transparency percent, or the alpha byte
    int over;
    int under;
    int expected;
};

class Blend : public ::testing::TestWithParam<BlendCase> {};

// Catches: weights kept in double or computed in float, and rounding instead of truncation.
TEST_P(Blend, GivesTheProgramsOwnByte)
{
    const BlendCase &c = GetParam();
    const float q = c.alphaPlane ? alphaWeight(static_cast<std::uint8_t>(c.weight))
                                 : transparencyWeight(c.transparencyOn, c.weight);
    EXPECT_EQ(blendByte(static_cast<std::uint8_t>(c.over), static_cast<std::uint8_t>(c.under), q), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Blend,
    ::testing::Values(BlendCase{"TransparencyOff", false, false, 30, 100, 200, 100},
                      BlendCase{"TransparencyOffIgnoresValue", false, false, 0, 7, 250, 7},
                      BlendCase{"Transparency50", false, true, 50, 255, 0, 127},
                      BlendCase{"Transparency30", false, true, 30, 100, 200, 169},
                      BlendCase{"Transparency70", false, true, 70, 200, 100, 169},
                      BlendCase{"Transparency0", false, true, 0, 255, 13, 13},
                      BlendCase{"Transparency100", false, true, 100, 42, 200, 42},
                      BlendCase{"TransparencyOver100", false, true, 250, 42, 200, 42},
                      BlendCase{"Alpha255", true, false, 255, 42, 200, 42},
                      BlendCase{"Alpha0", true, false, 0, 42, 200, 200},
                      BlendCase{"Alpha1", true, false, 1, 0, 255, 253},
                      BlendCase{"Alpha128", true, false, 128, 255, 0, 128}),
    [](const auto &info) { return std::string(info.param.name); });

// Catches: a faster blend that truncates one lower than extended precision for some weight.
TEST(BlendWeight, EveryWeightAndBytePairAsInExtendedPrecision)
{
    std::vector<float> weights;
    for (int t = 0; t <= 100; ++t)
        weights.push_back(transparencyWeight(true, t));
    for (int a = 0; a < 256; ++a)
        weights.push_back(alphaWeight(static_cast<std::uint8_t>(a)));
    int mismatches = 0;
    for (const float q : weights) {
        const long double w = q;
        for (int over = 0; over < 256; ++over)
            for (int under = 0; under < 256; ++under) {
                const auto exact = static_cast<int>(over * w + (1.0L - w) * under);
                mismatches += blendByte(static_cast<std::uint8_t>(over), static_cast<std::uint8_t>(under), q) != exact;
            }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(BlendWeight, SinglePrecisionWeights)
{
    EXPECT_EQ(transparencyWeight(true, 30), 0.300000011920929f);
    EXPECT_EQ(transparencyWeight(false, 30), 1.0f);
    EXPECT_EQ(alphaWeight(255), 1.0f);
    EXPECT_EQ(alphaWeight(0), 0.0f);
}

// ---- watermark placement ---------------------------------------------------------------------------

constexpr Pixel kGround{10, 20, 30};

WatermarkImage patternWatermark(int w, int h, bool withAlpha = false, std::uint8_t alpha = 255)
{
    WatermarkImage wm;
    wm.width = w;
    wm.height = h;
    wm.hasAlpha = withAlpha;
    wm.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            std::uint8_t *p = wm.pixels.data() + (static_cast<std::size_t>(w) * r + c) * 3;
            p[0] = static_cast<std::uint8_t>(100 + c);
            p[1] = static_cast<std::uint8_t>(150 + r);
            p[2] = 250;
        }
    if (withAlpha)
        wm.alpha.assign(static_cast<std::size_t>(w) * h, alpha);
    return wm;
}

// The watermark pixel shown at top-down (x, y) for a corner at (left, top), if any.
std::optional<Pixel> expectedAt(const WatermarkImage &wm, int x, int y, int left, int top)
{
    const int c = x - left;
    const int fromTop = y - top;
    if (c < 0 || c >= wm.width || fromTop < 0 || fromTop >= wm.height)
        return std::nullopt;
    const int r = wm.height - 1 - fromTop; // planes are bottom-up
    const std::uint8_t *p = wm.pixels.data() + (static_cast<std::size_t>(wm.width) * r + c) * 3;
    return Pixel{p[0], p[1], p[2]};
}

struct PlacementCase {
    const char *name;
    double horizontal;
    double vertical;
    int visiblePixels;
};

class StampPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Catches: rows counted from the wrong end, wrapped columns and writes past any edge.
TEST_P(StampPlacementTest, LandsAtItsCornerAndIsClipped)
{
    const PlacementCase &c = GetParam();
    PixelStore picture;
    picture.resizeBlank(17, 12); // an odd width: rows carry a padding byte
    picture.fill(kGround);
    const WatermarkImage wm = patternWatermark(8, 4);
    stampWatermark(picture, wm, {c.horizontal, c.vertical}, 1.0f);
    const int left = placementFromValue(c.horizontal);
    const int top = placementFromValue(c.vertical);
    int visible = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const std::optional<Pixel> want = expectedAt(wm, x, y, left, top);
            visible += want.has_value();
            EXPECT_EQ(picture.pixel(x, y), want.value_or(kGround)) << x << "," << y;
        }
    EXPECT_EQ(visible, c.visiblePixels);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, StampPlacementTest,
    ::testing::Values(PlacementCase{"TopLeft", 0, 0, 32}, PlacementCase{"Inside", 3, 5, 32},
                      PlacementCase{"LeftColumnsDropped", -2, 1, 24}, PlacementCase{"AllColumnsDropped", -10, 1, 0},
                      PlacementCase{"PastRightEdge", 13, 2, 16}, PlacementCase{"PastBottomEdge", 4, 10, 16},
                      PlacementCase{"PastTopEdge", 4, -3, 8}, PlacementCase{"BottomRightCorner", 16, 11, 1},
                      PlacementCase{"FarLeft", -1e6, 0, 0}, PlacementCase{"FarDown", 0, 1e6, 0},
                      PlacementCase{"BeyondAnyBound", 1e12, -1e12, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Stamp, AlphaPlaneReplacesTheUniformWeight)
{
    PixelStore picture;
    picture.resizeBlank(8, 4);
    picture.fill(Pixel{0, 0, 0});
    WatermarkImage wm = patternWatermark(4, 2, true, 128);
    wm.alpha[0] = 0; // bottom-left pixel: left alone
    stampWatermark(picture, wm, {0, 0}, 1.0f);
    // Top-left lies on watermark row 1 (from the bottom): weight 128/255 of (100, 151, 250).
    EXPECT_EQ(picture.pixel(0, 0), (Pixel{50, 75, 125}));
    EXPECT_EQ(picture.pixel(0, 1), (Pixel{0, 0, 0}));
    EXPECT_EQ(picture.pixel(1, 1), (Pixel{50, 75, 125}));
}

TEST(Stamp, ShortPlanesAreNotRead)
{
    PixelStore picture;
    picture.resizeBlank(8, 4);
    picture.fill(kGround);
    WatermarkImage wm = patternWatermark(4, 2, true);
    wm.alpha.resize(3);
    stampWatermark(picture, wm, {0, 0}, 1.0f);
    wm = patternWatermark(4, 2);
    wm.pixels.resize(10);
    stampWatermark(picture, wm, {0, 0}, 1.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(picture.pixel(x, y), kGround);
}

// ---- composition ---------------------------------------------------------------------------------------

FrameBitmap24 solidFrame(int w, int h, std::uint8_t value, std::uint8_t topRowValue)
{
    FrameBitmap24 f;
    f.width = w;
    f.height = h;
    f.stride = (w * 3 + 3) & ~3;
    f.pixels.assign(static_cast<std::size_t>(f.stride) * h, 0);
    for (int row = 0; row < h; ++row) // bottom-up: the last stored row is the top
        std::memset(f.pixels.data() + static_cast<std::size_t>(row) * f.stride, row == h - 1 ? topRowValue : value,
                    static_cast<std::size_t>(w) * 3);
    return f;
}

// Counts renders and can fail like a broken effect chain.
class RecordingImager final : public LiveImager {
public:
    void render(const PixelStore &composed) override
    {
        ++renders;
        if (failing)
            throw std::runtime_error("effect chain failed");
        inner.render(composed);
    }
    const PixelStore &workBitmap() const override { return inner.workBitmap(); }
    StretchingImager inner;
    int renders = 0;
    bool failing = false;
};

CompositionSettings quietSettings()
{
    CompositionSettings s;
    s.textCaption.ownTextOn = false;
    s.timeCaption.timeOn = false;
    return s;
}

class Composition : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureGuiApplication();
        imager.inner.setSize(64, 48);
        frame = solidFrame(32, 24, 90, 200);
        sources.frame = &frame;
        idle = imaging::Picture24::blank(640, 480);
        sources.idle = &idle;
        sources.panelWidth = 64;
        sources.panelHeight = 48;
        flags.connected = true;
    }
    HandOver compose(const CompositionSettings &s = quietSettings())
    {
        return composer.compose(s, flags, sources, now, locale, imager, output);
    }

    LiveComposer composer;
    RecordingImager imager;
    imaging::OutputPictureStore output;
    FrameBitmap24 frame;
    imaging::Picture24 idle;
    CompositionSources sources;
    CompositionFlags flags;
    NaiveDateTime now{2024, 12, 13, 14, 5, 9, 7};
    LocaleSettings locale = LocaleSettings::enUs();
};

TEST_F(Composition, FrameIsCopiedTopRowFirst)
{
    PixelStore work;
    ASSERT_TRUE(composer.composeInto(work, quietSettings(), flags, sources, now, locale));
    ASSERT_EQ(work.width(), 32);
    ASSERT_EQ(work.height(), 24);
    EXPECT_EQ(work.pixel(5, 0), (Pixel{200, 200, 200}));
    EXPECT_EQ(work.pixel(5, 23), (Pixel{90, 90, 90}));
}

TEST_F(Composition, IdlePictureIsStretchedToThePanel)
{
    flags.connected = false;
    idle = makeIdlePicture();
    ASSERT_EQ(idle.width, kIdleWidth);
    for (const auto &[w, h] : {std::pair{320, 240}, std::pair{176, 144}, std::pair{640, 480}}) {
        sources.panelWidth = w;
        sources.panelHeight = h;
        PixelStore work;
        ASSERT_TRUE(composer.composeInto(work, quietSettings(), flags, sources, now, locale));
        EXPECT_EQ(std::make_pair(work.width(), work.height()), std::make_pair(w, h));
    }
    PixelStore full;
    ASSERT_TRUE(composer.composeInto(full, quietSettings(), flags, sources, now, locale));
    EXPECT_EQ(std::memcmp(full.row(100), idle.row(100), 640 * 3), 0) << "same size: an exact copy";
}

TEST_F(Composition, WatermarkStampedOnlyWhenEnabledReadyAndNotEmpty)
{
    const WatermarkImage wm = patternWatermark(4, 2);
    sources.watermark = &wm;
    struct Case {
        bool enabled, loading;
        bool stamped;
    };
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        CompositionSettings s = quietSettings();
        s.watermark.enabled = c.enabled;
        sources.watermarkLoading = c.loading;
        PixelStore work;
        ASSERT_TRUE(composer.composeInto(work, s, flags, sources, now, locale));
        EXPECT_EQ(work.pixel(0, 0) == (Pixel{100, 151, 250}), c.stamped) << c.enabled << c.loading;
    }
    const WatermarkImage none;
    sources.watermark = &none;
    CompositionSettings s = quietSettings();
    s.watermark.enabled = true;
    PixelStore work;
    ASSERT_TRUE(composer.composeInto(work, s, flags, sources, now, locale));
    EXPECT_EQ(work.pixel(0, 0), (Pixel{200, 200, 200}));
}

TEST_F(Composition, CaptionsDrawnOnlyWhileEnabled)
{
    PixelStore plain, captioned;
    ASSERT_TRUE(composer.composeInto(plain, quietSettings(), flags, sources, now, locale));
    CompositionSettings s = quietSettings();
    s.timeCaption.timeOn = true;
    s.timeCaption.pattern = QStringLiteral("HH:mm");
    s.timeCaption.style = {QStringLiteral("Verdana"), 8, 0x0000FF, imaging::kNoColour, 1, 1};
    ASSERT_TRUE(composer.composeInto(captioned, s, flags, sources, now, locale));
    int red = 0, changed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            changed += plain.pixel(x, y) != captioned.pixel(x, y);
            red += captioned.pixel(x, y) == (Pixel{0, 0, 255});
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(red, changed) << "only the caption's own colour appears";
}

TEST_F(Composition, PublishesTheImagersPictureAtThePanelSize)
{
    ASSERT_EQ(output.take(), nullptr);
    EXPECT_EQ(compose(), HandOver::Published);
    const auto picture = output.take();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().width, 64);
    EXPECT_EQ(picture->picture().height, 48);
    EXPECT_EQ(picture->picture().row(0)[0], 200);
    EXPECT_EQ(picture->picture().row(47)[0], 90);
}

struct HandOverCase {
    const char *name;
    bool connected, frozen, ftp, local;
    HandOver result;
    bool rendered;
    bool published;
};

class HandOverRules : public Composition, public ::testing::WithParamInterface<HandOverCase> {};

// Catches: a reader's picture replaced under it, and the frozen live view changed.
TEST_P(HandOverRules, FollowTheFlags)
{
    const HandOverCase &c = GetParam();
    flags.connected = c.connected;
    ASSERT_EQ(compose(), HandOver::Published);
    const auto before = output.take();
    const int rendersBefore = imager.renders;
    frame = solidFrame(32, 24, 40, 40);
    flags.mainImageFrozen = c.frozen;
    flags.ftpUsesPicture = c.ftp;
    flags.localUsesPicture = c.local;
    EXPECT_EQ(compose(), c.result);
    EXPECT_EQ(imager.renders > rendersBefore, c.rendered);
    EXPECT_EQ(output.take() != before, c.published);
    EXPECT_EQ(output.take()->generation() == before->generation(), !c.published);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, HandOverRules,
    ::testing::Values(HandOverCase{"Free", true, false, false, false, HandOver::Published, true, true},
                      HandOverCase{"FtpReads", true, false, true, false, HandOver::ReaderHeld, true, false},
                      HandOverCase{"LocalReads", true, false, false, true, HandOver::ReaderHeld, true, false},
                      HandOverCase{"Frozen", true, true, false, false, HandOver::Frozen, false, false},
                      HandOverCase{"FrozenAndRead", true, true, true, true, HandOver::Frozen, false, false},
                      HandOverCase{"IdleFree", false, false, false, false, HandOver::Published, true, true},
                      HandOverCase{"IdleFrozen", false, true, false, false, HandOver::Frozen, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Composition, HeldSnapshotStaysWhileTheLiveViewMovesOn)
{
    ASSERT_EQ(compose(), HandOver::Published);
    flags.ftpUsesPicture = true;
    const auto held = output.take();
    for (std::uint8_t v : {10, 20, 30}) {
        frame = solidFrame(32, 24, v, v);
        EXPECT_EQ(compose(), HandOver::ReaderHeld);
        EXPECT_EQ(output.take(), held);
        EXPECT_EQ(imager.workBitmap().pixel(0, 0), (Pixel{v, v, v})) << "the live view shows each picture";
    }
    EXPECT_EQ(held->picture().row(0)[0], 200) << "a taken picture never changes";
    flags.ftpUsesPicture = false;
    EXPECT_EQ(compose(), HandOver::Published);
    EXPECT_EQ(output.take()->picture().row(0)[0], 30);
}

TEST_F(Composition, NothingBeforeTheFirstFrame)
{
    const FrameBitmap24 empty;
    sources.frame = &empty;
    EXPECT_EQ(compose(), HandOver::NoPicture);
    EXPECT_EQ(imager.renders, 0);
    EXPECT_EQ(output.take(), nullptr);
}

TEST_F(Composition, FailingImagerLeavesTheOutputPicture)
{
    ASSERT_EQ(compose(), HandOver::Published);
    const auto before = output.take();
    imager.failing = true;
    EXPECT_THROW(compose(), std::runtime_error);
    EXPECT_EQ(output.take(), before);
}

TEST_F(Composition, InconsistentFrameIsAnErrorNotARead)
{
    frame.pixels.resize(frame.pixels.size() / 2);
    EXPECT_THROW(compose(), imaging::InvalidImage);
    EXPECT_EQ(output.take(), nullptr);
}

// Catches: the output picture taken from the composed picture instead of the imager's result.
TEST_F(Composition, LiveImagerModelGivesTheOutputPicture)
{
    imaging::ImagerModel model;
    imaging::applyPreset(model, *imaging::findImagerPreset("ImageMain"));
    model.moveResize(0, 0, 80, 60);
    model.options().setInverted(true);
    ImagerModelLive live(model);
    EXPECT_EQ(composer.compose(quietSettings(), flags, sources, now, locale, live, output), HandOver::Published);
    const auto picture = output.take();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().width, 80);
    EXPECT_EQ(picture->picture().height, 60);
    EXPECT_EQ(picture->picture().row(59)[0], 255 - 90) << "the live effects ran";
}

struct AllowedCase {
    bool busy, minimized, force, motion;
    bool allowed;
};

TEST(CompositionGate, BusyAndMinimisedRules)
{
    const AllowedCase cases[] = {
        {false, false, false, false, true}, {true, false, true, true, false},  {false, true, false, false, false},
        {false, true, true, false, true},   {false, true, false, true, true},  {true, true, true, false, false},
    };
    for (const AllowedCase &c : cases)
        EXPECT_EQ(compositionAllowed(c.busy, c.minimized, c.force, c.motion), c.allowed)
            << c.busy << c.minimized << c.force << c.motion;
    EXPECT_TRUE(motionSensingActive(true, true));
    EXPECT_FALSE(motionSensingActive(true, false));
    EXPECT_FALSE(motionSensingActive(false, true));
}

// Catches: a reader that sees a picture half replaced by the next one.
TEST(OutputPictureThreads, ReadersNeverSeeATornPicture)
{
    LiveComposer composer;
    StretchingImager imager;
    imaging::OutputPictureStore output;
    CompositionFlags flags;
    flags.connected = true;
    const LocaleSettings locale = LocaleSettings::enUs();
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, seen{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&] {
            while (!done.load()) {
                const auto p = output.take();
                if (!p)
                    continue;
                const imaging::Picture24 &pic = p->picture();
                const std::uint8_t first = pic.row(0)[0];
                for (int y = 0; y < pic.height; ++y)
                    for (int x = 0; x < pic.width * 3; ++x)
                        if (pic.row(y)[x] != first) {
                            ++torn;
                            y = pic.height;
                            break;
                        }
                ++seen;
            }
        });
    // At least 500 frames, and on until the readers have looked often enough (bounded).
    for (int n = 1; n <= 500 || (seen.load() < 200 && n <= 200000); ++n) {
        const FrameBitmap24 f = solidFrame(40, 30, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n));
        CompositionSources sources;
        sources.frame = &f;
        composer.compose(quietSettings(), flags, sources, {}, locale, imager, output);
    }
    done = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(seen.load(), 0);
}

} // namespace
} // namespace vq::capture
