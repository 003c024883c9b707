// The click and drag rules of an entry that can be dragged out: clicks at the press or held back until
// the release, double clicks, and the 4-point threshold of a drag.

#include "ViewModels/Browser/DragSourceController.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Used both as the modifiers of plain presses and to tell a plain click from a modified one.
constexpr Qt::KeyboardModifiers none = Qt::NoModifier;

// Turns each callback of the controller into a word in events. hasSomethingToDrag is the drag
// callback's result, and decides whether a drag starts.
struct Recorder {
    QStringList events;
    bool hasSomethingToDrag = true;

    DragSourceController controller()
    {
        // The three callbacks are the single click with its modifiers, the double click, and the
        // drag request. They capture this, so the Recorder must outlive the controller.
        return DragSourceController({
            [this](Qt::KeyboardModifiers modifiers) {
                // Any modifier, Shift included, records "modified click".
                events.append(modifiers == none ? QStringLiteral("click") : QStringLiteral("modified click"));
            },
            [this] { events.append(QStringLiteral("double click")); },
            [this] {
                events.append(QStringLiteral("drag"));
                return hasSomethingToDrag;
            },
        });
    }
};

// One press rule: the click count, whether the entry is already selected, the modifiers, and the
// events expected at the press and at the release.
struct ClickCase {
    const char* name;
    int clickCount;
    bool selected;
    Qt::KeyboardModifiers modifiers;
    QStringList atPress;
    QStringList atRelease;
};

class DragSourceClickRules : public ::testing::TestWithParam<ClickCase> { };

TEST_P(DragSourceClickRules, DeliverWhatTheRulesSay)
{
    const ClickCase& rule = GetParam();
    Recorder recorder;
    DragSourceController controller = recorder.controller();

    // Press and release use the same modifiers, and events are cleared in between, so each list
    // holds only its own phase.
    controller.press({ 10, 10 }, rule.clickCount, rule.modifiers, rule.selected);
    EXPECT_EQ(recorder.events, rule.atPress);
    recorder.events.clear();
    controller.release(rule.modifiers);
    EXPECT_EQ(recorder.events, rule.atRelease);
}

// A plain single press on a selected entry waits for the release; every other single press, and
// every double press, delivers at once. A count of 3 is treated as a single click. The last
// argument turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Presses, DragSourceClickRules,
    ::testing::Values(ClickCase { "UnselectedPlain", 1, false, none, { "click" }, {} },
        ClickCase { "UnselectedCtrl", 1, false, Qt::ControlModifier, { "modified click" }, {} },
        ClickCase { "SelectedPlainWaitsForRelease", 1, true, none, {}, { "click" } },
        ClickCase { "SelectedCtrl", 1, true, Qt::ControlModifier, { "modified click" }, {} },
        ClickCase { "SelectedShift", 1, true, Qt::ShiftModifier, { "modified click" }, {} },
        ClickCase { "DoubleOnUnselected", 2, false, none, { "double click" }, {} },
        ClickCase { "DoubleOnSelected", 2, true, none, { "double click" }, {} },
        ClickCase { "DoubleOnSelectedWithCtrl", 2, true, Qt::ControlModifier, { "double click" }, {} },
        ClickCase { "TripleCountsAsSingle", 3, false, none, { "click" }, {} }),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The start is (100,100). (104,100) and (100,96) are exactly 4 points away and start nothing.
// (103,103) is √18 ≈ 4.24 away, so move returns true and the drag callback runs. The next move
// returns false, because one press starts at most one drag.
TEST(DragSourceController, ADragBeginsOnlyBeyondFourPointsAndOncePerPress)
{
    Recorder recorder;
    DragSourceController controller = recorder.controller();
    controller.press({ 100, 100 }, 1, none, false);
    recorder.events.clear();

    EXPECT_FALSE(controller.move({ 104, 100 }));
    EXPECT_FALSE(controller.move({ 100, 96 }));
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_TRUE(controller.move({ 103, 103 })); // 4.24 points away
    EXPECT_TRUE(controller.isDragging());
    EXPECT_FALSE(controller.move({ 140, 140 }));
    EXPECT_EQ(recorder.events, QStringList({ "drag" }));

    // The release ends the drag.
    controller.release(none);
    EXPECT_FALSE(controller.isDragging());
}

// The plain press on a selected entry holds its click back. The drag then takes the press, so the
// release delivers nothing and a multiple selection is not narrowed to this entry.
TEST(DragSourceController, DraggingASelectedEntryDeliversNoClickSoTheSelectionStaysWhole)
{
    Recorder recorder;
    DragSourceController controller = recorder.controller();

    controller.press({ 0, 0 }, 1, none, true);
    controller.move({ 10, 0 });
    controller.release(none);

    EXPECT_EQ(recorder.events, QStringList({ "drag" }));
}

// The drag callback runs and returns false, so move reports no drag. The held-back click of the
// selected entry is then delivered at the release, after "drag".
TEST(DragSourceController, NothingToDragLeavesThePressAClick)
{
    Recorder recorder;
    recorder.hasSomethingToDrag = false;
    DragSourceController controller = recorder.controller();

    controller.press({ 0, 0 }, 1, none, true);
    EXPECT_FALSE(controller.move({ 10, 0 }));
    EXPECT_FALSE(controller.isDragging());
    controller.release(none);

    EXPECT_EQ(recorder.events, QStringList({ "drag", "click" }));
}

// Both moves are 50 points away, far past the threshold, yet neither one counts.
TEST(DragSourceController, MovementWithoutAPressOrAfterTheReleaseIsIgnored)
{
    Recorder recorder;
    DragSourceController controller = recorder.controller();

    EXPECT_FALSE(controller.move({ 50, 50 }));
    controller.press({ 0, 0 }, 1, none, false);
    controller.release(none);
    EXPECT_FALSE(controller.move({ 50, 50 }));

    EXPECT_EQ(recorder.events, QStringList({ "click" }));
}

// The first press is never released, so the second press must reset the drag state. Its release
// then delivers the held-back click.
TEST(DragSourceController, APressAfterADragWhoseReleaseWasTakenStartsAfresh)
{
    Recorder recorder;
    DragSourceController controller = recorder.controller();
    controller.press({ 0, 0 }, 1, none, true);
    controller.move({ 10, 0 }); // the platform's drag loop takes the release

    controller.press({ 0, 0 }, 1, none, true);
    controller.release(none);

    EXPECT_EQ(recorder.events, QStringList({ "drag", "click" }));
}

} // namespace
