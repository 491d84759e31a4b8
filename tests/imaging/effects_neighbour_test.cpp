// Neighbourhood effects: in-place visiting order, edge clamping, Sponge's draws, flips.
#include <deque>

#include "imaging/effects.h"
#include "imaging/effects_test.h"

namespace vq::imaging {
namespace {

using testing::fillGray;
using testing::Grid;
using testing::grayResult;
using testing::kPictureP;

// Catches a blur that reads the original picture instead of the pixels already rewritten
// (that would give 115, 102, 87, 75 in the first row).
TEST(BlurPass, ReadsRewrittenNeighboursInPlace)
{
    TfcBitmap store;
    fillGray(store, kPictureP);
    BlurPass(store, 1);
    EXPECT_EQ(grayResult(store), (Grid{{115, 128, 69, 84}, {90, 96, 128, 133}, {76, 113, 140, 155}}));
}

TEST(BlurPass, SinglePixelStays)
{
    TfcBitmap store;
    fillGray(store, Grid{{77}});
    BlurPass(store, 1);
    GaussianBlur(store, 5);
    EXPECT_EQ(grayResult(store), Grid{{77}});
}

TEST(GaussianBlur, RunsPassesFromNDownToOne)
{
    TfcBitmap expected, store;
    fillGray(expected, kPictureP);
    fillGray(store, kPictureP);
    for (int r = 3; r >= 1; --r)
        BlurPass(expected, r);
    GaussianBlur(store, 3);
    EXPECT_EQ(grayResult(store), grayResult(expected));
    GaussianBlur(store, 0);
    GaussianBlur(store, -4);
    EXPECT_EQ(grayResult(store), grayResult(expected));
}

// A huge count must neither hang nor differ from running every pass: once a pass whose radius
// reaches past every edge changes nothing, the rest of those passes change nothing either.
TEST(GaussianBlur, HugeCountEqualsEveryPassRun)
{
    TfcBitmap expected, store;
    testing::fillNoise(expected, 6, 5, 3);
    testing::fillNoise(store, 6, 5, 3);
    for (int r = 2000; r >= 1; --r)
        BlurPass(expected, r);
    GaussianBlur(store, 2000);
    EXPECT_EQ(testing::pixelBytes(store), testing::pixelBytes(expected));
    GaussianBlur(store, 2147483647);
    EXPECT_TRUE(testing::paddingIntact(store));
}

TEST(Sharpen, ReadsRewrittenNeighboursInPlace)
{
    TfcBitmap store;
    fillGray(store, kPictureP);
    Sharpen(store, 1);
    EXPECT_EQ(grayResult(store), (Grid{{0, 255, 0, 116}, {255, 0, 128, 0}, {0, 62, 213, 255}}));
}

TEST(Sharpen, FlatPictureStays)
{
    TfcBitmap store;
    fillGray(store, Grid(4, std::vector<int>(5, 93)));
    for (int r : {1, 2, 7, -3, 500})
        Sharpen(store, r);
    EXPECT_EQ(grayResult(store), Grid(4, std::vector<int>(5, 93)));
}

TEST(Emboss, UsesTheNeighbourBelowRightAsItWas)
{
    TfcBitmap store;
    fillGray(store, kPictureP);
    Emboss(store);
    EXPECT_EQ(grayResult(store),
              (Grid{{132, 167, 112, 142}, {212, 87, 147, 117}, {107, 127, 167, 197}}));
}

TEST(Emboss, NarrowPicturesClampTheNeighbour)
{
    TfcBitmap single, column, row;
    fillGray(single, Grid{{201}});
    Emboss(single);
    EXPECT_EQ(grayResult(single), Grid{{127}});
    fillGray(column, Grid{{10}, {200}, {30}, {90}});
    Emboss(column);
    EXPECT_EQ(grayResult(column), (Grid{{32}, {212}, {97}, {127}}));
    // One row: every pixel uses pixel (1, 0) as it was.
    fillGray(row, Grid{{10, 200, 30}});
    Emboss(row);
    EXPECT_EQ(grayResult(row), (Grid{{32, 127, 42}}));
}

// Answers in order and records every range asked for.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<std::uint32_t> answers) : answers_(std::move(answers)) {}
    std::uint32_t random(std::uint32_t m) override
    {
        asked.push_back(m);
        if (answers_.empty())
            return 0;
        const std::uint32_t v = answers_.front();
        answers_.pop_front();
        return v;
    }
    std::vector<std::uint32_t> asked;

private:
    std::deque<std::uint32_t> answers_;
};

// Catches a sponge that copies from a second buffer (that would give 30, 10, 30) or draws its
// three numbers in another order.
TEST(Sponge, CopiesFromThePictureAsAlreadyRewritten)
{
    TfcBitmap store;
    fillGray(store, Grid{{10, 20, 30}});
    ScriptedRandom random({2, 0, 0, 2, 3, 0, 0, 0, 0});
    Sponge(store, 3, random);
    EXPECT_EQ(grayResult(store), (Grid{{30, 30, 30}}));
    EXPECT_EQ(random.asked, (std::vector<std::uint32_t>{3, 4, 4, 3, 4, 4, 3, 0, 0}));
}

TEST(Sponge, OneOrLessIsIdentityAndStillConsumesThreeDrawsPerPixel)
{
    TfcBitmap store;
    testing::fillNoise(store, 7, 5, 11);
    const auto before = testing::pixelBytes(store);
    CounterRandom random(42);
    for (int n : {1, 0, -9})
        Sponge(store, n, random);
    EXPECT_EQ(testing::pixelBytes(store), before);
    EXPECT_EQ(random.position(), 3u * 3u * 7u * 5u);
    EXPECT_TRUE(testing::paddingIntact(store));
}

TEST(Sponge, OffsetsStayWithinTheRadius)
{
    // Values say their own column. A copy comes from at most k columns to the right (those are
    // not rewritten yet); to the left, copies of copies may chain further.
    Grid grid(1);
    for (int x = 0; x < 60; ++x)
        grid[0].push_back(x * 4);
    TfcBitmap store;
    fillGray(store, grid);
    CounterRandom random(7);
    Sponge(store, 3, random);
    const Grid out = grayResult(store);
    EXPECT_EQ(random.position(), 3u * 60u);
    for (int x = 0; x < 60; ++x)
        EXPECT_LE(out[0][x] / 4, x + 2) << "column " << x;
}

TEST(Sponge, CounterGeneratorIsReproducible)
{
    TfcBitmap a, b;
    testing::fillNoise(a, 16, 9, 1);
    testing::fillNoise(b, 16, 9, 1);
    CounterRandom ra(99), rb(99);
    Sponge(a, 10, ra);
    Sponge(b, 10, rb);
    EXPECT_EQ(testing::pixelBytes(a), testing::pixelBytes(b));
    EXPECT_EQ(ra.position(), 3u * 16u * 9u);
}

TEST(CounterRandom, StaysInRangeAndSpreads)
{
    CounterRandom random(5);
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const std::uint32_t v = random.random(4);
        ASSERT_LT(v, 4u);
        ++counts[v];
    }
    for (int c : counts)
        EXPECT_GT(c, 800);
    EXPECT_EQ(random.random(0), 0u);
    EXPECT_EQ(random.position(), 4001u);
}

