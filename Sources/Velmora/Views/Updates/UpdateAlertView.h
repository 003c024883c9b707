#pragma once

#include "Models/Updates/UpdateInfo.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class UpdateCheckerService;

// The sheet that offers a newer version: the two version numbers, the release notes as plain text and
// three choices. Every choice clears the service's offer; Escape counts as "Remind Me Later" and
// Return as "Visit Homepage". Open it with open() so that it is modal to its window only.
class UpdateAlertView : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 480;
    static constexpr int notesHeight = 120;

    UpdateAlertView(UpdateCheckerService& service, UpdateInfo update, QWidget* parent = nullptr);

    const UpdateInfo& update() const { return m_update; }

    // Escape, the window's close button and "Remind Me Later" all end here.
    void reject() override;

private:
    QWidget* createHeader();
    QWidget* createReleaseNotes();
    QWidget* createButtons();

    UpdateCheckerService& m_service;
    UpdateInfo m_update;
};
