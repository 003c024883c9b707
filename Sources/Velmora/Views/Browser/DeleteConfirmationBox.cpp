/*
 * Builds the warning box that asks before a delete: a destructive Delete and a Cancel, each named
 * for lookup by object name. Cancel answers both Return and Escape, and only a click on Delete
 * emits deleteConfirmed.
 */
#include "DeleteConfirmationBox.h"

#include "Services/Localization/LanguageManager.h"

#include <QPushButton>

DeleteConfirmationBox::DeleteConfirmationBox(QWidget* parent)
    : QMessageBox(parent)
{
    setObjectName(QStringLiteral("deleteConfirmation"));
    // Window-modal and deleted once closed, so each box gives a single answer and is then gone.
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setIcon(QMessageBox::Warning);
    setText(L10n::text(QStringLiteral("browser.deleteConfirm")));
    setWindowTitle(L10n::text(QStringLiteral("browser.delete")));
    QPushButton* remove
        = addButton(L10n::text(QStringLiteral("browser.delete")), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton = remove;
    QPushButton* cancel = addButton(L10n::text(QStringLiteral("browser.cancel")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Return must not delete: the safe answer is the default.
    setDefaultButton(cancel);
    setEscapeButton(cancel);
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        // Cancel, Escape and the window's close button all end without a signal.
        if (button == m_deleteButton)
            emit deleteConfirmed();
    });
}
