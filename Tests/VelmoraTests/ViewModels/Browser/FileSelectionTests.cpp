/*
 * Table-driven tests of FileSelection over eight shown files: each case builds a selection from a
 * set of ids and an optional anchor, applies a click with modifier keys or an arrow step, and
 * compares the new FileSelection it returns. clicked and stepped are called on a const selection,
 * so each case checks a returned value rather than a change in place. click must give the same
 * selection as clicked, along with whether the clicked entry became the anchor. Further cases
 * check that an entry with a customId is known by it instead of its path, and how current picks
 * the anchor first.
 */
#include "ViewModels/Browser/FileSelection.h"

#include <gtest/gtest.h>

namespace {

// Eight shown files, p0 ... p7, identified by their paths.
QList<FileItem> shownFiles()
{
    QList<FileItem> items;
    // Entry i has name fi and path pi and no customId, so the ids in the tables ("p0" … "p7") are
    // the paths, and a row's clicked index i means pi.
    for (int i = 0; i < 8; ++i)
        items.append({ .name = QStringLiteral("f%1").arg(i), .path = QStringLiteral("p%1").arg(i) });
    return items;
}

const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
// Shift with Ctrl adds the range to what is already selected instead of replacing it, as
// ShiftCtrlRangeAdds expects.
const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

// before is the selection ahead of the click, clicked is an index into shownFiles(), and after is
// the whole expected selection, anchor included.
struct ClickCase {
    const char* name;
    FileSelection before;
    int clicked;
    Qt::KeyboardModifiers modifiers;
    FileSelection after;
};

class ClickTest : public ::testing::TestWithParam<ClickCase> { };

TEST_P(ClickTest, ChangesTheSelection)
{
    const ClickCase& row = GetParam();
    const QList<FileItem> shown = shownFiles();
    EXPECT_EQ(row.before.clicked(shown, shown.at(row.clicked), row.modifiers), row.after);
}

// ShiftRangeBackwardsReplaces traced: the anchor is p5 and index 2 is shift-clicked, so p2 through
// p5 inclusive are selected, p7 is dropped, and the anchor stays p5 because shift never moves it.
INSTANTIATE_TEST_SUITE_P(Table, ClickTest,
    ::testing::Values(ClickCase { "PlainClick", { { "p1", "p2" }, "p1" }, 4, none, { { "p4" }, "p4" } },
        ClickCase { "ShiftWithoutAnchorIsAPlainClick", { {}, std::nullopt }, 3, shift, { { "p3" }, "p3" } },
        ClickCase { "ShiftRangeBackwardsReplaces", { { "p5", "p7" }, "p5" }, 2, shift,
            { { "p2", "p3", "p4", "p5" }, "p5" } },
        ClickCase { "ShiftRangeForwards", { { "p1" }, "p1" }, 3, shift, { { "p1", "p2", "p3" }, "p1" } },
        ClickCase { "ShiftCtrlRangeAdds", { { "p0", "p5" }, "p5" }, 2, shiftCtrl,
            { { "p0", "p2", "p3", "p4", "p5" }, "p5" } },
        ClickCase { "ShiftOnTheAnchorItself", { { "p1", "p4" }, "p4" }, 4, shift, { { "p4" }, "p4" } },
        // The anchor is hidden by the filter (not shown): a plain click, or a Ctrl-click with Ctrl.
        ClickCase { "ShiftWithHiddenAnchor", { { "gone" }, "gone" }, 2, shift, { { "p2" }, "p2" } },
        ClickCase {
            "ShiftCtrlWithHiddenAnchor", { { "gone" }, "gone" }, 2, shiftCtrl, { { "gone", "p2" }, "p2" } },
        ClickCase { "CtrlAddsAndAnchors", { { "p1" }, "p1" }, 3, ctrl, { { "p1", "p3" }, "p3" } },
        ClickCase { "CtrlRemovesAndKeepsTheAnchor", { { "p1", "p3" }, "p3" }, 3, ctrl, { { "p1" }, "p3" } },
        // The anchor stays on an entry that is no longer selected; a shift-click ranges from it.
        ClickCase {
            "ShiftFromAnUnselectedAnchor", { { "p1" }, "p3" }, 5, shift, { { "p3", "p4", "p5" }, "p3" } },
        ClickCase { "OtherModifiersIgnored", { { "p1" }, "p1" }, 2, Qt::AltModifier | Qt::MetaModifier,
            { { "p2" }, "p2" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Shift without an anchor counts as anchored because it falls back to a plain click, while a
// Ctrl-click that deselects the anchor leaves it in place yet reports false.
TEST(FileSelectionTest, TellsWhetherAClickMadeTheEntryTheAnchor)
{
    const QList<FileItem> shown = shownFiles();
    struct Case {
        const char* name;
        FileSelection before;
        int clicked;
        Qt::KeyboardModifiers modifiers;
        bool anchored;
    };
    const Case cases[] = {
        { "plain click on the anchor itself", { { "p1" }, "p1" }, 1, none, true },
        { "Ctrl-click that adds", { { "p1" }, "p1" }, 3, ctrl, true },
        { "Ctrl-click that removes the anchor", { { "p1", "p3" }, "p3" }, 3, ctrl, false },
        { "Shift range", { { "p1" }, "p1" }, 3, shift, false },
        { "Shift on the anchor itself", { { "p1" }, "p1" }, 1, shift, false },
        { "Shift without an anchor", { {}, std::nullopt }, 3, shift, true },
    };
    for (const Case& test : cases) {
        const FileSelection::Click click = test.before.click(shown, shown.at(test.clicked), test.modifiers);
        EXPECT_EQ(click.anchored, test.anchored) << test.name;
        // The selection inside Click must match what clicked returns for the same inputs.
        EXPECT_EQ(click.selection, test.before.clicked(shown, shown.at(test.clicked), test.modifiers))
            << test.name;
    }
}

// selected is dereferenced unconditionally in the test, so every row must set it.
struct StepCase {
    const char* name;
    FileSelection before;
    int step;
    std::optional<QString> selected;
};

class StepTest : public ::testing::TestWithParam<StepCase> { };

TEST_P(StepTest, MovesOneEntryHeldAtTheEnds)
{
    const StepCase& row = GetParam();
    const std::optional<FileSelection> after = row.before.stepped(shownFiles(), row.step);
    ASSERT_TRUE(after);
    // A step always leaves exactly one entry selected, and that entry becomes the anchor.
    EXPECT_EQ(*after, (FileSelection { { *row.selected }, *row.selected }));
}

// AnchorNotShown traced: the anchor "gone" is not among the shown files, so a step of 1 lands on
// p0, the same as stepping from nothing.
INSTANTIATE_TEST_SUITE_P(Table, StepTest,
    ::testing::Values(StepCase { "NextFromNothing", {}, 1, "p0" },
        StepCase { "PreviousFromNothing", {}, -1, "p0" }, StepCase { "Next", { { "p2" }, "p2" }, 1, "p3" },
        StepCase { "Previous", { { "p2" }, "p2" }, -1, "p1" },
        StepCase { "HeldAtTheLast", { { "p7" }, "p7" }, 1, "p7" },
        StepCase { "HeldAtTheFirst", { { "p0" }, "p0" }, -1, "p0" },
        // The anchor is where the keys move from, even when it is no longer selected.
        StepCase { "FromTheAnchor", { { "p1", "p5" }, "p5" }, 1, "p6" },
        StepCase { "FromAnUnselectedAnchor", { { "p1" }, "p4" }, -1, "p3" },
        StepCase { "WithoutAnchorFromTheSelected", { { "p3" }, std::nullopt }, 1, "p4" },
        StepCase { "AnchorNotShown", { { "p3" }, "gone" }, 1, "p0" },
        // An anchor with nothing selected: nothing to move from.
        StepCase { "AnchorButNothingSelected", { {}, "p4" }, 1, "p0" }),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing shown, stepped returns nullopt. This differs from being held at an end, which still
// returns a selection.
TEST(FileSelectionTest, ArrowsOverNothingShownDoNothing)
{
    const FileSelection selection { { "p1" }, "p1" };
    EXPECT_EQ(selection.stepped({}, 1), std::nullopt);
    EXPECT_EQ(selection.stepped({}, -1), std::nullopt);
}

// The customId "17" replaces the path as the identity, so the path "/a" is not found and gives -1,
// while "/b", which has no customId, is found by its path.
TEST(FileSelectionTest, EntriesAreKnownByTheirIdentity)
{
    FileItem withId { .name = "a", .path = "/a", .customId = "17" };
    const QList<FileItem> shown { withId, { .name = "b", .path = "/b" } };
    EXPECT_EQ(FileSelection().clicked(shown, withId, none), (FileSelection { { "17" }, "17" }));
    EXPECT_EQ(indexOfId(shown, "17"), 0);
    EXPECT_EQ(indexOfId(shown, "/a"), -1);
    EXPECT_EQ(indexOfId(shown, "/b"), 1);
}

// current is the anchor when one is set, otherwise the selected entry, and nullopt when both are
// empty.
TEST(FileSelectionTest, CurrentIsTheAnchorElseASelectedEntry)
{
    EXPECT_EQ((FileSelection { { "p1" }, "p2" }).current(), "p2");
    EXPECT_EQ((FileSelection { { "p1" }, std::nullopt }).current(), "p1");
    EXPECT_EQ(FileSelection().current(), std::nullopt);
}

} // namespace
