#include "shell/window_place.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using vq::shell::StoredPlace;

const QRect kScreen(0, 0, 1920, 1080);
const QList<QRect> kAvailable{QRect(0, 0, 1920, 1040)};
constexpr int kCentredLeft = (1920 - 690) / 2;
constexpr int kCentredTop = (1080 - 499) / 2;

TEST(WindowPlace, StoredPartsWithinTheScreens)
{
    const struct {
        const char *name;
        StoredPlace stored;
        QRect expected;
    } cases[] = {
        {"nothing stored: centred at design size", {}, QRect(kCentredLeft, kCentredTop, 690, 499)},
        {"width alone keeps the centred left", {800, {}, {}, {}}, QRect(kCentredLeft, kCentredTop, 800, 499)},
        {"stored place", {{}, {}, 10, 20}, QRect(10, 20, 690, 499)},
        {"off every screen: centred", {{}, {}, 5000, 4000}, QRect(kCentredLeft, kCentredTop, 690, 499)},
        {"huge size: the available area", {99999999, 99999999, 0, 0}, QRect(0, 0, 1920, 1040)},
        {"largest numbers: no overflow, the whole available area", {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         QRect(0, 0, 1920, 1040)},
        {"too wide at a stored place: along the screen", {5000, {}, 300, 20}, QRect(0, 20, 1920, 499)},
        {"smallest numbers", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, QRect(kCentredLeft, kCentredTop, 1, 1)},
        {"partly on screen stays", {{}, {}, -300, -100}, QRect(-300, -100, 690, 499)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vq::shell::windowPlace(kScreen, QSize(690, 499), c.stored, kAvailable), c.expected) << c.name;
}

TEST(WindowPlace, SizeFitsTheLargestOfSeveralScreens)
{
    const QList<QRect> two{QRect(0, 0, 1280, 1000), QRect(1280, 0, 2560, 1400)};
    EXPECT_EQ(vq::shell::windowPlace(kScreen, QSize(690, 499), {3000, 3000, 1300, 0}, two),
              QRect(1280, 0, 2560, 1400));
}

TEST(PanelWidth, StaysWithinItsPage)
{
    EXPECT_EQ(vq::shell::panelWidthWithin(99999, 690, 9), 681);
    EXPECT_EQ(vq::shell::panelWidthWithin(230, 690, 9), 230);
    EXPECT_EQ(vq::shell::panelWidthWithin(0, 690, 9), 1);
    EXPECT_EQ(vq::shell::panelWidthWithin(INT_MIN, 690, 9), 1);
    EXPECT_EQ(vq::shell::panelWidthWithin(230, 5, 9), 1);
}

} // namespace
