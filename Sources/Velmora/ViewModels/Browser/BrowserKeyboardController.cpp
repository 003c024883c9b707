/*
 * Turns key presses in the browser's window into browser actions along two paths: perform() runs
 * one of the window's shortcuts listed in shortcuts(), and handleKey() lets the key monitor take a
 * key for itself. decide() depends only on the press and a KeyContext, so holdsBackShortcuts()
 * reuses it to tell the window's shortcuts when to stand aside. handleKey() first fills in the
 * Quick Look state from BrowserQuickLook, then decides and acts on the view model, the Quick Look
 * panel or one of the view's Commands. A command the view left empty is skipped rather than
 * called.
 */
#include "BrowserKeyboardController.h"

#include "ViewModels/Preview/BrowserQuickLook.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

namespace {

// Ctrl, Alt and Meta make a key a command; Shift and the keypad flag do not, so a typed capital
// letter still reaches type-ahead.
constexpr Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Runs a command only when the view supplied one; calling an empty std::function would throw
// std::bad_function_call.
void call(const std::function<void()>& command)
{
    if (command)
        command();
}

// Letters, digits, punctuation and symbols jump to entries; control characters, spaces and the
// characters of keys without one (arrows, function keys) do not.
bool isTypeaheadCharacter(char32_t character)
{
    // A space is neither punctuation nor a symbol, so Space never reaches type-ahead through this
    // test.
    return QChar::isLetterOrNumber(character) || QChar::isPunct(character) || QChar::isSymbol(character);
}

// The keypad's keys are the same keys to the shortcuts.
bool isShortcutKey(const BrowserKeyboardController::KeyPress& press)
{
    // The keypad flag is stripped so the keypad's Up arrow matches the plain Up binding of
    // selectPrevious; the other modifiers stay, so Shift+Up matches no binding.
    const QKeySequence pressed(QKeyCombination(press.modifiers & ~Qt::KeypadModifier, Qt::Key(press.key)));
    for (const BrowserKeyboardController::ShortcutBinding& binding : BrowserKeyboardController::shortcuts()) {
        if (binding.keys.contains(pressed))
            return true;
    }
    return false;
}

} // namespace

const QList<BrowserKeyboardController::ShortcutBinding>& BrowserKeyboardController::shortcuts()
{
    // Built once on the first call and shared afterwards; every Shortcut listed here needs its own
    // case in perform().
    static const QList<ShortcutBinding> table {
        { Shortcut::deleteSelection, { QKeySequence(Qt::CTRL | Qt::Key_Backspace) }, "deleteShortcut" },
        { Shortcut::newFolder, { QKeySequence(Qt::CTRL | Qt::Key_N) }, "newFolderShortcut" },
        { Shortcut::refresh, { QKeySequence(Qt::CTRL | Qt::Key_R) }, "refreshShortcut" },
        { Shortcut::goUpWithAlt, { QKeySequence(Qt::ALT | Qt::Key_Up) }, "goUpAltShortcut" },
        { Shortcut::goUp, { QKeySequence(Qt::CTRL | Qt::Key_Up) }, "goUpShortcut" },
        { Shortcut::selectNext, { QKeySequence(Qt::Key_Down) }, "selectNextShortcut" },
        { Shortcut::selectPrevious, { QKeySequence(Qt::Key_Up) }, "selectPreviousShortcut" },
        // The keypad's Enter is the same key to the user.
        { Shortcut::open, { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }, "openShortcut" },
        { Shortcut::openWithO, { QKeySequence(Qt::CTRL | Qt::Key_O) }, "openWithOShortcut" },
        { Shortcut::openWithDown, { QKeySequence(Qt::CTRL | Qt::Key_Down) }, "openWithDownShortcut" },
    };
    return table;
}

