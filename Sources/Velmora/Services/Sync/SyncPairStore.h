#pragma once

#include "Models/Sync/SyncPair.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QSettings;

// The stored list of sync pairs: one JSON array under "Velmora_SyncPairs".
//
// A stored value that cannot be read loads as an empty list, and the next save would replace it with
// whatever the list holds then. So that one malformed pair never costs the user the others, that value
// is first copied, unchanged, to a backup key ("Velmora_SyncPairs_Unreadable", or the first of
// "…_Unreadable_2", "…_Unreadable_3"… that is free or already holds it) and the copy is logged.
class SyncPairStore {
public:
    static inline const QString key = QStringLiteral("Velmora_SyncPairs");
    static inline const QString backupKeyBase = QStringLiteral("Velmora_SyncPairs_Unreadable");

    // settings must outlive the store.
    explicit SyncPairStore(QSettings& settings);

    // The stored list in order; empty when nothing is stored or the stored value cannot be read.
    QList<SyncPair> load();
    // Writes the pairs as they are given (callers store the pairs' storedCopy()). Nothing is written
    // when they cannot be encoded.
    void save(const QList<SyncPair>& pairs);

    // Where the unreadable value met by load() was copied, once save() has copied it.
    const std::optional<QString>& backupKey() const { return m_backupKey; }

private:
    void backUpUnreadableValue();
    QString freeBackupKey(const QVariant& value) const;

    QSettings& m_settings;
    std::optional<QVariant> m_unreadableValue; // met by load(), not yet copied
    std::optional<QString> m_backupKey;
};
