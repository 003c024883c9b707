/*
 * A back/forward list of visited folders plus a position into it; record cuts off the forward part
 * before appending, and the steps only move the position.
 */
#include "NavigationHistory.h"

void NavigationHistory::reset(const QString& path)
{
    m_entries = QStringList { path };
    m_index = 0;
}

void NavigationHistory::record(const QString& path)
{
    // Example: with [a,b,c] at 0, recording d gives [a,d] at 1; recording a instead gives [a] at
    // 0.
    if (canGoForward())
        m_entries.erase(m_entries.begin() + m_index + 1, m_entries.end());
    if (m_entries.isEmpty() || m_entries.last() != path) {
        m_entries.append(path);
        m_index = int(m_entries.size()) - 1;
    }
}

std::optional<QString> NavigationHistory::stepBack()
{
    if (!canGoBack())
        return std::nullopt;
    --m_index;
    return m_entries.at(m_index);
}

std::optional<QString> NavigationHistory::stepForward()
{
    if (!canGoForward())
        return std::nullopt;
    ++m_index;
    return m_entries.at(m_index);
}
