// The three tool bars on the real window: every command sits on its bar with its hint and icon,
// and a click runs the same handler as its key.
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include "forms/form_fixture.h"

#include "forms/tool_bars.h"

namespace {

class ToolBarsForm : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->VideoWidth = 320;
        form->VideoHeight = 240;
        form->resize(900, 700);
        form->show();
    }
    // The bar that shows an action, directly or in one of its drop-downs.
    QToolBar *barOf(const QAction *action) const
    {
        for (QToolBar *bar : {form->ActionToolBar1, form->ActionToolBar3, form->ActionToolBarImage})
            for (QAction *shown : bar->actions()) {
                if (shown == action)
                    return bar;
                if (shown->menu() && shown->menu()->actions().contains(const_cast<QAction *>(action)))
                    return bar;
            }
        return nullptr;
    }
    void click(QAction *action)
    {
        QWidget *button = barOf(action)->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
};

TEST_F(ToolBarsForm, EveryCommandSitsOnItsBarWithItsHintAndIcon)
{
    const QToolBar *webcam = form->ActionToolBar1;
    const QToolBar *album = form->ActionToolBar3;
    const QToolBar *image = form->ActionToolBarImage;
    const struct {
        const char *action;
        const QToolBar *bar;
        const char *hint;
    } rows[] = {
        {"ActionCaptureImage", webcam, "Capture an Image. Save and FTP upload, if enabled. Ctrl+I"},
        {"ActionMovie", webcam, "Movie Save. Ctrl+M"},
        {"ActionLastSaved", webcam, "Last Saved. Ctrl+L"},
        {"ActionVideoWindowSize", webcam, "Video Window Size.  Ctrl+S"},
        {"ActionVideoOptions", webcam, "Video Options"},
        {"ActionFormatSetup", webcam, "Video Format Ctrl+T"},
        {"ActionSourceSetup", webcam, "Video Source Ctrl+V"},
        {"ActionVideoCompression", webcam, "Video Compression Ctrl+R"},
        {"ActionVideoOutput", webcam, "Video Output Ctrl+O"},
        {"ActionHTTPServer", webcam, "HTTP Server"},
        {"ActionRunBrowser", webcam, "Run Local Browser Ctrl+B"},
        {"ActionHTTPCopyClipboard", webcam, "Copy IP Address to Clipboard Ctrl+C"},
        {"ActionEffects", webcam, "Image Effects. Ctrl+E"},
        {"ActionMark", webcam, "Watermark. Ctrl+W"},
        {"ActionHome", album, "Go to home directory \"My Pictures\" Ctl+Alt+H"},
        {"ActionBack", album, "Back to previous directory Ctl+Alt+B"},
        {"ActionRefresh", album, "Refresh table contents Ctl+Alt+R"},
        {"ActionDelete", album, "Delete file or directory Del"},
        {"ActionViewAlbum", album, "Select view style"},
        {"ActionIcon", album, "Icon table style  Ctl+Alt+C"},
        {"ActionList", album, "List table style Ctl+Alt+L"},
        {"ActionReport", album, "Report table style Ctl+Alt+P"},
        {"ActionSmallIcon", album, "Small icon table style Ctl+Alt+S"},
        {"ActionFirstImage", image, "First Image. Home"},
        {"ActionPrevImage", image, "Prev Image. Left Arrow"},
        {"ActionNextImage", image, "Next Image. Right Arrow"},
        {"ActionLastImage", image, "Last Image. End"},
        {"ActionSlideImage", image, "Image Slide. Alt+S"},
        {"ActionIncImage", image, "Increase image size. NumPad +"},
        {"ActionDecImage", image, "Decrease  image size. NumPad -"},
        {"ActionRealImage", image, "Real image size. NumPad /"},
        {"ActionImageEffects", image, "Image Effects.  Alt+E"},
        {"ActionSaveImage", image, "Save image or movie frame.  Alt+I"},
        {"ActionCopyImage", image, "Copy image or movie frame to clipboard.  Alt+C"},
        {"ActionDeleteImage", image, "Delete image or movie.  Del"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        const QAction *a = module->action(QLatin1String(row.action));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(barOf(a), row.bar);
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(row.hint));
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_TRUE(a->shortcut().isEmpty()) << "the key map alone handles keys";
    }
    EXPECT_EQ(module->ActionEffects->text(), QStringLiteral("Image Effects"));
    EXPECT_EQ(module->ActionMark->text(), QStringLiteral("Watermark"));
    EXPECT_EQ(module->ActionViewAlbum->menu()->actions(),
              (QList<QAction *>{module->ActionIcon, module->ActionList, module->ActionReport, module->ActionSmallIcon}));
    EXPECT_EQ(barOf(module->ActionSorted), nullptr) << "sorting sits on no bar";
}

// Catches: a missing resource or picture plug-in, which would leave a bar of bare text.
TEST_F(ToolBarsForm, OwnIconsDrawWithoutATheme)
{
    vq::forms::themedIcon("no-such-icon-anywhere", "capture"); // registers the resources
    for (const char *name : {"capture", "movie", "watermark", "home", "view", "first", "zoom-real", "save"}) {
        const QIcon own(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
        const QImage drawn = own.pixmap(16, 16).toImage();
        ASSERT_FALSE(drawn.isNull()) << name;
        bool inked = false;
        for (int y = 0; y < 16 && !inked; ++y)
            for (int x = 0; x < 16 && !inked; ++x)
                inked = qAlpha(drawn.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << name;
    }
    EXPECT_FALSE(vq::forms::themedIcon("no-such-icon-anywhere", "capture").pixmap(16, 16).isNull());
}

TEST_F(ToolBarsForm, AutoCheckButtonsToggleThenRunTheirHandler)
{
    click(module->ActionMark);
    EXPECT_TRUE(module->ActionMark->isChecked());
    EXPECT_TRUE(item("Enable picture stamp").IsOptionOn());
    click(module->ActionEffects);
    EXPECT_TRUE(module->ActionEffects->isChecked());
    EXPECT_TRUE(item("Enable Image Effects").IsOptionOn());
    EXPECT_TRUE(item("Image Effects").Expanded());
    click(module->ActionMark);
    EXPECT_FALSE(item("Enable picture stamp").IsOptionOn());

    // A disabled drop-down or action does nothing.
    EXPECT_FALSE(module->ActionVideoOptions->isEnabled());
    EXPECT_FALSE(barOf(module->ActionVideoOptions)->widgetForAction(module->ActionVideoOptions)->isEnabled());
}

TEST_F(ToolBarsForm, ButtonsPopUpNoToolTip)
{
    QToolTip::hideText();
    QWidget *button = form->ActionToolBar1->widgetForAction(module->ActionCaptureImage);
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &help);
    EXPECT_FALSE(QToolTip::isVisible());
}

} // namespace
