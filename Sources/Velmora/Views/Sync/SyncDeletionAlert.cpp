/*
 * Builds the warning message box for a pending sync deletion from DeletionAlertContent. The title
 * serves as both the window title and the main text, with the content's message and details below.
 * It keeps pointers to the two buttons so answeredDelete can compare the clicked one.
 */
#include "SyncDeletionAlert.h"

#include "ViewModels/Sync/DeletionAlertContent.h"

#include <QPushButton>

SyncDeletionAlert::SyncDeletionAlert(const QList<DeletionCandidate>& candidates, QWidget* parent)
    : QMessageBox(parent)
{
    setObjectName(QStringLiteral("syncDeletionAlert"));
    const DeletionAlertContent content = DeletionAlertContent::of(candidates);
    setIcon(QMessageBox::Warning);
    setWindowTitle(DeletionAlertContent::title);
    // Plain text keeps file names in the message from being read as rich-text markup.
    setTextFormat(Qt::PlainText);
    setText(DeletionAlertContent::title);
    setInformativeText(content.message);
    setDetailedText(content.details);
    m_delete = addButton(DeletionAlertContent::deleteButton, QMessageBox::DestructiveRole);
    m_delete->setObjectName(QStringLiteral("deleteFilesButton"));
    m_skip = addButton(DeletionAlertContent::skipButton, QMessageBox::RejectRole);
    m_skip->setObjectName(QStringLiteral("skipDeletionsButton"));
    setEscapeButton(m_skip);
    // Return keeps the files: deleting takes a deliberate click.
    setDefaultButton(static_cast<QPushButton*>(m_skip));
}
