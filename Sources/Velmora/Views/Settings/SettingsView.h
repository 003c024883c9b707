#pragma once

#include <QWidget>

class LanguageManager;
class QTabWidget;
class UpdateCheckerService;

// The settings window's content: the General, Sync and About tabs at a fixed size. It keeps nothing of
// its own; the language goes to the shared language manager and the update check to the shared
// checker, so what is chosen here shows in every window.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 520;
    static constexpr int fixedHeight = 380;

    SettingsView(
        LanguageManager& languageManager, UpdateCheckerService& updateChecker, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void drawTabSymbols();

    LanguageManager& m_languageManager;
    QTabWidget* m_tabs = nullptr;
};
