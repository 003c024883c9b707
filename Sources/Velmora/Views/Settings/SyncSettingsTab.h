#pragma once

#include <QWidget>

// Two fixed notes on folder sync; pairs themselves are managed from the file browser.
class SyncSettingsTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString introduction
        = QStringLiteral("Folder Sync allows pairing folders between your Computer and devices.");
    static inline const QString managementHint
        = QStringLiteral("Sync pairs can be managed per folder in the main file browser toolbar.");

    explicit SyncSettingsTab(QWidget* parent = nullptr);
};
