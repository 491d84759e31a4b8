// The option table on screen (offscreen platform): editors, user commits, check boxes, hidden
// and expanded rows, the row under a point, redraw and the cell lines.
#include "forms/option_rows.h"
#include "shell/option_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>

#include <cmath>
#include <functional>

using vq::shell::OptionTreeModel;
using vq::shell::OptionTreeView;

namespace {

class OptionView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (TwwDataInspector *table : {options.get(), viewer.get()})
            table->setOnItemChanged([this](TwwDataInspector &, TwwInspectorItem &item, const QString &text) {
                events << item.TagString() + u'=' + text;
            });
        for (OptionTreeView *view : {&optionsView, &viewerView}) {
            view->resize(400, 700);
            view->show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&optionsView));
    }

    OptionTreeView &viewOf(const TwwDataInspector &table)
    {
        return &table == options.get() ? optionsView : viewerView;
    }

    // Shows the row: every ancestor expanded and visible.
    TwwInspectorItem *reveal(TwwDataInspector &table, const char *tag)
    {
        TwwInspectorItem *item = table.FindItemByTagString(QLatin1String(tag));
        EXPECT_NE(item, nullptr) << tag;
        if (!item)
            return nullptr;
        for (TwwInspectorItem *p = item->parent(); p; p = p->parent()) {
            p->setVisible(true);
            p->setExpanded(true);
        }
        viewOf(table).scrollTo(viewOf(table).indexOf(*item));
        return item;
    }

    QRect valueRect(const TwwInspectorItem &item)
    {
        OptionTreeView &view = viewOf(item.table());
        return view.visualRect(view.indexOf(item, OptionTreeModel::ValueColumn));
    }

    std::unique_ptr<TwwDataInspector> options = vq::forms::makeInspectorOptions();
    std::unique_ptr<TwwDataInspector> viewer = vq::forms::makeInspectorImageEffects();
    OptionTreeView optionsView{*options, vq::shell::kInspectorOptionsLook};
    OptionTreeView viewerView{*viewer, vq::shell::kInspectorImageEffectsLook};
    QStringList events;
};

struct CommitCase {
    const char *name;
    bool viewerTable;
    const char *tag;
    std::function<void(QWidget *)> userEdit;
    const char *expected;
};

class EditorCommits : public OptionView, public ::testing::WithParamInterface<CommitCase> {};

// Catches: an editor that commits nothing, commits twice, or commits a text other than the one
// the user chose.
TEST_P(EditorCommits, OneItemChangedWithTheNewText)
{
    const CommitCase &c = GetParam();
    TwwDataInspector &table = c.viewerTable ? *viewer : *options;
    TwwInspectorItem *item = reveal(table, c.tag);
    ASSERT_NE(item, nullptr);
    QWidget *editor = viewOf(table).openEditor(*item);
    ASSERT_NE(editor, nullptr) << c.tag;
    c.userEdit(editor);
    viewOf(table).closeCurrentEditor(true);
    EXPECT_EQ(events, QStringList{QString::fromLatin1(c.tag) + u'=' + QString::fromUtf8(c.expected)});
    EXPECT_EQ(item->EditText(), QString::fromUtf8(c.expected));
}

template <typename T> T *as(QWidget *w)
{
    T *t = qobject_cast<T *>(w);
    EXPECT_NE(t, nullptr);
    return t;
}

void pickText(QWidget *w, const char *text)
{
    QComboBox *combo = as<QComboBox>(w);
    const int i = combo->findText(QString::fromUtf8(text));
    ASSERT_GE(i, 0) << text;
    combo->setCurrentIndex(i);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorCommits,
    ::testing::Values(
        CommitCase{"Spin", false, "Preview Rate", [](QWidget *w) { as<QSpinBox>(w)->setValue(25); }, "25"},
        CommitCase{"PickList", false, "FTPCapturePeriod", [](QWidget *w) { pickText(w, "minutes"); }, "minutes"},
        CommitCase{"Combo", false, "Charset", [](QWidget *w) { pickText(w, "Greek"); }, "Greek"},
        CommitCase{"TypedCombo", false, "Text Format",
                   [](QWidget *w) { as<QComboBox>(w)->setEditText(QStringLiteral("HH:mm")); }, "HH:mm"},
        CommitCase{"Colour", false, "Color Text Stamp", [](QWidget *w) { pickText(w, "Red"); }, "Red"},
        CommitCase{"Time", false, "FTP Schedule From",
                   [](QWidget *w) { as<QTimeEdit>(w)->setTime(QTime(8, 30, 5)); }, "8:30:05"},
        CommitCase{"Password", false, "FTPPassword",
                   [](QWidget *w) { QTest::keyClicks(as<QLineEdit>(w), QStringLiteral("s3cret")); }, "s3cret"},
        CommitCase{"Text", false, "FTPServer",
                   [](QWidget *w) { QTest::keyClicks(as<QLineEdit>(w), QStringLiteral("ftp.lan")); }, "ftp.lan"},
        CommitCase{"TypedChooser", true, "Alpha Blend Bitmap",
                   [](QWidget *w) { QTest::keyClicks(w->findChild<QLineEdit *>(), QStringLiteral("/p.bmp")); },
                   "/p.bmp"},
        CommitCase{"ViewerSpin", true, "Sponge Value", [](QWidget *w) { as<QSpinBox>(w)->setValue(7); }, "7"}),
    [](const ::testing::TestParamInfo<CommitCase> &info) { return std::string(info.param.name); });

