#pragma once

#include "Models/Files/FileItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// Letters typed while a browser pane has the focus jump to the entry whose name begins with them.
//
// Keystrokes less than resetInterval apart (at most that long) build up a buffer; a longer pause starts
// it anew. Names are matched by prefix, both lower-cased plainly (not by the locale's rules). A buffer
// of one letter, or of one letter typed repeatedly, cycles through the entries beginning with that
// letter, from just after the current entry when that one begins with it. A buffer of different
// letters leaves the current entry when its name already begins with the buffer, else finds the
// first entry that does; failing that the first entry beginning with the letter just typed, which
// then starts the buffer anew; failing that too nothing is chosen and the buffer keeps growing.
class TypeaheadSearch {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds resetInterval { 800 };

    explicit TypeaheadSearch(Clock clock = std::chrono::steady_clock::now);

    // One typed character (a grapheme: one or more UTF-16 units) over the entries as shown, from the
    // current entry (by identity; absent, or not shown, for none). Returns the entry to select, if any.
    // The keystroke and its time are recorded even when nothing is shown.
    std::optional<FileItem> type(
        const QString& character, const QList<FileItem>& shown, const std::optional<QString>& currentId);
    // The same over the names of any shown list (the app list's display names), from the entry at
    // current (-1 for none). Returns the index of the entry to select, if any.
    std::optional<qsizetype> typeIndex(const QString& character, const QStringList& names, qsizetype current);

    const QString& buffer() const { return m_buffer; }
    // Absent until the first keystroke: the distant past.
    std::optional<std::chrono::steady_clock::time_point> lastKeystrokeTime() const { return m_lastKeystroke; }

private:
    std::optional<qsizetype> cycle(const QString& letter, const QStringList& names, qsizetype current) const;
    std::optional<qsizetype> searchPrefix(const QString& typed, const QStringList& names, qsizetype current);

    Clock m_clock;
    QString m_buffer;
    std::optional<std::chrono::steady_clock::time_point> m_lastKeystroke;
};
