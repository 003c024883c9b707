#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The folders a browser pane has visited, oldest first, and the position of the one on screen
// (-1 while nothing was recorded). Recording a folder drops every entry after the position and
// appends the folder unless it equals the last entry, so two neighbouring entries are never equal;
// back and forward only move the position.
class NavigationHistory {
public:
    const QStringList& entries() const { return m_entries; }
    int index() const { return m_index; }

    bool canGoBack() const { return m_index >= 1; }
    bool canGoForward() const { return m_index >= 0 && m_index < m_entries.size() - 1; }

    // The one starting folder at position 0.
    void reset(const QString& path);
    void record(const QString& path);
    // Moves the position one entry back or forward and returns the folder there; absent (and nothing
    // moved) at either end.
    std::optional<QString> stepBack();
    std::optional<QString> stepForward();

    bool operator==(const NavigationHistory&) const = default;

private:
    QStringList m_entries;
    int m_index = -1;
};