TEST_F(OptionView, FontPickCommitsTheFamily)
{
    TwwInspectorItem *item = reveal(*options, "Font Text Stamp");
    auto *fonts = qobject_cast<QFontComboBox *>(optionsView.openEditor(*item));
    ASSERT_NE(fonts, nullptr);
    if (fonts->count() < 2)
        GTEST_SKIP() << "fewer than two fonts installed";
    const int other = fonts->currentIndex() == 0 ? 1 : 0;
    fonts->setCurrentIndex(other);
    optionsView.closeCurrentEditor(true);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(item->EditText(), fonts->currentFont().family());
    EXPECT_EQ(item->fontFamily(), item->EditText());
}

// Catches: the font combo's own line edit, dropped when the combo is made list-only, was
// deleted later while it held the focus; the focus left the editor and the row closed again
// before the user could pick a font.
TEST_F(OptionView, AFontEditorKeepsTheFocusItWasOpenedWith)
{
    optionsView.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&optionsView));
    TwwInspectorItem *item = reveal(*options, "Font Text Stamp");
    QCoreApplication::processEvents();
    QTest::mouseClick(optionsView.viewport(), Qt::LeftButton, {}, valueRect(*item).center());
    auto *fonts = qobject_cast<QFontComboBox *>(optionsView.currentEditor());
    ASSERT_NE(fonts, nullptr);
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(optionsView.currentEditor(), fonts);
    EXPECT_TRUE(fonts->hasFocus());
    EXPECT_TRUE(events.isEmpty());
}

// Catches: an editor that writes back what it merely shows: a spin clamps "60" to 59, a font
// combo shows a substitute family.
TEST_F(OptionView, OpeningAndLeavingARowChangesNothing)
{
    for (const char *tag : {"FTPCaptureValue", "Font Text Stamp", "Video Window Size", "Charset", "FTPPassword",
                            "FTP Schedule To", "Color Time Stamp", "Text Format"}) {
        TwwInspectorItem *item = reveal(*options, tag);
        const QString before = item->EditText();
        ASSERT_NE(optionsView.openEditor(*item), nullptr) << tag;
        optionsView.closeCurrentEditor(true);
        EXPECT_EQ(item->EditText(), before) << tag;
    }
    EXPECT_TRUE(events.isEmpty()) << events.join(u',').toStdString();
    EXPECT_EQ(options->FindItemByTagString(QStringLiteral("FTPCaptureValue"))->EditText(), QLatin1String("60"));
}

TEST_F(OptionView, ProgramWritesRaiseNoEventButRepaintTheCell)
{
    TwwInspectorItem *item = reveal(*options, "FTPServer");
    item->setEditText(QStringLiteral("cam.example"));
    EXPECT_TRUE(events.isEmpty());
    const QModelIndex value = optionsView.indexOf(*item, OptionTreeModel::ValueColumn);
    EXPECT_EQ(value.data().toString(), QLatin1String("cam.example"));
}

TEST_F(OptionView, ACheckBoxRowTogglesOnAClick)
{
    TwwInspectorItem *item = reveal(*options, "Always on top");
    const QPoint centre = valueRect(*item).center();
    QTest::mouseClick(optionsView.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(item->EditText(), QLatin1String("True"));
    QTest::mouseClick(optionsView.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(item->EditText(), QLatin1String("False"));
    EXPECT_EQ(events, (QStringList{"Always on top=True", "Always on top=False"}));
    EXPECT_EQ(optionsView.indexOf(*item, OptionTreeModel::ValueColumn).data(Qt::CheckStateRole).toInt(),
              Qt::Unchecked);
}

TEST_F(OptionView, ASpinEditorShowsTheLoadedValue)
{
    TwwInspectorItem *item = reveal(*options, "Jpeg Quality");
    item->setEditText(QStringLiteral("33"));  // as the settings file loads it
    item->setSpinValue(33);
    auto *spin = qobject_cast<QSpinBox *>(optionsView.openEditor(*item));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 33);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 100);
}

