#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <Qt>

#include <functional>

class BrowserQuickLook;
class FileBrowserViewModel;

// What the browser's keys do. Two mechanisms, as a desktop file manager has them:
//
// - shortcuts of the browser's window (Ctrl+N, Ctrl+R, the arrows, Return...), listed in shortcuts();
// - a key monitor that sees each key pressed in the browser's window before the focused widget and the
//   shortcuts do, and takes Escape, Ctrl+O, Ctrl+Down, Space and the type-ahead characters for itself,
//   unless the user is typing in a text field or a dialog with a text field is open.
//
// Both act for the listing: while the list or the grid has the keyboard, or no control does. A control
// of the pane that has the keyboard (a crumb, the favourite star, a panel's button) keeps its keys: the
// arrows and Return are its own, and a button takes Return and Enter as it takes Space, while the
// commands with Ctrl or Alt still work from it, as menu shortcuts do.
//
// The views only translate keys into calls of perform() and handleKey(); every rule is here, so tests
// drive it without a window. Ctrl stands where a Mac has Command, Alt for Option and Meta for Control.
class BrowserKeyboardController {
public:
    // The shortcuts of the window, each one command.
    enum class Shortcut {
        deleteSelection, // Ctrl+Backspace
        newFolder, // Ctrl+N
        refresh, // Ctrl+R
        goUpWithAlt, // Alt+Up
        goUp, // Ctrl+Up
        selectNext, // Down
        selectPrevious, // Up
        open, // Return (and Enter)
        openWithO, // Ctrl+O
        openWithDown, // Ctrl+Down
    };
    struct ShortcutBinding {
        Shortcut shortcut;
        QList<QKeySequence> keys;
        const char* objectName; // of the action that carries it
    };
    // In the order of the table of shortcuts.
    static const QList<ShortcutBinding>& shortcuts();

    // One key press, as the monitor sees it.
    struct KeyPress {
        int key = 0; // Qt::Key
        Qt::KeyboardModifiers modifiers;
        QString text; // the characters the key types, with Shift applied
        bool isAutoRepeat = false;
    };
    // A control of the pane other than the listing and the text fields that has the keyboard.
    enum class FocusedControl {
        none, // the list, the grid, the pane itself, or nothing has the keyboard
        button,
        other,
    };
    // Where the key press lands.
    struct KeyContext {
        bool dialogWithTextOpen = false; // the new-folder or rename dialog
        bool textEditing = false; // a text field has the keyboard focus
        bool quickLookOpen = false;
        bool quickLookPreparing = false;
        FocusedControl focusedControl = FocusedControl::none;
    };
    enum class KeyAction {
        passThrough, // the window, its shortcuts and the focused widget handle the key
        clearSearch, // empty the filter and take the keyboard out of the text field
        closeQuickLook,
        openOrPreview,
        toggleQuickLook,
        typeahead,
        pressFocusedButton, // Return or Enter on a focused button: the button is pressed
    };
    struct KeyDecision {
        KeyAction action = KeyAction::passThrough;
        QString character; // typeahead only
        bool consumes() const { return action != KeyAction::passThrough; }
        bool operator==(const KeyDecision&) const = default;
    };
    static KeyDecision decide(const KeyPress& press, const KeyContext& context);
    // Whether the window's shortcuts must leave the key alone: the monitor takes it, or it is typed into
    // a text field and is one of the browser's shortcuts (Down in the search field is the field's own),
    // or it is one of the shortcuts without Ctrl, Alt or Meta (the arrows, Return) and a control of the
    // pane has the keyboard. Shortcuts of the menus still work from a text field.
    static bool holdsBackShortcuts(const KeyPress& press, const KeyContext& context);

    // What the pane does that is not the view model's own: the view supplies these.
    struct Commands {
        std::function<void()> requestDeleteConfirmation;
        std::function<void()> requestNewFolder;
        std::function<void()> refresh;
        std::function<void()> navigateUp;
        std::function<void()> openOrPreviewSelection;
        std::function<void()> releaseKeyboardFocus;
        std::function<void()> pressFocusedButton;
    };

    BrowserKeyboardController(
        FileBrowserViewModel& viewModel, BrowserQuickLook& quickLook, Commands commands);

    // A shortcut was pressed.
    void perform(Shortcut shortcut);
    // The monitor's part: decides (with the Quick Look state filled in) and acts; true when the key is
    // consumed and must go no further.
    bool handleKey(const KeyPress& press, KeyContext context);
    // The context with the pane's Quick Look state filled in.
    KeyContext contextWithQuickLook(KeyContext context) const;

private:
    FileBrowserViewModel& m_viewModel;
    BrowserQuickLook& m_quickLook;
    Commands m_commands;
};
