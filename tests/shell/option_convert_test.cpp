// Conversions of option texts: integers, times, colour names, picture sizes.
#include "shell/convert.h"

#include <gtest/gtest.h>

#include <climits>

using vq::shell::Convert;

namespace {

struct IntCase {
    const char *text;
    std::optional<int> value;
};

class ToInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ToInt, DecimalOnly)
{
    EXPECT_EQ(Convert::toInt(QString::fromLatin1(GetParam().text)), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToInt,
    ::testing::Values(IntCase{"0", 0}, IntCase{"90", 90}, IntCase{"-1", -1}, IntCase{"+7", 7},
                      IntCase{" 12\t", 12}, IntCase{"2147483647", INT_MAX}, IntCase{"-2147483648", INT_MIN},
                      IntCase{"2147483648", std::nullopt}, IntCase{"99999999999999", std::nullopt},
                      IntCase{"", std::nullopt}, IntCase{" ", std::nullopt}, IntCase{"-", std::nullopt},
                      IntCase{"1.5", std::nullopt}, IntCase{"0x10", std::nullopt}, IntCase{"12abc", std::nullopt},
                      IntCase{"1 2", std::nullopt}, IntCase{"--1", std::nullopt}));

struct TimeCase {
    const char *text;
    std::optional<QTime> time;
};

class ToTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ToTime, TwentyFourHourAndTwelveHourTexts)
{
    EXPECT_EQ(Convert::toTime(QString::fromLatin1(GetParam().text)), GetParam().time) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToTime,
    ::testing::Values(TimeCase{"9:00:00", QTime(9, 0)}, TimeCase{"17:00:00", QTime(17, 0)},
                      TimeCase{"09:05", QTime(9, 5)}, TimeCase{"23:59:59", QTime(23, 59, 59)},
                      TimeCase{"0:00:00", QTime(0, 0)}, TimeCase{"9:00:00 AM", QTime(9, 0)},
                      TimeCase{"12:30:00 AM", QTime(0, 30)}, TimeCase{"12:00:00 PM", QTime(12, 0)},
                      TimeCase{"5:15:00 pm", QTime(17, 15)}, TimeCase{"24:00:00", std::nullopt},
                      TimeCase{"13:00:00 PM", std::nullopt}, TimeCase{"9:60:00", std::nullopt},
                      TimeCase{"9:5:00", std::nullopt}, TimeCase{"9", std::nullopt}, TimeCase{"", std::nullopt},
                      TimeCase{"a:bc:de", std::nullopt}, TimeCase{"9:00:00:00", std::nullopt},
                      TimeCase{"-1:00:00", std::nullopt}));

TEST(FromTime, WritesTheStoredForm)
{
    EXPECT_EQ(Convert::fromTime(QTime(9, 0)), QLatin1String("9:00:00"));
    EXPECT_EQ(Convert::fromTime(QTime(17, 5, 30)), QLatin1String("17:05:30"));
    EXPECT_EQ(Convert::fromTime(QTime()), QString());
}

TEST(ColourNames, NamesAndValues)
{
    const std::pair<const char *, std::uint32_t> cases[] = {
        {"None", vq::shell::kColourNone}, {"Aqua", 0xFFFF00}, {"Red", 0x0000FF},   {"Blue", 0xFF0000},
        {"MoneyGreen", 0xC0DCC0},         {"SkyBlue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"MedGray", 0xA4A0A0},
        {"aqua", 0xFFFF00},               {"WHITE", 0xFFFFFF},   {"BtnShadow", vq::shell::kColourBtnShadow},
    };
    for (const auto &[name, value] : cases)
        EXPECT_EQ(Convert::colourFromName(QLatin1String(name)), value) << name;
    for (const char *bad : {"clAqua", "", "Aqua ", "Orange", "0xFF"})
        EXPECT_EQ(Convert::colourFromName(QLatin1String(bad)), std::nullopt) << bad;

    const QStringList names = Convert::colourNames();
    ASSERT_EQ(names.size(), 21);
    EXPECT_EQ(names.first(), QLatin1String("None"));
    for (const QString &name : names)
        EXPECT_EQ(Convert::colourName(*Convert::colourFromName(name)), name);
    EXPECT_EQ(Convert::colourName(0x123456), std::nullopt);
}

struct SizeCase {
    const char *text;
    std::optional<QSize> size;
};

class ToSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ToSize, WidthXHeight)
{
    EXPECT_EQ(Convert::toSize(QString::fromLatin1(GetParam().text)), GetParam().size) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ToSize,
                         ::testing::Values(SizeCase{"320 x 240", QSize(320, 240)}, SizeCase{"640x480", QSize(640, 480)},
                                           SizeCase{"160 x 120", QSize(160, 120)}, SizeCase{"320 x", std::nullopt},
                                           SizeCase{"x 240", std::nullopt}, SizeCase{"320 * 240", std::nullopt},
                                           SizeCase{"3a0 x 240", std::nullopt}, SizeCase{"320 x 240 x 1", std::nullopt},
                                           SizeCase{"", std::nullopt}));

} // namespace
