// The window's frame as a new user first sees it: title, minimise button, hide and expand
// buttons, and hints that go to the status bar instead of popping up.
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "forms/form_fixture.h"


namespace {

class WindowFrame : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->resize(690, 499);
        form->show();
    }
    // The colours a widget paints when nothing hovers over it.
    static QImage drawn(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static int count(const QImage &image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    }
};

TEST_F(WindowFrame, TitleIsTheCaptionAlone)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Varnolt WebCam 1.0"));
}

// Catches: the old rule measured against the last page button (right edge 310), one pixel short
// of the group's right edge (311).
TEST_F(WindowFrame, MinimiseButtonShowsOnlyRightOfThePageButtons)
{
    const struct {
        int windowWidth;
        bool shown;
    } cases[] = {{690, true}, {387, true}, {386, false}, {385, false}, {300, false}};
    for (const auto &c : cases) {
        form->resize(c.windowWidth, 499);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->fcShapeBtnExit->x(), c.windowWidth - 75);
        EXPECT_EQ(form->fcShapeBtnExit->isVisible(), c.shown) << c.windowWidth;
    }
}

TEST_F(WindowFrame, HideButtonsDrawTheirImageWithoutTheMouse)
{
    const QRgb bar = vq::forms::windowsColour(0xF59676).rgb();
    const QRgb arrow = vq::forms::windowsColour(0xFCE9D0).rgb();
    for (vq::forms::TagButton *button : {form->fcImageBtnHide, form->fcImageBtnImageHide}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
        const QImage shown = drawn(button);
        EXPECT_GT(count(shown, bar), button->width() * button->height() / 2);
        EXPECT_GT(count(shown, arrow), 0);
        button->setDown(true);
        const QImage hidden = drawn(button);
        EXPECT_NE(hidden, shown) << "the pressed image differs";
        EXPECT_GT(count(hidden, arrow), 0);
        button->setDown(false);
    }
}

// Catches also: the Image page's button said "Expand Image Options" at start while it collapses.
TEST_F(WindowFrame, ExpandButtonsStartWithTheImageAndHintOfTheirTag)
{
    const struct {
        vq::forms::TagButton *button;
        void (TFormGhost::*click)(QObject *);
        const char *collapseHint;
        const char *expandHint;
    } cases[] = {
        {form->fcImageBtnExpand, &TFormGhost::fcImageBtnExpandClick, "Collapse Options F9", "Expand Options F9"},
        {form->fcImageBtnImageExpand, &TFormGhost::fcImageBtnImageExpandClick, "Collapse Image Options F9",
         "Expand Image Options F9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        EXPECT_EQ(c.button->Tag, 1);
        EXPECT_EQ(c.button->arrowType(), Qt::UpArrow) << "expanded: the collapse image";
        EXPECT_EQ(c.button->hint(), QLatin1String(c.collapseHint));
        (form.get()->*c.click)(nullptr);
        EXPECT_EQ(c.button->arrowType(), Qt::DownArrow);
        EXPECT_EQ(c.button->hint(), QLatin1String(c.expandHint));
        (form.get()->*c.click)(nullptr);
        EXPECT_EQ(c.button->arrowType(), Qt::UpArrow);
        EXPECT_EQ(c.button->hint(), QLatin1String(c.collapseHint));
    }
}

TEST_F(WindowFrame, ShapeButtonHintsGoToTheStatusBarOnly)
{
    for (vq::forms::TagButton *button : {form->fcButtonGroupTitlefcShapeBtnAlbum, form->fcShapeBtnExit,
                                         form->fcShapeBtnFtp, form->fcImageBtnHide, form->fcImageBtnExpand}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->hint().isEmpty());
        QToolTip::hideText();
        button->setToolTip(QStringLiteral("a tip"));
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        EXPECT_FALSE(QToolTip::isVisible());
        button->setToolTip(QString());
    }
    QStatusTipEvent tip(form->fcButtonGroupTitlefcShapeBtnAlbum->hint());
    QApplication::sendEvent(form->fcButtonGroupTitlefcShapeBtnAlbum, &tip);
    EXPECT_EQ(form->fcStatusBar1->panel0Text(), QStringLiteral("Album  Shift+A"));
}

} // namespace
