/*
 * Maps keys to the four field commands and carries them out through optional callbacks. A missing
 * callback is skipped, but the command still counts as handled. Edits reach the owner only through
 * textEdited, which cancel also uses to empty the owner's text.
 */
#include "Views/Browser/SearchFieldController.h"

#include <utility>

SearchFieldController::SearchFieldController(Actions actions)
    : m_actions(std::move(actions))
{
}

std::optional<SearchFieldController::Command> SearchFieldController::commandForKey(
    int key, Qt::KeyboardModifiers modifiers)
{
    // Arrow keys and Enter carry the keypad flag on some keyboards; it does not change their meaning.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Escape:
        return Command::cancel;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Command::submit;
    case Qt::Key_Down:
        return Command::moveDown;
    case Qt::Key_Up:
        return Command::moveUp;
    default:
        return std::nullopt;
    }
}

void SearchFieldController::textEdited(const QString& text) const
{
    if (m_actions.writeText)
        m_actions.writeText(text);
}

std::optional<QString> SearchFieldController::textToShow(const QString& shown, const QString& bound)
{
    if (shown == bound)
        return std::nullopt;
    return bound;
}

bool SearchFieldController::perform(Command command, const Field& field) const
{
    switch (command) {
    case Command::cancel:
        // The owner is written here directly because setting the field's text from code is not an
        // edit, so textEdited would not run for it.
        textEdited(QString());
        if (field.setText)
            field.setText(QString());
        call(field.releaseFocus);
        return true;
    case Command::submit:
        // Focus is given up before onSubmit runs, so the owner acts on a field that no longer has
        // the focus.
        call(field.releaseFocus);
        call(m_actions.onSubmit);
        return true;
    case Command::moveDown:
        call(m_actions.onMoveDown);
        return true;
    case Command::moveUp:
        call(m_actions.onMoveUp);
        return true;
    }
    return false;
}

void SearchFieldController::call(const std::function<void()>& action)
{
    if (action)
        action();
}
