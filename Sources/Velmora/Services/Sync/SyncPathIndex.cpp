/*
 * Indexes one side's files by the NFC form of their relative paths, keeping each file's own
 * spelling and a pointer into the map it came from. When two spellings fold to one form, the one
 * that is smaller by QString comparison is kept, and the other is logged and dropped.
 */
#include "SyncPathIndex.h"

#include "Platform/DiagnosticsLogger.h"

namespace {

bool isPlainAscii(const QString& text)
{
    for (const QChar character : text) {
        // Any UTF-16 unit at or above 0x80, a surrogate half included, sends the path to
        // normalization.
        if (character.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

SyncPathIndex::SyncPathIndex(const SyncFileMap& files)
{
    m_spellings.reserve(files.size());
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString& spelling = file.key();
        const QString form = canonical(spelling);
        const auto present = m_spellings.find(form);
        if (present == m_spellings.end()) {
            m_spellings.insert(form, File { spelling, &file.value() });
            continue;
        }
        qCWarning(DiagnosticsLogger::shared().transfer,
            "Sync leaves out %s: the same side holds the name spelt another way",
            qUtf8Printable(qMax(spelling, present->spelling)));
        // The smaller spelling wins whichever comes first in the map's order, so the outcome does
        // not depend on iteration order.
        if (spelling < present->spelling)
            *present = File { spelling, &file.value() };
    }
}

QString SyncPathIndex::canonical(const QString& relativePath)
{
    // Most names are plain ASCII, which every normalization form leaves as it is.
    if (isPlainAscii(relativePath))
        return relativePath;
    return relativePath.normalized(QString::NormalizationForm_C);
}
