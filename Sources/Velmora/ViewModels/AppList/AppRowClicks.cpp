/*
 * Turns presses on app rows into highlight and open requests. press counts the presses of one
 * series on one row and, on the second, schedules an opening through m_defer. A numbered token in
 * m_pendingOpen lets any later press cancel that opening before it runs.
 */
#include "AppRowClicks.h"

#include <QTimer>

AppRowClicks::AppRowClicks(std::chrono::milliseconds interval, Defer defer, QObject* parent)
    : QObject(parent)
    , m_interval(interval)
    , m_defer(std::move(defer))
{
    if (!m_defer) {
        // The default timer has this object as its context, so it is dropped if this object goes
        // first.
        m_defer = [this](std::chrono::milliseconds wait, std::function<void()> action) {
            QTimer::singleShot(wait, this, std::move(action));
        };
    }
}

void AppRowClicks::press(const QString& bundleIdentifier, quint64 timestamp, bool isDoubleClick)
{
    const bool sameRow = m_row == bundleIdentifier;
    if (isDoubleClick) {
        // The window system has timed the first two presses itself.
        m_count = sameRow ? 2 : 1;
    } else {
        const bool continues
            = sameRow && timestamp >= m_lastPress && timestamp - m_lastPress < quint64(m_interval.count());
        m_count = continues ? m_count + 1 : 1;
    }
    m_row = bundleIdentifier;
    m_lastPress = timestamp;
    // Any press calls off an opening that still waits.
    m_pendingOpen = 0;
    if (m_count != 2) {
        emit highlightRequested(bundleIdentifier);
        return;
    }
    const quint64 opening = ++m_lastOpen;
    m_pendingOpen = opening;
    m_defer(m_interval, [this, opening, bundleIdentifier] {
        // A press in between (which zeroes the token) or a newer opening makes this opening stale.
        if (m_pendingOpen != opening)
            return;
        m_pendingOpen = 0;
        emit openRequested(bundleIdentifier);
    });
}
