/*
 * Declares the About tab, which keeps references to the shared language manager and update checker
 * for its version line, so both must outlive the tab.
 */
#pragma once

#include <QWidget>

class LanguageManager;
class QLabel;
class UpdateCheckerService;

// The application's icon, name, running version and a short description.
class AboutSettingsTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString description = QStringLiteral(
        "Direct iPhone, iPad & Android file manager built for Linux with high-speed USB transfer, subfolder "
        "support, QuickLook media previews, and automated folder sync.");

    AboutSettingsTab(
        LanguageManager& languageManager, UpdateCheckerService& updateChecker, QWidget* parent = nullptr);

private:
    void retranslate();

    LanguageManager& m_languageManager;
    UpdateCheckerService& m_updateChecker;
    QLabel* m_version = nullptr;
};
