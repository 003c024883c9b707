#include "SyncPathIndex.h"

#include "Services/DiagnosticsLogger.h"

namespace {

bool isPlainAscii(const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

SyncPathIndex::SyncPathIndex(const SyncFileMap& files)
    : m_files(&files)
{
    m_spellings.reserve(files.size());
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString& spelling = file.key();
        const QString form = canonical(spelling);
        const auto present = m_spellings.find(form);
        if (present == m_spellings.end()) {
            m_spellings.insert(form, spelling);
            continue;
        }
        qCWarning(DiagnosticsLogger::shared().transfer,
            "Sync leaves out %s: the same side holds the name spelt another way",
            qUtf8Printable(qMax(spelling, present.value())));
        if (spelling < present.value())
            present.value() = spelling;
    }
}

QString SyncPathIndex::canonical(const QString& relativePath)
{
    // Most names are plain ASCII, which every normalization form leaves as it is.
    if (isPlainAscii(relativePath))
        return relativePath;
    return relativePath.normalized(QString::NormalizationForm_C);
}

const SyncFileEntry* SyncPathIndex::entry(const QString& canonicalPath) const
{
    const auto spelling = m_spellings.constFind(canonicalPath);
    if (spelling == m_spellings.cend())
        return nullptr;
    const auto found = m_files->constFind(spelling.value());
    return found == m_files->cend() ? nullptr : &found.value();
}
