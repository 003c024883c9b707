// The browser's key rules without a window: what the key monitor decides for each key and context, the
// shortcut table, and what each shortcut does.

#include "ViewModels/Browser/BrowserKeyboardController.h"
#include "ViewModels/Preview/BrowserQuickLook.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Preview/PreviewPanel.h"

#include <gtest/gtest.h>

namespace {

using Controller = BrowserKeyboardController;
using Action = Controller::KeyAction;

// Keys without a typed character leave text empty.
Controller::KeyPress key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    return { code, modifiers, text };
}

// One named row: a press, the context it happens in, and the decision expected.
struct DecisionCase {
    const char* name;
    Controller::KeyPress press;
    Controller::KeyContext context;
    Controller::KeyDecision expected;
};

TEST(BrowserKeyboardControllerTest, MonitorDecisions)
{
    // A default context is plain browsing. Designated initialisers set just the flags each case
    // needs.
    const Controller::KeyContext browsing;
    const Controller::KeyContext typing { .textEditing = true };
    // An open dialog with text outranks the open quick look: every key passes through untouched.
    const Controller::KeyContext dialog { .dialogWithTextOpen = true, .quickLookOpen = true };
    const Controller::KeyContext previewing { .quickLookOpen = true };
    const Controller::KeyContext preparing { .quickLookPreparing = true };
    // An empty expected decision means the monitor lets the key go on to the widgets and
    // shortcuts.
    const DecisionCase cases[] {
        // A dialog's text field takes every key.
        { "letter in a dialog", key(Qt::Key_R, {}, "r"), dialog, {} },
        { "Space in a dialog", key(Qt::Key_Space, {}, " "), dialog, {} },
        { "Escape in a dialog", key(Qt::Key_Escape), dialog, {} },
        // Typing in a text field.
        { "letter in the field", key(Qt::Key_R, {}, "r"), typing, {} },
        { "Space in the field", key(Qt::Key_Space, {}, " "), typing, {} },
        { "Ctrl+O in the field", key(Qt::Key_O, Qt::ControlModifier), typing, {} },
        { "Escape in the field", key(Qt::Key_Escape), typing, { Action::clearSearch } },
        // Escape outside a field.
        { "Escape with the panel open", key(Qt::Key_Escape), previewing, { Action::closeQuickLook } },
        { "Escape while preparing", key(Qt::Key_Escape), preparing, { Action::closeQuickLook } },
        { "Escape otherwise", key(Qt::Key_Escape), browsing, {} },
        // Opening.
        { "Ctrl+O", key(Qt::Key_O, Qt::ControlModifier), browsing, { Action::openOrPreview } },
        { "Ctrl+Down", key(Qt::Key_Down, Qt::ControlModifier), browsing, { Action::openOrPreview } },
        { "Ctrl+Shift+O", key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier), browsing,
            { Action::openOrPreview } },
        { "Alt+Ctrl+O", key(Qt::Key_O, Qt::ControlModifier | Qt::AltModifier), browsing, {} },
        { "Meta+Ctrl+Down", key(Qt::Key_Down, Qt::ControlModifier | Qt::MetaModifier), browsing, {} },
        // Space.
        { "Space", key(Qt::Key_Space, {}, " "), browsing, { Action::toggleQuickLook } },
        { "Shift+Space", key(Qt::Key_Space, Qt::ShiftModifier, " "), browsing, { Action::toggleQuickLook } },
        { "Alt+Space", key(Qt::Key_Space, Qt::AltModifier, " "), browsing, {} },
        { "Ctrl+Space", key(Qt::Key_Space, Qt::ControlModifier), browsing, {} },
        // Combinations go to the shortcuts and menus.
        { "Ctrl+N", key(Qt::Key_N, Qt::ControlModifier), browsing, {} },
        { "Alt+Up", key(Qt::Key_Up, Qt::AltModifier), browsing, {} },
        // Type-ahead.
        { "letter", key(Qt::Key_R, {}, "r"), browsing, { Action::typeahead, "r" } },
        { "capital", key(Qt::Key_R, Qt::ShiftModifier, "R"), browsing, { Action::typeahead, "R" } },
        { "digit on the keypad", key(Qt::Key_7, Qt::KeypadModifier, "7"), browsing,
            { Action::typeahead, "7" } },
        { "punctuation", key(Qt::Key_Underscore, Qt::ShiftModifier, "_"), browsing,
            { Action::typeahead, "_" } },
        { "symbol", key(Qt::Key_Plus, {}, "+"), browsing, { Action::typeahead, "+" } },
        { "accented letter", key(Qt::Key_Eacute, {}, "\u00e9"), browsing, { Action::typeahead, "\u00e9" } },
        { "emoji", key(0, {}, "\U0001F600"), browsing, { Action::typeahead, "\U0001F600" } },
        // Keys without a typed character go through.
        { "Return", key(Qt::Key_Return, {}, "\r"), browsing, {} },
        { "Tab", key(Qt::Key_Tab, {}, "\t"), browsing, {} },
        { "Backspace", key(Qt::Key_Backspace, {}, "\b"), browsing, {} },
        { "Down", key(Qt::Key_Down), browsing, {} },
        { "F5", key(Qt::Key_F5), browsing, {} },
    };
    // SCOPED_TRACE names the row in any failure.
    for (const DecisionCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Controller::KeyDecision decision = Controller::decide(row.press, row.context);
        // Actions are compared as ints so that gtest can print them.
        EXPECT_EQ(int(decision.action), int(row.expected.action));
        EXPECT_EQ(decision.character, row.expected.character);
    }
}

