// The effect handlers through the real main window: the live effects reach the output picture of
// the next composition, the viewer's stay on the Image page, and both actions open their group.
#include <gtest/gtest.h>

#include <vector>

#include "form_fixture.h"

#include "capture/frame_path.h"
#include "imaging/effect_handlers.h"
#include "imaging/imager_widget.h"

namespace {

using vq::capture::FrameBitmap24;

FrameBitmap24 rampFrame(int w, int h)
{
    FrameBitmap24 f;
    f.width = w;
    f.height = h;
    f.stride = (w * 3 + 3) & ~3;
    f.pixels.resize(static_cast<std::size_t>(f.stride) * h);
    for (std::size_t i = 0; i < f.pixels.size(); ++i)
        f.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return f;
}

class EffectsForm : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        if (!qobject_cast<vq::imaging::ImagerWidget *>(form->ImageMain)) {
            auto *imager = new vq::imaging::ImagerWidget(form->fcPanel1);
            imager->applyPreset(*vq::imaging::findImagerPreset("ImageMain"));
            form->ImageMain = imager;
        }
        qobject_cast<vq::imaging::ImagerWidget *>(form->ImageMain)->setControlGeometry(QRect(0, 0, 200, 150));
        form->VideoWidth = 200;
        form->VideoHeight = 150;
        live("Video Window Size").setEditText(QStringLiteral("200 x 150"));
        form->FrameBitmapSource = [this]() -> const FrameBitmap24 * { return &frame; };
        form->Connected = true;
        // Captions would change with the clock between two compositions.
        for (const char *tag : {"Enable text/text stamp", "Enable text/time stamp", "Enable time/text stamp",
                                "Enable time/time stamp", "Enable picture stamp"})
            live(tag).SetOptionOn(false);
    }
    TwwInspectorItem &live(const char *tag) const { return item(tag); }
    TwwInspectorItem &viewer(const char *tag) const
    {
        TwwInspectorItem *i = form->InspectorImageEffects->FindItemByTagString(QString::fromLatin1(tag));
        EXPECT_NE(i, nullptr) << tag;
        return *i;
    }
    std::vector<std::uint8_t> composedBytes()
    {
        form->ComposePicture(false);
        const auto picture = form->OutputPicture.take();
        EXPECT_NE(picture, nullptr);
        if (!picture)
            return {};
        const vq::imaging::Picture24 &p = picture->picture();
        std::vector<std::uint8_t> out;
        for (int y = 0; y < p.height; ++y)
            out.insert(out.end(), p.row(y), p.row(y) + 3 * p.width);
        return out;
    }
    vq::imaging::ImagerModel &viewerModel() const { return form->fcImagerAlbumImage->model(); }

    FrameBitmap24 frame = rampFrame(160, 120);
};

// Catches: live effects that never reach what is uploaded, saved and served, or that stay on
// after the table's switch is turned off.
TEST_F(EffectsForm, InvertedLiveEffectInvertsTheOutputPictureUntilSwitchedOff)
{
    const std::vector<std::uint8_t> plain = composedBytes();
    ASSERT_FALSE(plain.empty());

    live("Image Effects Inverted").SetOptionOn(true);
    form->InspectorOptions->callItemChanged(QStringLiteral("Image Effects Inverted"));
    EXPECT_EQ(composedBytes(), plain) << "the table's switch is still off";

    module->ActionEffects->setChecked(true);
    module->ActionEffectsExecute(nullptr);
    std::vector<std::uint8_t> inverse = plain;
    for (std::uint8_t &b : inverse)
        b = static_cast<std::uint8_t>(255 - b);
    EXPECT_EQ(composedBytes(), inverse);

    live("Enable Image Effects").SetOptionOn(false);
    form->InspectorOptionsItems10Items16ItemChanged(QStringLiteral("0"));
    EXPECT_EQ(composedBytes(), plain);
    EXPECT_TRUE(live("Image Effects Inverted").IsOptionOn()) << "the item keeps its state";
    EXPECT_FALSE(module->ActionEffects->isChecked());
}

// Catches: the viewer's items changing the live picture (both tables use the same TagStrings).
TEST_F(EffectsForm, ViewerEffectsLeaveTheOutputPictureAlone)
{
    ASSERT_NE(form->fcImagerAlbumImage, nullptr);
    EXPECT_EQ(form->fcImagerAlbumImage->parentWidget(), form->fcPanelAlbumImage);
    const std::vector<std::uint8_t> plain = composedBytes();
    viewer("Image Effects Inverted").SetOptionOn(true);
    viewer("Enable Image Effects").SetOptionOn(true);
    form->InspectorImageEffectsItems0Items16ItemChanged(QStringLiteral("0"));
    EXPECT_TRUE(viewerModel().options().inverted());
    EXPECT_EQ(composedBytes(), plain);
    EXPECT_TRUE(module->ActionImageEffects->isChecked());
}

struct ActionCase {
    const char *name;
    bool liveTable;
};

class EffectsAction : public EffectsForm, public ::testing::WithParamInterface<ActionCase> {};

// Catches: an action that sets the switch but leaves the effects or the group as they were.
TEST_P(EffectsAction, SwitchesTheTableAndOpensItsGroup)
{
    const bool isLive = GetParam().liveTable;
    TwwDataInspector &table = isLive ? *form->InspectorOptions : *form->InspectorImageEffects;
    vq::forms::TagAction *action = isLive ? module->ActionEffects : module->ActionImageEffects;
    auto item = [&](const char *tag) -> TwwInspectorItem & { return isLive ? live(tag) : viewer(tag); };
    auto run = [&] { isLive ? module->ActionEffectsExecute(nullptr) : module->ActionImageEffectsExecute(nullptr); };
    for (TwwInspectorItem *i : table.allItems())
        i->setExpanded(true);
    item("Image Effects Gray Scale").SetOptionOn(true);

    action->setChecked(true);
    run();
    EXPECT_EQ(item("Enable Image Effects").EditText(), QStringLiteral("True"));
    EXPECT_TRUE(item("Image Effects").Expanded());
    EXPECT_FALSE(item("Image Effects Rotation").Expanded()) << "every other row collapses";
    if (isLive) {
        EXPECT_FALSE(live("FTP Upload").Expanded());
    } else {
        EXPECT_TRUE(viewerModel().options().grayScale());
    }
    EXPECT_TRUE(action->isChecked());

    action->setChecked(false);
    run();
    EXPECT_EQ(item("Enable Image Effects").EditText(), QStringLiteral("False"));
    EXPECT_FALSE(viewerModel().options().grayScale());
}

INSTANTIATE_TEST_SUITE_P(BothTables, EffectsAction,
                         ::testing::Values(ActionCase{"CtrlE", true}, ActionCase{"AltE", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