TEST_F(OptionView, ASpinStepReachesTheEditorHandlerBeforeTheCommit)
{
    QStringList log;
    options->registerEditorChanged(QStringLiteral("Transparency value"), [&](TwwDataInspector &, TwwInspectorItem &i) {
        log << QString::number(i.spinValue()) + " text " + i.EditText();
    });
    TwwInspectorItem *item = reveal(*options, "Transparency value");
    auto *spin = qobject_cast<QSpinBox *>(optionsView.openEditor(*item));
    ASSERT_NE(spin, nullptr);
    spin->stepUp();
    spin->stepUp();
    EXPECT_EQ(log, (QStringList{"21 text 20", "22 text 20"}));
    EXPECT_TRUE(events.isEmpty());
    optionsView.closeCurrentEditor(true);
    EXPECT_EQ(events, QStringList{"Transparency value=22"});
    EXPECT_EQ(log.size(), 2);
}

TEST_F(OptionView, ReturnInAnEditorCommits)
{
    TwwInspectorItem *item = reveal(*options, "FTPUsername");
    auto *line = qobject_cast<QLineEdit *>(optionsView.openEditor(*item));
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, QStringLiteral("x"));
    QTest::keyClick(line, Qt::Key_Return);
    // The commit on Return is queued by the delegate.
    QDeadlineTimer deadline(5000);
    while (events.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Typing replaces the value, which the editor opens selected.
    EXPECT_EQ(events.join(u',').toStdString(), "FTPUsername=x");
}

TEST_F(OptionView, APickListOffersOnlyItsTexts)
{
    TwwInspectorItem *item = reveal(*options, "FTPCapturePeriod");
    auto *combo = qobject_cast<QComboBox *>(optionsView.openEditor(*item));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered, (QStringList{"seconds", "minutes", "hours"}));
}

TEST_F(OptionView, RowsWithoutAnEditor)
{
    // Group rows, read-only rows and rows whose own text editor is switched off.
    for (const char *tag : {"Video Device", "Picture Quality", "FTPProxy"}) {
        TwwInspectorItem *item = reveal(*options, tag);
        EXPECT_EQ(optionsView.openEditor(*item), nullptr) << tag;
    }
    // A check row whose default editor is off still toggles.
    TwwInspectorItem *stamp = reveal(*options, "Enable picture stamp");
    QTest::mouseClick(optionsView.viewport(), Qt::LeftButton, {}, valueRect(*stamp).center());
    EXPECT_EQ(stamp->EditText(), QLatin1String("True"));
}

