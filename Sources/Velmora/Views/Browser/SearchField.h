#pragma once

#include "Views/Browser/SearchFieldController.h"

#include <QLineEdit>
#include <QString>

class QEvent;
class QKeyEvent;

// A compact filter field with a clear button. Its text is bound to an owner's text through the
// controller's actions: edits are written there at once, and showText() brings the owner's text back.
// Escape, Return and the arrow keys are taken before the window's shortcuts see them.
class SearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit SearchField(
        const QString& placeholder, SearchFieldController::Actions actions, QWidget* parent = nullptr);

    // Replaces the contents with the owner's text unless they already are that text.
    void showText(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SearchFieldController m_controller;
    SearchFieldController::Field m_field;
};
