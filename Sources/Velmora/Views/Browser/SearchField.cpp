/*
 * Joins a line edit to a SearchFieldController. User edits go to the owner through the controller.
 * Escape, Return and arrow presses run the controller's commands against m_field, whose functions
 * set this widget's text and clear its focus. showText replaces the text only when it differs.
 */
#include "Views/Browser/SearchField.h"

#include <QEvent>
#include <QKeyEvent>

#include <utility>

SearchField::SearchField(const QString& placeholder, SearchFieldController::Actions actions, QWidget* parent)
    : QLineEdit(parent)
    , m_controller(std::move(actions))
    , m_field { [this](const QString& text) { setText(text); }, [this] { clearFocus(); } }
{
    setPlaceholderText(placeholder);
    setClearButtonEnabled(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont small = font();
    // Shrinks the font to 85 percent, so 12 points becomes 10.2. A font sized in pixels reports a
    // point size of -1 and falls back to 9 points.
    small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() * 0.85 : 9);
    setFont(small);
    // textEdited, unlike textChanged, is the user's edit (the clear button included), never showText().
    QObject::connect(
        this, &QLineEdit::textEdited, this, [this](const QString& text) { m_controller.textEdited(text); });
}

void SearchField::showText(const QString& text)
{
    if (const auto shown = SearchFieldController::textToShow(this->text(), text))
        setText(*shown);
}

bool SearchField::event(QEvent* event)
{
    // The window's shortcuts (the arrows and Return of the listing) would take these keys first.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the ShortcutOverride makes Qt deliver the key to this field as a plain key
        // press instead of firing a shortcut; keyPressEvent then handles it.
        if (SearchFieldController::commandForKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    if (const auto command = SearchFieldController::commandForKey(event->key(), event->modifiers())) {
        // perform handles every command, so a command key never reaches QLineEdit's own caret
        // handling.
        if (m_controller.perform(*command, m_field)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
