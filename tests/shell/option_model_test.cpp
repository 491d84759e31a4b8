// The option table model: lookup, on/off, walks, redraw nesting, events and reader threads.
#include "shell/option_model.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <atomic>
#include <thread>

using vq::shell::EditorKind;
using vq::shell::ItemInit;

namespace {

ItemInit init(const char *tag, bool visible = true, bool expanded = false)
{
    ItemInit i;
    i.caption = QString::fromLatin1(tag);
    i.tagString = QString::fromLatin1(tag);
    i.visible = visible;
    i.expanded = expanded;
    return i;
}

// A               expanded
//   A1
//   A2            hidden
//     A2a
//   A3            collapsed
//     A3a
// B               hidden, expanded
//   B1
// C               collapsed
//   C1
//     C1a
class SmallTree : public ::testing::Test
{
protected:
    SmallTree()
    {
        TwwInspectorItem *a = table.addItem(nullptr, init("A", true, true));
        table.addItem(a, init("A1"));
        TwwInspectorItem *a2 = table.addItem(a, init("A2", false, true));
        table.addItem(a2, init("A2a"));
        TwwInspectorItem *a3 = table.addItem(a, init("A3"));
        table.addItem(a3, init("A3a"));
        TwwInspectorItem *b = table.addItem(nullptr, init("B", false, true));
        table.addItem(b, init("B1"));
        TwwInspectorItem *c = table.addItem(nullptr, init("C"));
        TwwInspectorItem *c1 = table.addItem(c, init("C1", true, true));
        table.addItem(c1, init("C1a"));
    }

    TwwInspectorItem *item(const char *tag) { return table.FindItemByTagString(QLatin1String(tag)); }

    QStringList walk(bool visibleOnly, bool expandedOnly)
    {
        QStringList seen;
        for (TwwInspectorItem *i = table.FirstItem(visibleOnly); i && seen.size() < 100;
             i = i->NextItem(visibleOnly, expandedOnly))
            seen << i->TagString();
        return seen;
    }