TEST_F(OptionView, AChooserButtonRunsTheProgramsChooserWithoutAnEvent)
{
    int opened = 0;
    options->registerCustomDlg(QStringLiteral("Log File"), [&](TwwDataInspector &, TwwInspectorItem &i) {
        ++opened;
        i.setEditText(QStringLiteral("/tmp/chosen.log"));
    });
    TwwInspectorItem *item = reveal(*options, "Log File");
    QWidget *editor = optionsView.openEditor(*item);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->findChild<QLineEdit *>()->isReadOnly());
    QTest::mouseClick(editor->findChild<QToolButton *>(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(item->EditText(), QLatin1String("/tmp/chosen.log"));
    EXPECT_TRUE(events.isEmpty());
}

// Catches: the font list dropped down only as wide as the value cell and cut every family
// drawn in its own face; a long driver name must not be cut either.
TEST_F(OptionView, ADroppedListIsWideEnoughForItsEntries)
{
    optionsView.resize(225, 500);
    const QString longName = QStringLiteral("Test Footage Camera of a rather long driver name");
    options->registerDropDown(QStringLiteral("Select driver"), [&](TwwDataInspector &, TwwInspectorItem &i) {
        i.setComboItems({QStringLiteral("no driver"), longName});
    });
    for (const char *tag : {"Select driver", "Font Text Stamp"}) {
        SCOPED_TRACE(tag);
        TwwInspectorItem *item = reveal(*options, tag);
        QCoreApplication::processEvents();
        auto *combo = qobject_cast<QComboBox *>(optionsView.openEditor(*item));
        ASSERT_NE(combo, nullptr);
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        EXPECT_GT(list->sizeHintForColumn(0), combo->width());
        EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
        EXPECT_GE(list->viewport()->mapTo(list->window(), QPoint(list->viewport()->width(), 0)).x(),
                  list->sizeHintForColumn(0));
        EXPECT_LE(list->viewport()->mapTo(list->window(), QPoint(list->viewport()->width(), 0)).x(),
                  list->window()->width());
        combo->hidePopup();
        optionsView.closeCurrentEditor(false);
    }
}

// Catches: a caption or value cut off in the narrow panel could not be read anywhere; the
// cell now shows it whole as a tool tip, never a password.
TEST_F(OptionView, ACutCellShowsItsWholeTextAsAToolTip)
{
    optionsView.resize(225, 700);
    const QString longPath = QStringLiteral("/home/someone/Pictures/webcam/saved/every/hour");
    const QString password = QStringLiteral("a very long secret that does not fit the cell");
    const struct {
        const char *tag;
        int column;
        QString text;       // set first when not empty
        QString tip;        // expected; empty: none
    } cases[] = {
        {"Start with Windows", OptionTreeModel::CaptionColumn, {}, QStringLiteral("Start with Windows")},
        {"Picture Target Folder", OptionTreeModel::ValueColumn, longPath, longPath},
        {"FTPServer", OptionTreeModel::CaptionColumn, {}, {}},
        {"FTPServer", OptionTreeModel::ValueColumn, QStringLiteral("ftp.example"), {}},
        {"FTPPassword", OptionTreeModel::ValueColumn, password, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.column));
        TwwInspectorItem *item = reveal(*options, c.tag);
        ASSERT_NE(item, nullptr);
        if (!c.text.isEmpty())
            item->setEditText(c.text);
        QCoreApplication::processEvents();
        QToolTip::hideText();  // the tip fades out on a timer of its own
        for (QDeadlineTimer deadline(5000); QToolTip::isVisible() && !deadline.hasExpired();)
            QTest::qWait(20);
        const QRect cell = optionsView.visualRect(optionsView.indexOf(*item, c.column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), optionsView.viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(optionsView.viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip);
    }
    QToolTip::hideText();
}

// Catches: a close-up handler that runs before the pick is stored, so it connects the old
// choice; and a list that is not refilled when it drops down.
TEST_F(OptionView, ACombosListIsRefilledOnDropDownAndCloseUpSeesThePick)
{
    const QString tag = QStringLiteral("Picture Server IP Addresses");
    options->registerDropDown(tag, [](TwwDataInspector &, TwwInspectorItem &i) {
        i.setComboItems({QStringLiteral("Default"), QStringLiteral("10.0.0.5")});
    });
    QStringList closeUps;
    options->registerCloseUp(tag, [&](TwwDataInspector &, TwwInspectorItem &i) {
        closeUps << i.EditText() + u' ' + QString::number(i.comboIndex());
    });
    TwwInspectorItem *item = reveal(*options, "Picture Server IP Addresses");
    auto *combo = qobject_cast<QComboBox *>(optionsView.openEditor(*item));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 1);
    combo->showPopup();
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QLatin1String("Default"));
    combo->hidePopup();
    combo->setCurrentIndex(1);
    QDeadlineTimer deadline(5000);
    while (closeUps.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(closeUps.join(u',').toStdString(), "10.0.0.5 1");
    EXPECT_EQ(events.join(u',').toStdString(), "Picture Server IP Addresses=10.0.0.5");
}

TEST_F(OptionView, HiddenRowsStayInTheModel)
{
    TwwInspectorItem *misc = options->FindItemByTagString(QStringLiteral("Misc"));
    const QModelIndex index = optionsView.indexOf(*misc);
    EXPECT_TRUE(optionsView.isRowHidden(index.row(), index.parent()));
    EXPECT_FALSE(optionsView.visualRect(index).isValid());
    ASSERT_NE(options->FindItemByTagString(QStringLiteral("formwidth")), nullptr);

    misc->setVisible(true);
    EXPECT_FALSE(optionsView.isRowHidden(index.row(), index.parent()));
    misc->setVisible(false);
    EXPECT_TRUE(optionsView.isRowHidden(index.row(), index.parent()));

    const TwwInspectorItem *temp = options->FindItemByTagString(QStringLiteral("HTTP Temp Address"));
    const QModelIndex tempIndex = optionsView.indexOf(*temp);
    EXPECT_TRUE(optionsView.isRowHidden(tempIndex.row(), tempIndex.parent()));
}

