#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QShortcut;
class QWidget;

// Quit is the application's command, not one window's: the main windows carry it in their menu, and this
// gives its key to every other window of the application (the preview, the settings window, sheets and
// alerts) when it is shown, so that the key quits from whichever window has the keyboard. A window that
// carries the key already (a main window's Quit command) is left as it is, so that no key is claimed
// twice in one window.
class QuitShortcuts : public QObject {
    Q_OBJECT
public:
    // The key of the Quit command.
    static QKeySequence key();
    // The object name of the shortcut a window is given.
    static constexpr const char* shortcutName = "quitShortcut";

    // quit is called when the key is pressed in a window given the key. Covers the windows shown now,
    // then each window as it is shown, while it lives; the shortcuts it gave go with it.
    explicit QuitShortcuts(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitShortcuts() override;

    // Gives window the key, unless it carries it already.
    void cover(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool carriesKey(const QWidget& window);

    std::function<void()> m_quit;
    QList<QPointer<QShortcut>> m_given;
};