    TwwDataInspector table{QStringLiteral("Small")};
};

struct WalkCase {
    bool visibleOnly;
    bool expandedOnly;
    const char *expected;
};

class Walks : public SmallTree, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walks, DepthFirstWithFlags)
{
    const WalkCase &c = GetParam();
    EXPECT_EQ(walk(c.visibleOnly, c.expandedOnly).join(u' '), QLatin1String(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, Walks,
    ::testing::Values(WalkCase{false, false, "A A1 A2 A2a A3 A3a B B1 C C1 C1a"},
                      // A hidden item is skipped with everything under it.
                      WalkCase{true, false, "A A1 A3 A3a C C1 C1a"},
                      // Collapsed items are not entered; hidden ones are, when expanded.
                      WalkCase{false, true, "A A1 A2 A2a A3 B B1 C"},
                      WalkCase{true, true, "A A1 A3 C"}));

TEST_F(SmallTree, FirstItemSkipsAHiddenFirstRootOnlyWhenAsked)
{
    item("A")->setVisible(false);
    EXPECT_EQ(table.FirstItem(false), item("A"));
    EXPECT_EQ(table.FirstItem(true), item("C"));
    TwwDataInspector empty(QStringLiteral("Empty"));
    EXPECT_EQ(empty.FirstItem(false), nullptr);
}

struct FindCase {
    const char *key;
    const char *found;  // null: no item
};

class Find : public SmallTree, public ::testing::WithParamInterface<FindCase> {};

TEST_P(Find, IgnoresAsciiCaseAndFindsHiddenAndCollapsedItems)
{
    const FindCase &c = GetParam();
    TwwInspectorItem *found = table.FindItemByTagString(QString::fromUtf8(c.key));
    if (!c.found) {
        EXPECT_EQ(found, nullptr);
        return;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->TagString(), QLatin1String(c.found));
}

INSTANTIATE_TEST_SUITE_P(Keys, Find,
                         ::testing::Values(FindCase{"A1", "A1"}, FindCase{"a1", "A1"}, FindCase{"c1A", "C1a"},
                                           FindCase{"A2a", "A2a"},  // under a hidden item
                                           FindCase{"b1", "B1"},    // hidden group
                                           FindCase{"A3a", "A3a"},  // under a collapsed item
                                           FindCase{"A1 ", nullptr}, FindCase{" A1", nullptr},
                                           FindCase{"", nullptr}, FindCase{"Z", nullptr}));

TEST(FindItemByTagString, FirstInDepthFirstOrderWinsNotFirstAdded)
{
    TwwDataInspector table(QStringLiteral("Dup"));
    TwwInspectorItem *a = table.addItem(nullptr, init("A"));
    TwwInspectorItem *c = table.addItem(nullptr, init("C"));
    TwwInspectorItem *later = table.addItem(c, init("DUP"));
    TwwInspectorItem *earlier = table.addItem(a, init("dup"));  // added last, but walked first
    EXPECT_EQ(table.FindItemByTagString(QStringLiteral("Dup")), earlier);
    EXPECT_NE(earlier, later);
}

TEST(FindItemByTagString, FoldsOnlyAsciiAndKeepsInnerBlanks)
{
    TwwDataInspector table(QStringLiteral("Keys"));
    TwwInspectorItem *sound = table.addItem(nullptr, init("Play  capture sound"));
    ItemInit umlaut = init("x");
    umlaut.tagString = QString::fromUtf8("\xc3\xa4rger");  // "ärger"
    TwwInspectorItem *u = table.addItem(nullptr, umlaut);
    EXPECT_EQ(table.FindItemByTagString(QStringLiteral("PLAY  CAPTURE SOUND")), sound);
    EXPECT_EQ(table.FindItemByTagString(QStringLiteral("Play capture sound")), nullptr);
    EXPECT_EQ(table.FindItemByTagString(QString::fromUtf8("\xc3\xa4RGER")), u);
    EXPECT_EQ(table.FindItemByTagString(QString::fromUtf8("\xc3\x84rger")), nullptr);  // "Ärger"
}

struct OnOffCase {
    QStringList pickList;
    const char *text;
    bool on;
    const char *afterOn;   // text after SetOptionOn(true)
    const char *afterOff;  // text after SetOptionOn(false)
};

class OnOff : public ::testing::TestWithParam<OnOffCase> {};

TEST_P(OnOff, FollowsThePickList)
{
    const OnOffCase &c = GetParam();
    TwwDataInspector table(QStringLiteral("OnOff"));
    ItemInit i = init("Item");
    i.pickList.items = c.pickList;
    i.text = QString::fromLatin1(c.text);
    TwwInspectorItem *item = table.addItem(nullptr, i);
    EXPECT_EQ(item->IsOptionOn(), c.on);
    item->SetOptionOn(true);
    EXPECT_EQ(item->EditText(), QLatin1String(c.afterOn));
    item->setEditText(QString::fromLatin1(c.text));
    item->SetOptionOn(false);
    EXPECT_EQ(item->EditText(), QLatin1String(c.afterOff));
}

INSTANTIATE_TEST_SUITE_P(
    PickLists, OnOff,
    ::testing::Values(OnOffCase{{"True", "False"}, "True", true, "True", "False"},
                      OnOffCase{{"True", "False"}, "False", false, "True", "False"},
                      OnOffCase{{"True", "False"}, "true", false, "True", "False"},  // case counts
                      OnOffCase{{"True", "False"}, "True ", false, "True", "False"},
                      OnOffCase{{"True", "False"}, "", false, "True", "False"},
                      OnOffCase{{}, "True", false, "True", "True"},                   // no list: no change
                      OnOffCase{{"True"}, "True", true, "True", "True"},              // one entry: no change
                      OnOffCase{{"True"}, "False", false, "False", "False"},
                      OnOffCase{{"Yes", "No", "Maybe"}, "Maybe", false, "Yes", "No"}));

// Records what the model tells its view.
class RecordingView : public vq::shell::InspectorView
{
public:
    ~RecordingView() override
    {
        if (table_ && table_->view() == this)
            table_->attachView(nullptr);
    }
    void attachTo(TwwDataInspector &table)
    {
        table_ = &table;
        table.attachView(this);
    }
    void tableDestroyed() override { table_ = nullptr; }

    bool showing = true;
    QStringList calls;

    bool isShowing() const override { return showing; }
    void textChanged(TwwInspectorItem &item) override { calls << "text " + item.TagString(); }
    void layoutChanged(TwwInspectorItem &item) override { calls << "layout " + item.TagString(); }
    void stopDrawing() override { calls << "stop"; }
    void startDrawing(bool repaint) override { calls << (repaint ? "start repaint" : "start"); }
    TwwInspectorItem *itemAt(int, int) const override { return nullptr; }

private:
    TwwDataInspector *table_ = nullptr;
};

struct RedrawCase {
    const char *steps;  // s = suspend, r = resume, R = resume with repaint, h = hide, v = show
    bool showing;
    const char *calls;
    int countAfter;
};

class Redraw : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(Redraw, NestsAndRepaintsWhenAnyResumptionAsked)
{
    const RedrawCase &c = GetParam();
    TwwDataInspector table(QStringLiteral("Redraw"));
    RecordingView view;
    view.showing = c.showing;
    view.attachTo(table);
    for (const char *s = c.steps; *s; ++s) {
        if (*s == 's')
            table.SuspendRedraw();
        else if (*s == 'h' || *s == 'v')
            view.showing = *s == 'v';
        else
            table.ResumeRedraw(*s == 'R');
    }
    EXPECT_EQ(view.calls.join(u','), QLatin1String(c.calls));
    EXPECT_EQ(table.redrawSuspendCount(), c.countAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Nesting, Redraw,
    ::testing::Values(RedrawCase{"sr", true, "stop,start", 0}, RedrawCase{"sR", true, "stop,start repaint", 0},
                      RedrawCase{"ssRr", true, "stop,start repaint", 0},  // the inner ask counts
                      RedrawCase{"ssr", true, "stop", 1},
                      RedrawCase{"rsr", true, "stop,start", 0},           // a stray resume does nothing
                      RedrawCase{"srsR", true, "stop,start,stop,start repaint", 0},
                      RedrawCase{"srrR", true, "stop,start", 0},
                      RedrawCase{"ssRR", false, "", 0},                   // not showing: nothing
                      // Hidden while suspended: drawing still comes back.
                      RedrawCase{"shR", true, "stop,start repaint", 0},
                      RedrawCase{"hsvr", true, "", 0}));

TEST(RedrawWithoutView, NothingCounts)
{
    TwwDataInspector table(QStringLiteral("NoView"));
    table.SuspendRedraw();
    EXPECT_EQ(table.redrawSuspendCount(), 0);
    table.ResumeRedraw(true);
    EXPECT_EQ(table.ItemAtPoint(1, 1), nullptr);
}

class Events : public ::testing::Test
{
protected:
    Events()
    {
        ItemInit s = init("Spin");
        s.text = QStringLiteral("5");
        s.editor.kind = EditorKind::Spin;
        s.editor.value = 5;
        s.editor.maxValue = 100;
        spin = table.addItem(nullptr, s);
        ItemInit c = init("Colour");
        c.text = QStringLiteral("None");
        c.editor.kind = EditorKind::Colour;
        colour = table.addItem(nullptr, c);
        table.registerItemChanged(QStringLiteral("spin"), [this](TwwDataInspector &t, TwwInspectorItem &i, const QString &v) {
            EXPECT_EQ(&t, &table);
            log << i.TagString() + "=" + v + " value " + QString::number(i.spinValue());
        });
        table.registerEditorChanged(QStringLiteral("SPIN"), [this](TwwDataInspector &, TwwInspectorItem &i) {
            log << "editor " + i.TagString();
        });
        table.registerEditorChanged(QStringLiteral("Colour"), [this](TwwDataInspector &, TwwInspectorItem &i) {
            log << "editor " + i.TagString() + " " + QString::number(i.colour(), 16);
        });
        view.attachTo(table);
    }

    TwwDataInspector table{QStringLiteral("Events")};
    RecordingView view;
    TwwInspectorItem *spin = nullptr;
    TwwInspectorItem *colour = nullptr;
    QStringList log;
};

// Catches: a program write that runs the item's handler, which apply-all and the handlers
// themselves would then run twice or recursively.
TEST_F(Events, ProgramWritesRaiseNothing)
{
    spin->setEditText(QStringLiteral("7"));
    spin->setSpinValue(9);
    spin->SetOptionOn(true);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(spin->EditText(), QLatin1String("7"));
    EXPECT_EQ(view.calls, (QStringList{"text Spin", "text Spin"}));
    spin->setEditText(QStringLiteral("7"));  // unchanged: nothing at all
    EXPECT_EQ(view.calls.size(), 2);
}

TEST_F(Events, AUserCommitRaisesOnceWithTheNewText)
{
    int tableEvents = 0;
    table.setOnItemChanged([&](TwwDataInspector &, TwwInspectorItem &, const QString &) {
        ++tableEvents;
        log << "table";
    });
    EXPECT_TRUE(table.commitFromUser(*spin, QStringLiteral("42")));
    EXPECT_EQ(log, (QStringList{"editor Spin", "Spin=42 value 42", "table"}));
    EXPECT_EQ(tableEvents, 1);

    log.clear();
    EXPECT_FALSE(table.commitFromUser(*spin, QStringLiteral("42")));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Events, ACommitThatDoesNotConvertKeepsTheEditorState)
{
    EXPECT_TRUE(table.commitFromUser(*spin, QStringLiteral("abc")));
    EXPECT_EQ(spin->spinValue(), 5.0);
    EXPECT_EQ(log, (QStringList{"Spin=abc value 5"}));
}

TEST_F(Events, AColourCommitSetsTheColourAndRunsTheEditorHandler)
{
    EXPECT_TRUE(table.commitFromUser(*colour, QStringLiteral("Aqua")));
    EXPECT_EQ(colour->colour(), 0xFFFF00u);
    EXPECT_EQ(log, (QStringList{"editor Colour ffff00"}));  // colour items have no item handler
}

TEST_F(Events, HandlersBindByTagStringAndCodeCallsThemDirectly)
{
    EXPECT_FALSE(table.registerItemChanged(QStringLiteral("Missing"), [](auto &, auto &, const QString &) {}));
    EXPECT_TRUE(table.hasItemChanged(QStringLiteral("SpIn")));
    EXPECT_FALSE(table.hasItemChanged(QStringLiteral("Colour")));
    EXPECT_TRUE(table.callItemChanged(QStringLiteral("Spin")));
    EXPECT_FALSE(table.callItemChanged(QStringLiteral("Colour")));
    EXPECT_TRUE(table.callEditorChanged(QStringLiteral("colour")));
    EXPECT_EQ(log, (QStringList{"Spin=0 value 5", "editor Colour 1fffffff"}));

    table.registerItemChanged(QStringLiteral("Spin"), {});
    EXPECT_FALSE(spin->OnItemChanged());
}

TEST_F(Events, EditorEditByTheUserRunsTheEditorHandlerOnlyOnAChange)
{
    vq::shell::EditorState state = spin->editor();
    EXPECT_FALSE(table.editorChangedByUser(*spin, state));
    state.value = 6;
    EXPECT_TRUE(table.editorChangedByUser(*spin, state));
    EXPECT_EQ(spin->spinValue(), 6.0);
    EXPECT_EQ(spin->EditText(), QLatin1String("5"));  // the text follows at the commit
    EXPECT_EQ(log, (QStringList{"editor Spin"}));
}

TEST_F(SmallTree, VisibleAndExpandedChangesLayOutOnce)
{
    RecordingView view;
    view.attachTo(table);
    item("A1")->setVisible(false);
    item("A1")->setVisible(false);
    item("C")->setExpanded(true);
    item("C")->setExpanded(true);
    EXPECT_EQ(view.calls, (QStringList{"layout A1", "layout C"}));
}

// Catches: a torn or half-written value seen by a server thread while the main thread writes.
TEST(OptionReaders, SeeWholeValuesWhileTheMainThreadWrites)
{
    TwwDataInspector table(QStringLiteral("Threads"));
    ItemInit i = init("Name");
    i.text = QString(200, u'a');
    TwwInspectorItem *item = table.addItem(nullptr, i);
    const QString values[] = {QString(200, u'a'), QString(3, u'b'), QString(1000, u'c')};

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                TwwInspectorItem *found = table.FindItemByTagString(QStringLiteral("name"));
                const QString v = found ? found->EditText() : QString();
                if (v != values[0] && v != values[1] && v != values[2])
                    ++bad;
                ++reads;
            }
        });
    }
    // Keep writing until the readers have had their turn, within a bound.
    QDeadlineTimer deadline(10000);
    for (int n = 0; n < 20000 || (reads.load() < 4000 && !deadline.hasExpired()); ++n)
        item->setEditText(values[n % 3]);
    stop = true;
    for (std::thread &r : readers)
        r.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

} // namespace