TEST_F(OptionView, ExpandedFollowsBothWays)
{
    TwwInspectorItem *prefs = options->FindItemByTagString(QStringLiteral("Preferences"));
    const QModelIndex index = optionsView.indexOf(*prefs);
    EXPECT_FALSE(optionsView.isExpanded(index));
    prefs->setExpanded(true);
    EXPECT_TRUE(optionsView.isExpanded(index));
    optionsView.collapse(index);
    EXPECT_FALSE(prefs->Expanded());
    optionsView.expand(index);
    EXPECT_TRUE(prefs->Expanded());
    // The flag of a parent under a collapsed group is kept, in the view as in the model.
    const TwwInspectorItem *quality = options->FindItemByTagString(QStringLiteral("Picture Quality"));
    EXPECT_TRUE(optionsView.isExpanded(optionsView.indexOf(*quality)));
    EXPECT_TRUE(viewerView.isExpanded(viewerView.indexOf(*viewer->topLevelItem(0))));
}

TEST_F(OptionView, ItemAtPointGivesTheRowUnderIt)
{
    TwwInspectorItem *item = reveal(*options, "Jpeg Quality");
    const QRect rect = optionsView.visualRect(optionsView.indexOf(*item));
    EXPECT_EQ(options->ItemAtPoint(rect.center().x(), rect.center().y()), item);
    EXPECT_EQ(options->ItemAtPoint(5, 5000), nullptr);
    EXPECT_EQ(rect.height(), 20);
}

