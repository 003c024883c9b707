/*
 * Picks the shown item that a typed character moves the selection to. Each keystroke is lowercased
 * and added to a buffer, which restarts with that keystroke when more than resetInterval has
 * passed since the previous one. A buffer that is one letter, or that letter repeated, cycles
 * through the items beginning with it, starting after the current item. Any other buffer selects
 * the first item whose lowercased name begins with the whole buffer, else the first that begins
 * with the last keystroke alone. The clock is passed in, so the timing can be driven from outside.
 */
#include "TypeaheadSearch.h"

#include "ViewModels/FileSelection.h"

#include <QTextBoundaryFinder>

namespace {

// Splits text into user-perceived characters, so a letter with combining marks counts as one when
// repeats are checked; toNextBoundary returns -1 after the last boundary, which ends the loop.
QStringList graphemesOf(const QString& text)
{
    QStringList graphemes;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        graphemes.append(text.mid(start, end - start));
        start = end;
    }
    return graphemes;
}

// One letter, or the same letter typed again and again.
bool isRepeatedLetter(const QStringList& graphemes)
{
    for (const QString& grapheme : graphemes) {
        if (grapheme != graphemes.first())
            return false;
    }
    return true;
}

// The prefix must already be lowercase, because only the name is lowercased here.
bool beginsWith(const FileItem& item, const QString& prefix)
{
    return item.name.toLower().startsWith(prefix);
}

} // namespace

TypeaheadSearch::TypeaheadSearch(Clock clock)
    : m_clock(std::move(clock))
{
}

std::optional<FileItem> TypeaheadSearch::type(
    const QString& character, const QList<FileItem>& shown, const std::optional<QString>& currentId)
{
    const auto now = m_clock();
    const QString typed = character.toLower();
    // The buffer and timestamp are updated before the empty checks, so even a keystroke that
    // selects nothing extends or restarts the buffer.
    if (!m_lastKeystroke || now - *m_lastKeystroke > resetInterval)
        m_buffer = typed;
    else
        m_buffer += typed;
    m_lastKeystroke = now;

    if (shown.isEmpty() || typed.isEmpty())
        return std::nullopt;
    // current is -1 when no item is current.
    const qsizetype current = currentId ? indexOfId(shown, *currentId) : -1;
    const QStringList graphemes = graphemesOf(m_buffer);
    // Typing "bbb" steps through the names beginning with b rather than looking for a name
    // beginning with "bbb".
    if (isRepeatedLetter(graphemes))
        return cycle(graphemes.first(), shown, current);
    return searchPrefix(typed, shown, current);
}

std::optional<FileItem> TypeaheadSearch::cycle(
    const QString& letter, const QList<FileItem>& shown, qsizetype current) const
{
    // With a1, b1, b2, c shown and b1 current, a b gives start 2 and selects b2; from b2, start 3
    // finds nothing in c or a1 and wraps round to b1.
    const qsizetype start = current >= 0 && beginsWith(shown.at(current), letter) ? current + 1 : 0;
    for (qsizetype step = 0; step < shown.size(); ++step) {
        const FileItem& item = shown.at((start + step) % shown.size());
        if (beginsWith(item, letter))
            return item;
    }
    return std::nullopt;
}

std::optional<FileItem> TypeaheadSearch::searchPrefix(
    const QString& typed, const QList<FileItem>& shown, qsizetype current)
{
    // The current item still matches the longer buffer, so the selection stays where it is.
    if (current >= 0 && beginsWith(shown.at(current), m_buffer))
        return std::nullopt;
    for (const FileItem& item : shown) {
        if (beginsWith(item, m_buffer))
            return item;
    }
    // For a buffer "ab" with no name beginning "ab" but one beginning "b", that item is chosen and
    // the buffer restarts as "b".
    for (const FileItem& item : shown) {
        if (beginsWith(item, typed)) {
            m_buffer = typed;
            return item;
        }
    }
    return std::nullopt;
}
