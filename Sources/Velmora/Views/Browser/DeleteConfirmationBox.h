#pragma once

#include <QMessageBox>

// Asks before the selected entries are deleted: "Delete selected items?" with a destructive Delete and
// a Cancel. Open it with open(); the answer arrives as deleteConfirmed() (nothing on cancel).
class DeleteConfirmationBox : public QMessageBox {
    Q_OBJECT

public:
    explicit DeleteConfirmationBox(QWidget* parent = nullptr);

    QAbstractButton* deleteButton() const { return m_deleteButton; }

signals:
    void deleteConfirmed();

private:
    QAbstractButton* m_deleteButton;
};
