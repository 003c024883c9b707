#include "SyncEmptiedFolders.h"

#include "Services/Sync/SyncPath.h"

#include <algorithm>

namespace {

// Adds folder and each folder that holds it, up to the first one there already (whose own are too);
// never "", the pair's folder.
void addWithItsHolders(QString folder, QSet<QString>& folders)
{
    for (; !folder.isEmpty() && !folders.contains(folder); folder = SyncPath::parent(folder))
        folders.insert(folder);
}

} // namespace

SyncEmptiedFolders::SyncEmptiedFolders(SyncFileMap scannedFiles, QStringList scannedFolders)
    : m_scannedFiles(std::move(scannedFiles))
    , m_scannedFolders(std::move(scannedFolders))
{
}

void SyncEmptiedFolders::noteRemoved(const QString& relativePath)
{
    m_removed.insert(relativePath);
}

QStringList SyncEmptiedFolders::folders() const
{
    QSet<QString> removedFrom;
    for (const QString& path : m_removed)
        addWithItsHolders(SyncPath::parent(path), removedFrom);
    if (removedFrom.isEmpty())
        return {};
    // Held by what stays: a file the run left, or a folder it removed nothing from.
    QSet<QString> held;
    for (auto file = m_scannedFiles.cbegin(); file != m_scannedFiles.cend(); ++file) {
        if (!m_removed.contains(file.key()))
            addWithItsHolders(SyncPath::parent(file.key()), held);
    }
    for (const QString& folder : m_scannedFolders) {
        if (!removedFrom.contains(folder))
            addWithItsHolders(SyncPath::parent(folder), held);
    }
    QStringList emptied;
    for (const QString& folder : removedFrom) {
        if (!held.contains(folder))
            emptied.append(folder);
    }
    std::sort(emptied.begin(), emptied.end(), [](const QString& one, const QString& other) {
        const qsizetype oneDepth = one.count(QLatin1Char('/'));
        const qsizetype otherDepth = other.count(QLatin1Char('/'));
        return oneDepth != otherDepth ? oneDepth > otherDepth : one < other;
    });
    return emptied;
}
