#pragma once

#include "Views/Shell/AppContext.h"

#include <QMainWindow>

class ContentView;
class QAction;
class QMenu;

// One main window: the window frame around a ContentView, with the application's menu commands.
// While it is open it holds one listener of the shared device manager: it starts listening when it is
// first shown and stops when it is hidden or closed, so each window adds exactly one start and one stop
// and the manager keeps listening while any main window is open. Minimising is not hiding.
//
// The commands that reach beyond the window (another window, the settings window, quitting) are
// announced as signals for the application object.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    ContentView& contentView() { return *m_contentView; }
    AppContext& context() const { return m_context; }
    bool isListening() const { return m_listening; }

    static constexpr QSize defaultSize { 1200, 800 };

signals:
    void newWindowRequested();
    void settingsRequested();
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createMenus();
    QAction* addCommand(
        QMenu& menu, const QString& objectName, const QString& text, const QKeySequence& shortcut);
    void startListening();
    void stopListening();

    AppContext& m_context;
    ContentView* m_contentView;
    bool m_listening = false;
    bool m_checkedForUpdates = false;
};
