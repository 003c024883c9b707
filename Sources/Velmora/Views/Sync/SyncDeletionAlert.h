#pragma once

#include "Services/Sync/DeletionCandidate.h"

#include <QList>
#include <QMessageBox>

class QAbstractButton;

// The question a sync run asks before it deletes files on the other side: "Delete Files" or "Skip
// Deletions" (also Escape and closing). The message names the first three files; the details list
// every one.
class SyncDeletionAlert : public QMessageBox {
    Q_OBJECT
public:
    explicit SyncDeletionAlert(const QList<DeletionCandidate>& candidates, QWidget* parent = nullptr);

    QAbstractButton* deleteButton() const { return m_delete; }
    QAbstractButton* skipButton() const { return m_skip; }
    // Whether the user chose to delete; false for every other way the alert ended.
    bool answeredDelete() const { return clickedButton() == m_delete; }

private:
    QAbstractButton* m_delete;
    QAbstractButton* m_skip;
};
