#pragma once

#include "ViewModels/Browser/ItemNameValidator.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A small window-modal dialog that asks for one name: an optional message, a field with a placeholder, a
// line that says why
// the name cannot be used, and an accept and a cancel button. The accept button (and Return) works only
// while the validator takes the name. Open it with open(); the answer arrives as nameChosen().
class ItemNameDialog : public QDialog {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString placeholder;
        QString acceptButton;
        QString cancelButton;
        // Shown under the title when not empty.
        QString message;
    };

    ItemNameDialog(const Texts& texts, ItemNameValidator::ProblemOf problemOf, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_field; }
    QPushButton* acceptButton() const;
    QLabel* problemLabel() const { return m_problem; }

signals:
    // The name as typed (the view model trims it).
    void nameChosen(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateState();
    // Makes the dialog as tall as its message and the line of the problem need at its width, whatever
    // the font: both wrap, and a window does not grow for wrapped lines by itself.
    void fitToContent();

    ItemNameValidator* m_validator;
    QLineEdit* m_field;
    QLabel* m_problem;
    QDialogButtonBox* m_buttons;
};
