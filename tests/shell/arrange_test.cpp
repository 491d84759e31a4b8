#include "shell/arrange.h"

#include <gtest/gtest.h>

using namespace vq::shell;

namespace {
ArrangeInput webcam(int panelW, int panelH, int videoW, int videoH)
{
    ArrangeInput in;
    in.panelVideo = {panelW, panelH};
    in.videoWidth = videoW;
    in.videoHeight = videoH;
    return in;
}
} // namespace

TEST(Arrange, WebCamBlockIsCentredBelowTheToolbar)
{
    struct Case {
        const char *name;
        int panelW, panelH, videoW, videoH;
        int containLeft, containTop, containW, containH, panel1Left, groupLeft;
    };
    const Case cases[] = {
        // 451 x 389 panel, 320 x 240 picture: contain 323 x 293
        {"centred", 451, 389, 320, 240, 64, 60, 323, 293, 1, 0},
        // narrower than the block: pinned to the left edge, cut on the right
        {"narrow window", 200, 389, 320, 240, 0, 60, 323, 293, 1, 0},
        // too low: right under the toolbar
        {"low window", 451, 200, 320, 240, 64, 25, 323, 293, 1, 0},
        // picture narrower than the buttons: contain takes the group width, picture centred above
        {"small picture", 451, 389, 160, 120, 64, 120, 323, 173, 81, 0},
        // wide picture: the group is centred under it
        {"wide picture", 800, 600, 640, 480, 80, 46, 640, 533, 0, 159},
    };
    for (const Case &c : cases) {
        const ArrangeResult r = arrange(webcam(c.panelW, c.panelH, c.videoW, c.videoH));
        EXPECT_EQ(r.panelContain.left, c.containLeft) << c.name;
        EXPECT_EQ(r.panelContain.top, c.containTop) << c.name;
        EXPECT_EQ(r.panelContain.width, c.containW) << c.name;
        EXPECT_EQ(r.panelContain.height, c.containH) << c.name;
        EXPECT_EQ(r.panel1.left, c.panel1Left) << c.name;
        EXPECT_EQ(r.panel1.width, c.videoW) << c.name;
        EXPECT_EQ(r.groupBoxButtons.left, c.groupLeft) << c.name;
        EXPECT_EQ(r.groupBoxButtons.top, c.containH - 43) << c.name;
    }
}

// Catches: halves taken of a difference instead of each term, or >> 1 flooring negatives.
TEST(Arrange, HalvesTruncateEachTermTowardZero)
{
    EXPECT_EQ(half(-5), -2);
    // odd sizes: half(451) - half(293) + half(25) = 225 - 146 + 12 = 91
    const ArrangeResult r = arrange(webcam(451, 451, 320, 240));
    EXPECT_EQ(r.panelContain.top, 225 - 146 + 12);
    EXPECT_EQ(r.panelContain.left, 225 - 161);
}

TEST(Arrange, AlbumVideoBlockMayGoAboveTheTopAndPlayerWidthIsMended)
{
    ArrangeInput in;
    in.albumLeft = {280, 100}; // lower than the tree: the block is not clamped
    in.statisticsImage = {80, 60};
    in.statisticsAvi = {90, 50};
    in.trackBarAlbumHeight = 25;
    in.mediaPlayerAlbum = {-4, 20};
    in.albumDisplayTop = 30;
    const ArrangeResult r = arrange(in);
    // half(100 + 163 - 120 - 25 - 20) - half(30) = 49 - 15
    EXPECT_EQ(r.aviPreview.top, 34);
    in.albumLeft = {280, -200};
    EXPECT_LT(arrange(in).aviPreview.top, 0);
    EXPECT_EQ(r.mediaPlayerAlbum.width, 141);
    EXPECT_EQ(r.mediaPlayerAlbum.left, 140 - 70);
    EXPECT_EQ(r.albumStop.top, 30);
    EXPECT_EQ(r.statisticsAvi.top, 15 + 34 + 60 - 25);
    EXPECT_EQ(r.trackBarAlbum.top, 34 + 120);
    EXPECT_EQ(r.mediaPlayerAlbum.top, 34 + 120 + 25);
    // preview: half(280) + half(80) - half(120) + 5, centred in the free area under the tree
    EXPECT_EQ(r.albumPreview.left, 140 + 40 - 60 + 5);
    EXPECT_EQ(r.albumPreview.top, (100 + 163 - 120) / 2);
    EXPECT_EQ(r.statisticsImage.left, 140 - 40 - 60 - 10);
}

TEST(Arrange, ImagePageSidesAndClamps)
{
    ArrangeInput in;
    in.albumImagePanel = {600, 400};
    in.statisticsImageImage = {100, 80};
    in.statisticsAviImage = {100, 80};
    in.trackBarImageHeight = 25;
    ArrangeResult r = arrange(in);
    EXPECT_EQ(r.albumImage.top, 80);
    EXPECT_EQ(r.statisticsImageImage.top, 80 + 240 - 80);
    EXPECT_EQ(r.statisticsImageImage.left, 300 - 50 - 160 - 10);
    EXPECT_EQ(r.albumImage.left, 300 + 50 - 160 + 5);
    EXPECT_EQ(r.mediaPlayerImage.width, 141);

    in.albumImagePanel = {300, 100}; // t < 0: statistics at the left edge, clamped tops
    r = arrange(in);
    EXPECT_EQ(r.albumImage.top, 0);
    EXPECT_EQ(r.statisticsImageImage.left, 0);
    EXPECT_EQ(r.albumImage.left, 105);
    EXPECT_EQ(r.aviImage.top, 0);
    EXPECT_EQ(r.trackBarImage.left, r.aviImage.left - 5);
}
