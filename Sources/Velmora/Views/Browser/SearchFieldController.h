#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <optional>

// The rules of a filter field, apart from the widget: its text is a two-way binding to its owner's text,
// written at every edit; Escape empties it and gives up the keyboard focus; Return gives up the focus and
// submits; the down and up arrows ask the owner to move its selection while the focus stays in the
// field. These four keys are always taken, also when the owner set no action for them, so the field's
// own handling (moving the caret) and the window's shortcuts never see them.
class SearchFieldController {
public:
    enum class Command { cancel, submit, moveDown, moveUp };

    struct Actions {
        // The binding: the owner's text becomes the field's text.
        std::function<void(const QString& text)> writeText;
        std::function<void()> onSubmit;
        std::function<void()> onMoveDown;
        std::function<void()> onMoveUp;
    };

    // What a command does to the field itself.
    struct Field {
        std::function<void(const QString& text)> setText;
        std::function<void()> releaseFocus;
    };

    explicit SearchFieldController(Actions actions);

    // The command of a key pressed in the field: Escape, Return (also the keypad's Enter) and the bare
    // arrow keys; nothing for any other key or a key held with Shift, Ctrl, Alt or Meta, which the field
    // handles as text editing.
    static std::optional<Command> commandForKey(int key, Qt::KeyboardModifiers modifiers);

    // After every edit: the owner's text follows at once.
    void textEdited(const QString& text) const;
    // The text the field must show when its owner's text is bound, or nothing when the field already
    // shows it (so the caret and selection stay).
    static std::optional<QString> textToShow(const QString& shown, const QString& bound);
    // Carries out a command; true when it is handled, which every command is.
    bool perform(Command command, const Field& field) const;

private:
    static void call(const std::function<void()>& action);

    Actions m_actions;
};
