#pragma once

#include "Models/Sync/SyncFileEntry.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The files of one side of a sync pair (a scan or base entries) by the canonical form of their relative
// paths, so that a name written composed on one side and decomposed on the other (é as one code point
// or as e and a combining accent) names one file. Each side keeps its own spelling for the paths it
// acts on: a copy replaces the file of that spelling instead of placing a second one beside it.
//
// Should one side hold two spellings of one name (possible on Linux and Android file systems), the
// first in code point order stands for the path and the other is left out of the run.
class SyncPathIndex {
public:
    SyncPathIndex() = default;
    // files must outlive the index.
    explicit SyncPathIndex(const SyncFileMap& files);

    // Unicode Normalization Form C.
    static QString canonical(const QString& relativePath);

    bool isEmpty() const { return m_spellings.isEmpty(); }
    qsizetype size() const { return m_spellings.size(); }
    // This side's spelling of the path whose canonical form is given; null when the side lacks it.
    QString spelling(const QString& canonicalPath) const { return m_spellings.value(canonicalPath).spelling; }
    bool contains(const QString& canonicalPath) const { return m_spellings.contains(canonicalPath); }
    // The entry of that path; nullptr when the side lacks it.
    const SyncFileEntry* entry(const QString& canonicalPath) const
    {
        const auto found = m_spellings.constFind(canonicalPath);
        return found == m_spellings.cend() ? nullptr : found->entry;
    }
    // Every canonical path of the side.
    QStringList canonicalPaths() const { return m_spellings.keys(); }

private:
    struct File {
        QString spelling;
        const SyncFileEntry* entry = nullptr; // in the map the index was made from
    };
    QHash<QString, File> m_spellings; // by canonical form
};
