#pragma once

#include <QWidget>

class ActivitySpinner;
class LanguageManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class UpdateCheckerService;

// The interface language and the update check. The language picker writes the shared language
// manager, which changes every window's texts at once; the button starts a check the user asked for.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT
public:
    GeneralSettingsTab(
        LanguageManager& languageManager, UpdateCheckerService& updateChecker, QWidget* parent = nullptr);

private:
    QWidget* createLanguageSection();
    QWidget* createUpdatesSection();
    void retranslate();
    void showSelectedLanguage();
    void showCheckingState();

    LanguageManager& m_languageManager;
    UpdateCheckerService& m_updateChecker;
    QLabel* m_languageLabel = nullptr;
    QComboBox* m_languagePicker = nullptr;
    QLabel* m_languageDescription = nullptr;
    QCheckBox* m_autoCheckSwitch = nullptr;
    QPushButton* m_checkButton = nullptr;
    ActivitySpinner* m_spinner = nullptr;
};
