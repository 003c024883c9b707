/*
 * Keeps a time-stamped keystroke buffer and picks an entry index from it. type maps the entries to
 * names and the current id to an index. typeIndex then updates the buffer and chooses between
 * cycling through one letter and a prefix search.
 */
#include "TypeaheadSearch.h"

#include "ViewModels/Browser/FileSelection.h"

#include <QTextBoundaryFinder>

namespace {

QStringList graphemesOf(const QString& text)
{
    QStringList graphemes;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary gives -1 after the last boundary, which ends the loop; an empty text yields
    // no graphemes.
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

bool beginsWith(const QString& name, const QString& prefix)
{
    // Only the name is lower-cased here; callers pass prefixes that are already lower-cased.
    return name.toLower().startsWith(prefix);
}

} // namespace

TypeaheadSearch::TypeaheadSearch(Clock clock)
    : m_clock(std::move(clock))
{
}

std::optional<FileItem> TypeaheadSearch::type(
    const QString& character, const QList<FileItem>& shown, const std::optional<QString>& currentId)
{
    QStringList names;
    names.reserve(shown.size());
    for (const FileItem& item : shown)
        names.append(item.name);
    const qsizetype current = currentId ? indexOfId(shown, *currentId) : -1;
    const std::optional<qsizetype> chosen = typeIndex(character, names, current);
    if (!chosen)
        return std::nullopt;
    return shown.at(*chosen);
}

std::optional<qsizetype> TypeaheadSearch::typeIndex(
    const QString& character, const QStringList& names, qsizetype current)
{
    const auto now = m_clock();
    const QString typed = character.toLower();
    // The pause is compared strictly: keys 800 ms apart still join the buffer, while 801 ms starts
    // it anew.
    if (!m_lastKeystroke || now - *m_lastKeystroke > resetInterval)
        m_buffer = typed;
    else
        m_buffer += typed;
    m_lastKeystroke = now;

    if (names.isEmpty() || typed.isEmpty())
        return std::nullopt;
    // An out-of-range current counts as none.
    if (current >= names.size())
        current = -1;
    const QStringList graphemes = graphemesOf(m_buffer);
    if (isRepeatedLetter(graphemes))
        return cycle(graphemes.first(), names, current);
    return searchPrefix(typed, names, current);
}

std::optional<qsizetype> TypeaheadSearch::cycle(
    const QString& letter, const QStringList& names, qsizetype current) const
{
    // Example: with names apple, Avocado, banana, current 0 and "a" typed, the search starts at 1
    // and chooses Avocado; with current 2 it starts at 0 and chooses apple.
    const qsizetype start = current >= 0 && beginsWith(names.at(current), letter) ? current + 1 : 0;
    for (qsizetype step = 0; step < names.size(); ++step) {
        const qsizetype index = (start + step) % names.size();
        if (beginsWith(names.at(index), letter))
            return index;
    }
    return std::nullopt;
}

std::optional<qsizetype> TypeaheadSearch::searchPrefix(
    const QString& typed, const QStringList& names, qsizetype current)
{
    // Absent here means the current entry stays, since it already matches.
    if (current >= 0 && beginsWith(names.at(current), m_buffer))
        return std::nullopt;
    for (qsizetype index = 0; index < names.size(); ++index) {
        if (beginsWith(names.at(index), m_buffer))
            return index;
    }
    for (qsizetype index = 0; index < names.size(); ++index) {
        if (beginsWith(names.at(index), typed)) {
            // Example: buffer "bx" matches nothing and "x" was typed, so the first name starting
            // with x is chosen and the buffer becomes "x".
            m_buffer = typed;
            return index;
        }
    }
    return std::nullopt;
}
