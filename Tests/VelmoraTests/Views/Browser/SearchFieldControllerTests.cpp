/*
 * Tests SearchFieldController without any widget: a Recorder stands in for both the owner's
 * actions and the field, logging each call as a string, so each test compares the exact order of
 * calls with an expected list. commandForKey turns a key and its modifiers into an optional
 * command, perform carries a command out on the owner's actions and a field, and textToShow
 * decides whether the owner's text should replace what the field holds. Every case builds its own
 * Recorder and controller, so no log carries over between cases.
 */
#include "Views/Browser/SearchFieldController.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Command = SearchFieldController::Command;

// Records what the controller does to its owner and to its field.
struct Recorder {
    QStringList calls;

    // With withCallbacks false only writeText is set, leaving onSubmit, onMoveDown and onMoveUp
    // empty for the tests of perform without them.
    SearchFieldController::Actions actions(bool withCallbacks = true)
    {
        SearchFieldController::Actions actions;
        actions.writeText = [this](const QString& text) { calls.append("write '" + text + "'"); };
        if (withCallbacks) {
            actions.onSubmit = [this] { calls.append("submit"); };
            actions.onMoveDown = [this] { calls.append("down"); };
            actions.onMoveUp = [this] { calls.append("up"); };
        }
        return actions;
    }
    // The first function stands for showing a text in the field, the second for the field letting
    // go of the focus.
    SearchFieldController::Field field()
    {
        return { [this](const QString& text) { calls.append("show '" + text + "'"); },
            [this] { calls.append("release focus"); } };
    }
};

} // namespace

TEST(SearchFieldController, KeysMapToCommands)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<Command> command;
    };
    // The keypad modifier alone still yields a command (Enter submits, keypad Down moves down),
    // while Shift, Control or Alt yield none.
    const Case cases[] = {
        { Qt::Key_Escape, Qt::NoModifier, Command::cancel },
        { Qt::Key_Return, Qt::NoModifier, Command::submit },
        { Qt::Key_Enter, Qt::KeypadModifier, Command::submit },
        { Qt::Key_Down, Qt::NoModifier, Command::moveDown },
        { Qt::Key_Down, Qt::KeypadModifier, Command::moveDown },
        { Qt::Key_Up, Qt::NoModifier, Command::moveUp },
        // Held with a modifier the keys edit text (Shift+Up selects to the start) or are the window's.
        { Qt::Key_Up, Qt::ShiftModifier, std::nullopt },
        { Qt::Key_Down, Qt::ControlModifier, std::nullopt },
        { Qt::Key_Return, Qt::AltModifier, std::nullopt },
        { Qt::Key_Left, Qt::NoModifier, std::nullopt },
        { Qt::Key_A, Qt::NoModifier, std::nullopt },
        { Qt::Key_Tab, Qt::NoModifier, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchFieldController::commandForKey(c.key, c.modifiers), c.command) << c.key;
}

TEST(SearchFieldController, EveryEditIsWrittenToTheOwnerAtOnce)
{
    Recorder recorder;
    const SearchFieldController controller(recorder.actions());
    controller.textEdited("p");
    controller.textEdited("ph");
    controller.textEdited("");
    EXPECT_EQ(recorder.calls, QStringList({ "write 'p'", "write 'ph'", "write ''" }));
}

TEST(SearchFieldController, CommandsWithTheirCallbacks)
{
    struct Case {
        Command command;
        QStringList calls;
    };
    // Cancel writes the empty text to the owner before the field shows it and lets go of the
    // focus; submit lets go of the focus before calling onSubmit.
    const Case cases[] = {
        { Command::cancel, { "write ''", "show ''", "release focus" } },
        { Command::submit, { "release focus", "submit" } },
        { Command::moveDown, { "down" } },
        { Command::moveUp, { "up" } },
    };
    for (const Case& c : cases) {
        Recorder recorder;
        const SearchFieldController controller(recorder.actions());
        EXPECT_TRUE(controller.perform(c.command, recorder.field()));
        EXPECT_EQ(recorder.calls, c.calls) << int(c.command);
    }
}

TEST(SearchFieldController, CommandsWithoutCallbacksAreStillTaken)
{
    struct Case {
        Command command;
        QStringList calls;
    };
    // perform still returns true for every command when the callbacks are empty; cancel and submit
    // still reach the owner and the field, and the arrows record nothing.
    const Case cases[] = {
        { Command::cancel, { "write ''", "show ''", "release focus" } },
        { Command::submit, { "release focus" } },
        { Command::moveDown, {} },
        { Command::moveUp, {} },
    };
    for (const Case& c : cases) {
        Recorder recorder;
        const SearchFieldController controller(recorder.actions(false));
        EXPECT_TRUE(controller.perform(c.command, recorder.field()));
        EXPECT_EQ(recorder.calls, c.calls) << int(c.command);
    }
}

TEST(SearchFieldController, TheOwnersTextReplacesOnlyADifferentText)
{
    // No text means the field is left as it is; otherwise the owner's text is shown, the empty
    // text included.
    EXPECT_EQ(SearchFieldController::textToShow("abc", "abc"), std::nullopt);
    EXPECT_EQ(SearchFieldController::textToShow("abc", ""), "");
    EXPECT_EQ(SearchFieldController::textToShow("", "Trips"), "Trips");
}