TEST(Flip, MirrorsAndTwiceRestores)
{
    for (const bool horizontal : {true, false}) {
        for (const auto &[w, h] : {std::pair{4, 3}, {5, 5}, {1, 1}, {1, 6}, {7, 1}, {2, 2}}) {
            TfcBitmap store;
            testing::fillNoise(store, w, h, 17);
            const auto before = testing::pixelBytes(store);
            const Pixel corner = store.pixel(0, 0);
            Flip(store, horizontal);
            EXPECT_EQ(horizontal ? store.pixel(w - 1, 0) : store.pixel(0, h - 1), corner);
            Flip(store, horizontal);
            EXPECT_EQ(testing::pixelBytes(store), before) << w << " x " << h;
            EXPECT_TRUE(testing::paddingIntact(store));
        }
    }
}

TEST(Flip, HorizontalKeepsTheMiddleColumn)
{
    TfcBitmap store;
    fillGray(store, kPictureP);
    Flip(store, true);
    EXPECT_EQ(grayResult(store), (Grid{{90, 30, 200, 10}, {60, 120, 0, 250}, {220, 160, 80, 40}}));
    TfcBitmap odd;
    fillGray(odd, Grid{{1, 2, 3}});
    Flip(odd, true);
    EXPECT_EQ(grayResult(odd), (Grid{{3, 2, 1}}));
    Flip(odd, false);
    EXPECT_EQ(grayResult(odd), (Grid{{3, 2, 1}}));
}

} // namespace
} // namespace vq::imaging