// Records the status tips that reach the table's parent.
class TipCatcher : public QWidget
{
public:
    QStringList tips;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::StatusTip) {
            tips << static_cast<QStatusTipEvent *>(e)->tip();
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(OptionViewHints, MouseMovesAndHintsReachTheWindow)
{
    auto table = vq::forms::makeInspectorOptions();
    TipCatcher window;
    auto *view = new OptionTreeView(*table, vq::shell::kInspectorOptionsLook, &window);
    window.resize(300, 400);
    view->resize(300, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList moves;
    QObject::connect(view, &OptionTreeView::mouseMoved, [&](int x, int y) {
        if (const TwwInspectorItem *item = table->ItemAtPoint(x, y))
            moves << item->TagString();
    });
    const QRect second = view->visualRect(view->indexOf(*table->topLevelItem(1)));
    QTest::mouseMove(view->viewport(), second.center());
    EXPECT_EQ(moves.value(0), QLatin1String("Preferences"));

    view->showHint(QStringLiteral("Balance"));
    view->showHint(QStringLiteral("Balance"));  // unchanged: not sent again
    view->showHint(QString());
    EXPECT_EQ(window.tips, (QStringList{"Balance", ""}));
}

TEST_F(OptionView, SuspendedRedrawStopsDrawingUntilTheLastResume)
{
    options->SuspendRedraw();
    options->SuspendRedraw();
    EXPECT_FALSE(optionsView.updatesEnabled());
    options->ResumeRedraw(true);
    EXPECT_FALSE(optionsView.updatesEnabled());
    options->ResumeRedraw(false);
    EXPECT_TRUE(optionsView.updatesEnabled());
}

TEST_F(OptionView, PasswordsAreNeverShown)
{
    TwwInspectorItem *item = reveal(*options, "Picture Server Password  Protection");
    item->setEditText(QStringLiteral("hunter2"));
    const QModelIndex value = optionsView.indexOf(*item, OptionTreeModel::ValueColumn);
    EXPECT_FALSE(value.data(Qt::DisplayRole).toString().contains(QLatin1String("hunter2")));
    EXPECT_FALSE(value.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(value.data(Qt::StatusTipRole).isValid());
    auto *line = qobject_cast<QLineEdit *>(optionsView.openEditor(*item));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
}

TEST_F(OptionView, CellLines)
{
    TwwInspectorItem *root = options->topLevelItem(1);  // "Preferences"
    const QRect caption = optionsView.visualRect(optionsView.indexOf(*root));
    const QRect data = optionsView.visualRect(optionsView.indexOf(*root, OptionTreeModel::ValueColumn));
    const QImage image = optionsView.viewport()->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    const auto pixel = [&](int x, int y) { return image.pixelColor(int(x * dpr), int(y * dpr)).rgb(); };
    // The 3-pixel line at the caption cell's right edge, in 0xFBDDB5 (blue in the high byte).
    const int right = caption.x() + caption.width();
    for (int x = right - 3; x < right; ++x)
        EXPECT_EQ(pixel(x, caption.center().y()), qRgb(0xB5, 0xDD, 0xFB)) << x;
    // Group rows carry a black line along their top.
    EXPECT_EQ(pixel(data.center().x(), data.y()), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(caption.center().x(), caption.y()), qRgb(0, 0, 0));
    // The table's background.
    EXPECT_EQ(pixel(data.center().x(), data.center().y() + 3), qRgb(0xF0, 0xFB, 0xFF));
}

// Catches: a selected row painted like every other row (its colour was the table's own), so the
// user could not tell which option a click or an arrow key had chosen, above all once the focus
// had moved on to an editor or another window.
TEST_F(OptionView, TheSelectedRowStandsOutWithReadableTextWithAndWithoutFocus)
{
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    elsewhere.show();
    const auto luminance = [](QRgb c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    };
    const auto contrast = [&](QRgb a, QRgb b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (auto [table, tag] : {std::pair{options.get(), "Jpeg Quality"}, std::pair{viewer.get(), "Image Effects Inverted"}}) {
        OptionTreeView &view = viewOf(*table);
        TwwInspectorItem *item = reveal(*table, tag);
        ASSERT_NE(item, nullptr);
        const QModelIndex selected = view.indexOf(*item);
        const QModelIndex other = view.indexBelow(selected);
        ASSERT_TRUE(other.isValid()) << tag;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(selected).center());
        ASSERT_TRUE(view.selectionModel()->isRowSelected(selected.row(), selected.parent())) << tag;
        for (QWidget *active : {static_cast<QWidget *>(&view), &elsewhere}) {
            active->activateWindow();
            QApplication::setActiveWindow(active);
            const QImage image = view.viewport()->grab().toImage();
            const qreal dpr = image.devicePixelRatio();
            const auto pixel = [&](int x, int y) { return image.pixelColor(int(x * dpr), int(y * dpr)).rgb(); };
            const QRect cell = view.visualRect(selected);
            const int x = cell.x() + cell.width() - 8;  // past the caption's text, before the cell line
            const QRgb background = pixel(x, cell.center().y());
            const QRgb plain = pixel(x, view.visualRect(other).center().y());
            const std::string state = std::string(tag) + (active == &view ? ", focused" : ", focus elsewhere");
            EXPECT_GT(contrast(background, plain), 1.5) << state;
            QRgb text = background;
            for (int px = cell.x(); px < x; ++px)
                for (int py = cell.y() + 2; py < cell.y() + cell.height() - 2; ++py)
                    if (contrast(pixel(px, py), background) > contrast(text, background))
                        text = pixel(px, py);
            EXPECT_GT(contrast(text, background), 4.5) << state << ": the caption stays readable";
        }
    }
}

// Catches: the value column kept its default 100 pixels in the window's 225-pixel panel, so a
// horizontal scroll bar showed and opening a value editor scrolled the captions out of sight.
TEST_F(OptionView, TheValueColumnFillsANarrowPanelWithoutScrolling)
{
    for (OptionTreeView *view : {&optionsView, &viewerView}) {
        for (int width : {225, 400}) {
            SCOPED_TRACE(width);
            view->resize(width, 300);
            QCoreApplication::processEvents();
            QHeaderView *header = view->header();
            EXPECT_EQ(header->sectionSize(OptionTreeModel::CaptionColumn), view == &optionsView ? 139 : 129);
            EXPECT_EQ(header->sectionSize(OptionTreeModel::CaptionColumn)
                          + header->sectionSize(OptionTreeModel::ValueColumn),
                      view->viewport()->width());
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        }
    }
    optionsView.resize(225, 300);
    TwwInspectorItem *server = reveal(*options, "FTPServer");
    ASSERT_NE(server, nullptr);
    QCoreApplication::processEvents();
    const QRect caption = optionsView.visualRect(optionsView.indexOf(*server));
    ASSERT_NE(optionsView.openEditor(*server), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(optionsView.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(optionsView.visualRect(optionsView.indexOf(*server)), caption);
}

TEST(OptionViewLife, ATableDestroyedBeforeItsViewLeavesNoDanglingView)
{
    auto table = vq::forms::makeInspectorImageEffects();
    auto view = std::make_unique<OptionTreeView>(*table, vq::shell::kInspectorImageEffectsLook);
    table.reset();
    EXPECT_EQ(view->table(), nullptr);
    view.reset();
}

} // namespace
