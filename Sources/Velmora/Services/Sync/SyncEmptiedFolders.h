#pragma once

#include "Models/Sync/SyncFileEntry.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The folders of one side of a pair that a run empties by removing files (the sources of its moves), as
// far as the run can tell from its scan of that side: a folder every file of which the scan saw the run
// removed, and every folder of which the scan saw is such a folder too. Told once the removals are done,
// so that the run looks at each such folder once, deepest first, instead of reading a folder again after
// each file it removes from it. The look decides: what a scan does not show (hidden items, anything
// saved since) keeps a folder.
class SyncEmptiedFolders {
public:
    // The scan of the side: its files, and every folder it entered, by relative path.
    SyncEmptiedFolders(SyncFileMap scannedFiles, QStringList scannedFolders);

    // The scan's file of that relative path is gone.
    void noteRemoved(const QString& relativePath);
    // By relative path, each below every folder that holds it; never "", the pair's folder itself.
    QStringList folders() const;

private:
    SyncFileMap m_scannedFiles;
    QStringList m_scannedFolders;
    QSet<QString> m_removed;
};
