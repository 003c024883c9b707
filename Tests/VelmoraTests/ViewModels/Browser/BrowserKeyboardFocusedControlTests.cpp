// The browser's key rules while a control of the pane other than the listing has the keyboard (a crumb,
// the favourite star, a panel's button): its keys are its own, a button takes Return and Enter as it
// takes Space, and the commands with Ctrl or Alt still work from it.

#include "ViewModels/Browser/BrowserKeyboardController.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "ViewModels/Preview/PreviewPanel.h"

#include <gtest/gtest.h>

namespace {

using Controller = BrowserKeyboardController;
using Action = Controller::KeyAction;
using FocusedControl = Controller::FocusedControl;

// Builds a KeyPress from its four values in this order, so a row names only what differs from a
// plain, first-time press with no modifiers and no text.
Controller::KeyPress key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
    bool isAutoRepeat = false)
{
    return { code, modifiers, text, isAutoRepeat };
}

// Each row feeds one press and one context to the static decide(), so no view model or controller
// is needed. The rows show that only an unmodified, non-repeated Return or keypad Enter on a
// button becomes pressFocusedButton. Space, letters, arrows, Ctrl combinations and any key on
// another control pass through to the control.
TEST(BrowserKeyboardFocusedControlTest, TheControlKeepsItsKeysAndAButtonTakesReturn)
{
    const Controller::KeyContext button { .focusedControl = FocusedControl::button };
    const Controller::KeyContext other { .focusedControl = FocusedControl::other };
    // The preview is open while a button has the keyboard, so Escape's rule is checked against the
    // focused control.
    const Controller::KeyContext previewing { .quickLookOpen = true,
        .focusedControl = FocusedControl::button };
    const struct {
        const char* name;
        Controller::KeyPress press;
        Controller::KeyContext context;
        Action expected;
    } cases[] {
        { "Return on a button", key(Qt::Key_Return, {}, "\r"), button, Action::pressFocusedButton },
        { "Enter on a button", key(Qt::Key_Enter, Qt::KeypadModifier, "\r"), button,
            Action::pressFocusedButton },
        { "Return held down", key(Qt::Key_Return, {}, "\r", true), button, Action::passThrough },
        { "Shift+Return on a button", key(Qt::Key_Return, Qt::ShiftModifier, "\r"), button,
            Action::passThrough },
        { "Space on a button", key(Qt::Key_Space, {}, " "), button, Action::passThrough },
        { "letter on a button", key(Qt::Key_R, {}, "r"), button, Action::passThrough },
        { "Down on a button", key(Qt::Key_Down), button, Action::passThrough },
        { "Ctrl+O on a button", key(Qt::Key_O, Qt::ControlModifier), button, Action::passThrough },
        { "Return on another control", key(Qt::Key_Return, {}, "\r"), other, Action::passThrough },
        { "Space on another control", key(Qt::Key_Space, {}, " "), other, Action::passThrough },
        // A button has no use for Escape: it still closes the preview.
        { "Escape with the panel open", key(Qt::Key_Escape), previewing, Action::closeQuickLook },
    };
    for (const auto& row : cases) {
        // Names the failing row in the output, since every row runs inside one loop.
        SCOPED_TRACE(row.name);
        // Both enums are cast to int so that a mismatch prints as two numbers.
        EXPECT_EQ(int(Controller::decide(row.press, row.context).action), int(row.expected));
    }
}

// holdsBackShortcuts is checked for both kinds of focused control. It is true for plain Up, Down,
// Return and keypad Enter, and false for the Ctrl and Alt combinations listed below.
TEST(BrowserKeyboardFocusedControlTest, ShortcutsWithoutCommandKeysWaitWhileAControlHasTheKeyboard)
{
    for (const FocusedControl control : { FocusedControl::button, FocusedControl::other }) {
        const Controller::KeyContext context { .focusedControl = control };
        // The arrows and Return are the control's.
        for (const Controller::KeyPress& press : { key(Qt::Key_Down), key(Qt::Key_Up), key(Qt::Key_Return),
                 key(Qt::Key_Enter, Qt::KeypadModifier) })
            EXPECT_TRUE(Controller::holdsBackShortcuts(press, context)) << press.key;
        // The commands work from it, as menu shortcuts do.
        for (const Controller::KeyPress& press : { key(Qt::Key_N, Qt::ControlModifier),
                 key(Qt::Key_R, Qt::ControlModifier), key(Qt::Key_Backspace, Qt::ControlModifier),
                 key(Qt::Key_Up, Qt::AltModifier), key(Qt::Key_Up, Qt::ControlModifier),
                 key(Qt::Key_O, Qt::ControlModifier), key(Qt::Key_Down, Qt::ControlModifier) })
            EXPECT_FALSE(Controller::holdsBackShortcuts(press, context)) << press.key;
        // Space passes through decide() on a button, yet it is not among the keys this check holds
        // back.
        EXPECT_FALSE(Controller::holdsBackShortcuts(key(Qt::Key_Space, {}, " "), context));
    }
}

// A preview panel that never reports itself open and ignores every call, so BrowserQuickLook can
// be built without a window.
class NoPanel : public PreviewPanel {
public:
    bool isOpen() const override { return false; }
    void preview(const QString&) override { }
    void close() override { }
    void setOnCloseRequested(std::function<void()>) override { }
    void setOnNavigateSelection(std::function<void(int)>) override { }
};

// The whole controller: handleKey returns true only for the key it took. Return runs the button
// callback, while Space and a letter are refused and left to the control. The listing's open
// callback never runs, no preview starts, and the selection is untouched.
TEST(BrowserKeyboardFocusedControlTest, ReturnOnAButtonPressesItAndNothingOfTheListing)
{
    // Printed lines are dropped.
    FileBrowserViewModel viewModel(FileBrowserViewModel::Dependencies { .printLine = [](const QString&) {} });
    NoPanel panel;
    BrowserQuickLook quickLook(viewModel, panel);
    QStringList ran;
    // Each callback appends its word to ran, so ran shows which callbacks fired and in what order.
    Controller controller(viewModel, quickLook,
        { .openOrPreviewSelection = [&] { ran.append("open"); },
            .pressFocusedButton = [&] { ran.append("press"); } });
    // With one file selected, a Return wrongly routed to the listing would open it and leave
    // "open" in ran.
    viewModel.setSelectedItems({ "/a.txt" });

    EXPECT_TRUE(
        controller.handleKey(key(Qt::Key_Return, {}, "\r"), { .focusedControl = FocusedControl::button }));
    EXPECT_FALSE(
        controller.handleKey(key(Qt::Key_Space, {}, " "), { .focusedControl = FocusedControl::button }));
    EXPECT_FALSE(controller.handleKey(key(Qt::Key_A, {}, "a"), { .focusedControl = FocusedControl::button }));
    EXPECT_EQ(ran, QStringList({ "press" }));
    EXPECT_FALSE(quickLook.isPreparing());
    EXPECT_EQ(viewModel.selectedItems(), QSet<QString>({ "/a.txt" }));
}

} // namespace