// The order of the checks is their precedence. For example, Escape in the search field clears the
// search even while Quick Look is open, because the textEditing check comes before the Quick Look
// check.
BrowserKeyboardController::KeyDecision BrowserKeyboardController::decide(
    const KeyPress& press, const KeyContext& context)
{
    // The dialog's text field takes every key.
    if (context.dialogWithTextOpen)
        return {};
    if (context.textEditing) {
        if (press.key == Qt::Key_Escape)
            return { KeyAction::clearSearch };
        return {};
    }
    if (press.key == Qt::Key_Escape && (context.quickLookOpen || context.quickLookPreparing))
        return { KeyAction::closeQuickLook };
    if (context.focusedControl != FocusedControl::none) {
        // Outside dialogs a button takes only Space by itself; Return and Enter press it as well.
        const bool plainReturn = (press.key == Qt::Key_Return || press.key == Qt::Key_Enter)
            && (press.modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Auto-repeat is excluded, so holding Return down presses the button only once.
        if (context.focusedControl == FocusedControl::button && plainReturn && !press.isAutoRepeat)
            return { KeyAction::pressFocusedButton };
        return {};
    }
    // Only the command keys are kept, so Shift+Ctrl+O still counts as Ctrl+O below.
    const Qt::KeyboardModifiers held = press.modifiers & commandKeys;
    if (held == Qt::ControlModifier && (press.key == Qt::Key_O || press.key == Qt::Key_Down))
        return { KeyAction::openOrPreview };
    // Shift does not matter: Shift+Space toggles as Space does.
    if (press.key == Qt::Key_Space && held == Qt::NoModifier)
        return { KeyAction::toggleQuickLook };
    // Menus and the window's shortcuts handle the rest of the combinations.
    if (held != Qt::NoModifier)
        return {};
    // A key that types nothing, such as an arrow or a function key, has empty text and passes
    // through; when the text holds several code points, only the first is used.
    const QList<uint> characters = press.text.toUcs4();
    if (characters.isEmpty() || !isTypeaheadCharacter(char32_t(characters.first())))
        return {};
    const char32_t first = characters.first();
    // Builds a one-character string from the first code point; a character outside the BMP becomes
    // a surrogate pair.
    return { KeyAction::typeahead, QString::fromUcs4(&first, 1) };
}

// Example: Down in the search field is passed through by decide(), because textEditing returns
// early, but it is selectNext's key, so the shortcut is held back and the field keeps its Down.
bool BrowserKeyboardController::holdsBackShortcuts(const KeyPress& press, const KeyContext& context)
{
    if (decide(press, context).consumes())
        return true;
    if (context.textEditing)
        return isShortcutKey(press);
    if (context.focusedControl != FocusedControl::none)
        return (press.modifiers & commandKeys) == Qt::NoModifier && isShortcutKey(press);
    return false;
}

BrowserKeyboardController::BrowserKeyboardController(
    FileBrowserViewModel& viewModel, BrowserQuickLook& quickLook, Commands commands)
    : m_viewModel(viewModel)
    , m_quickLook(quickLook)
    , m_commands(std::move(commands))
{
}

void BrowserKeyboardController::perform(Shortcut shortcut)
{
    switch (shortcut) {
    case Shortcut::deleteSelection:
        // Ctrl+Backspace asks for confirmation only when something is selected; with an empty
        // selection it does nothing.
        if (!m_viewModel.selectedItems().isEmpty())
            call(m_commands.requestDeleteConfirmation);
        break;
    case Shortcut::newFolder:
        call(m_commands.requestNewFolder);
        break;
    case Shortcut::refresh:
        call(m_commands.refresh);
        break;
    case Shortcut::goUpWithAlt:
    case Shortcut::goUp:
        call(m_commands.navigateUp);
        break;
    case Shortcut::selectNext:
        m_viewModel.selectNextItem();
        break;
    case Shortcut::selectPrevious:
        m_viewModel.selectPreviousItem();
        break;
    case Shortcut::open:
    case Shortcut::openWithO:
    case Shortcut::openWithDown:
        call(m_commands.openOrPreviewSelection);
        break;
    }
}

BrowserKeyboardController::KeyContext BrowserKeyboardController::contextWithQuickLook(
    KeyContext context) const
{
    context.quickLookOpen = m_quickLook.isPanelOpen();
    context.quickLookPreparing = m_quickLook.isPreparing();
    return context;
}

bool BrowserKeyboardController::handleKey(const KeyPress& press, KeyContext context)
{
    // The caller's context is copied and its Quick Look fields are overwritten, so callers need
    // not know the panel's state.
    const KeyDecision decision = decide(press, contextWithQuickLook(context));
    switch (decision.action) {
    case KeyAction::passThrough:
        return false;
    case KeyAction::clearSearch:
        m_viewModel.setSearchText({});
        call(m_commands.releaseKeyboardFocus);
        break;
    case KeyAction::closeQuickLook:
        m_quickLook.closeQuickLook();
        break;
    case KeyAction::openOrPreview:
        call(m_commands.openOrPreviewSelection);
        break;
    case KeyAction::toggleQuickLook:
        m_quickLook.performQuickLookForSelection();
        break;
    case KeyAction::typeahead:
        m_viewModel.handleTypeahead(decision.character);
        break;
    case KeyAction::pressFocusedButton:
        call(m_commands.pressFocusedButton);
        break;
    }
    // Every action other than passThrough consumes the key, in line with KeyDecision::consumes().
    return true;
}