// Each press is checked in two contexts: typing in a field and plain browsing.
TEST(BrowserKeyboardControllerTest, ShortcutsAreHeldBackFromTextFieldsOnly)
{
    const Controller::KeyContext typing { .textEditing = true };
    const Controller::KeyContext browsing;
    // The browser's own shortcuts never act on keys typed in a field, and act otherwise.
    for (const Controller::KeyPress& press : { key(Qt::Key_Down), key(Qt::Key_Up), key(Qt::Key_Return),
             key(Qt::Key_Enter, Qt::KeypadModifier), key(Qt::Key_N, Qt::ControlModifier),
             key(Qt::Key_R, Qt::ControlModifier), key(Qt::Key_Backspace, Qt::ControlModifier),
             key(Qt::Key_Up, Qt::AltModifier), key(Qt::Key_Up, Qt::ControlModifier) }) {
        // The key code is printed to tell the rows apart on failure.
        EXPECT_TRUE(Controller::holdsBackShortcuts(press, typing)) << press.key;
        EXPECT_FALSE(Controller::holdsBackShortcuts(press, browsing)) << press.key;
    }
    // Menus keep their shortcuts in a field.
    EXPECT_FALSE(Controller::holdsBackShortcuts(key(Qt::Key_Q, Qt::ControlModifier), typing));
    // What the monitor takes for itself never reaches a shortcut.
    EXPECT_TRUE(Controller::holdsBackShortcuts(key(Qt::Key_O, Qt::ControlModifier), browsing));
    // Ctrl+O, Ctrl+Down and Space are decided by the monitor itself, so they are held back even
    // while browsing.
    EXPECT_TRUE(Controller::holdsBackShortcuts(key(Qt::Key_Down, Qt::ControlModifier), browsing));
    EXPECT_TRUE(Controller::holdsBackShortcuts(key(Qt::Key_Space, {}, " "), browsing));
}

// Each row is an object name followed by its portable key text, in table order, e.g. "openShortcut
// Return,Enter".
TEST(BrowserKeyboardControllerTest, ShortcutTable)
{
    QStringList table;
    for (const Controller::ShortcutBinding& binding : Controller::shortcuts()) {
        QStringList keys;
        for (const QKeySequence& sequence : binding.keys)
            keys.append(sequence.toString(QKeySequence::PortableText));
        // Several sequences for one action are joined with commas.
        table.append(QString::fromLatin1(binding.objectName) + " " + keys.join(","));
    }
    EXPECT_EQ(table,
        QStringList({ "deleteShortcut Ctrl+Backspace", "newFolderShortcut Ctrl+N", "refreshShortcut Ctrl+R",
            "goUpAltShortcut Alt+Up", "goUpShortcut Ctrl+Up", "selectNextShortcut Down",
            "selectPreviousShortcut Up", "openShortcut Return,Enter", "openWithOShortcut Ctrl+O",
            "openWithDownShortcut Ctrl+Down" }));
}

// A panel that is never open and ignores every call, so quick look can be built without a window.
class NoPanel : public PreviewPanel {
public:
    bool isOpen() const override { return false; }
    void preview(const QString&) override { }
    void close() override { }
    void setOnCloseRequested(std::function<void()>) override { }
    void setOnNavigateSelection(std::function<void(int)>) override { }
};

TEST(BrowserKeyboardControllerTest, EachShortcutRunsItsCommand)
{
    FileBrowserViewModel viewModel(FileBrowserViewModel::Dependencies { .printLine = [](const QString&) {} });
    NoPanel panel;
    BrowserQuickLook quickLook(viewModel, panel);
    QStringList ran;
    // record returns a callback that appends its name. The six are passed in the order of the
    // controller's callbacks.
    const auto record = [&](const char* name) { return [&ran, name] { ran.append(name); }; };
    Controller controller(viewModel, quickLook,
        { record("delete"), record("newFolder"), record("refresh"), record("up"), record("open"),
            record("releaseFocus") });

    using Shortcut = Controller::Shortcut;
    // Nothing selected: no confirmation is asked.
    controller.perform(Shortcut::deleteSelection);
    // With nothing selected, delete returns before asking for confirmation, so no callback runs.
    EXPECT_TRUE(ran.isEmpty());
    viewModel.setSelectedItems({ "/a.txt" });
    for (const Shortcut shortcut :
        { Shortcut::deleteSelection, Shortcut::newFolder, Shortcut::refresh, Shortcut::goUpWithAlt,
            Shortcut::goUp, Shortcut::open, Shortcut::openWithO, Shortcut::openWithDown })
        controller.perform(shortcut);
    // Both go-up shortcuts run "up", and all three open shortcuts run "open".
    EXPECT_EQ(ran, QStringList({ "delete", "newFolder", "refresh", "up", "up", "open", "open", "open" }));
}

TEST(BrowserKeyboardControllerTest, EscapeInTheFieldClearsTheFilterAndReleasesTheKeyboard)
{
    FileBrowserViewModel viewModel(FileBrowserViewModel::Dependencies { .printLine = [](const QString&) {} });
    NoPanel panel;
    BrowserQuickLook quickLook(viewModel, panel);
    int released = 0;
    Controller controller(viewModel, quickLook, { .releaseKeyboardFocus = [&] { ++released; } });
    viewModel.setSearchText("rep");

    // handleKey returns true when it consumes the key. Escape in a field empties the search text
    // and releases focus once.
    EXPECT_TRUE(controller.handleKey(key(Qt::Key_Escape), { .textEditing = true }));
    EXPECT_EQ(viewModel.searchText(), "");
    EXPECT_EQ(released, 1);
    // A plain letter in a field is left to the field.
    EXPECT_FALSE(controller.handleKey(key(Qt::Key_A, {}, "a"), { .textEditing = true }));
    // Escape with nothing to close goes through.
    EXPECT_FALSE(controller.handleKey(key(Qt::Key_Escape), {}));
}

} // namespace
