#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// What the presses of the mouse on the app list's rows mean. Presses on one row, each within the
// double-click interval of the one before it, make one series: its second press (the one the window
// system reports as a double click) opens the app, every other press (the first, the third of a triple
// click and on) only highlights the row. The opening waits until the interval after the second press
// has passed without a further press, so that the third press of a triple click can still call it off:
// only a double click opens.
//
// Lives on the GUI thread.
class AppRowClicks : public QObject {
    Q_OBJECT
public:
    // Runs the action once the time has passed (a single-shot timer); tests run it when they choose.
    using Defer = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    // interval: the desktop's double-click interval.
    explicit AppRowClicks(std::chrono::milliseconds interval, Defer defer = {}, QObject* parent = nullptr);

    // A press of the left button on the row of that app, at the event's time in milliseconds;
    // isDoubleClick when the window system took it for the second press of a double click.
    void press(const QString& bundleIdentifier, quint64 timestamp, bool isDoubleClick = false);
    // A double click's opening waits for the interval to pass.
    bool isOpeningPending() const { return m_pendingOpen != 0; }

signals:
    void highlightRequested(const QString& bundleIdentifier);
    void openRequested(const QString& bundleIdentifier);

private:
    std::chrono::milliseconds m_interval;
    Defer m_defer;
    std::optional<QString> m_row; // the row of the series
    quint64 m_lastPress = 0;
    int m_count = 0;
    // The number of the opening that waits; a later press makes it stale.
    quint64 m_pendingOpen = 0;
    quint64 m_lastOpen = 0;
};
