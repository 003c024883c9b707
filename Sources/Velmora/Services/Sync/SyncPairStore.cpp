/*
 * Keeps the sync pair list as encoded bytes under one QSettings key and writes it through with
 * sync(). load() remembers any value it cannot decode; the next save() first copies that value to
 * a backup key and only then overwrites the main key. The backup therefore depends on load()
 * having run before save() on the same store.
 */
#include "SyncPairStore.h"

#include "Platform/JSONDecodingError.h"
#include "Platform/DiagnosticsLogger.h"

#include <QSettings>

SyncPairStore::SyncPairStore(QSettings& settings)
    : m_settings(settings)
{
}

QList<SyncPair> SyncPairStore::load()
{
    const QVariant stored = m_settings.value(key);
    // A missing key is a plain empty list and leaves nothing to back up.
    if (!stored.isValid())
        return {};
    try {
        // The list is stored as bytes; a text, number or list under the key is not a stored list.
        if (stored.metaType() != QMetaType::fromType<QByteArray>())
            throw JSONDecodingError::typeMismatch(QStringLiteral("data"), {});
        return SyncPair::decodeList(stored.toByteArray());
    } catch (const JSONDecodingError& error) {
        // Kept until the next save(), which copies it before the key is overwritten.
        m_unreadableValue = stored;
        qCWarning(DiagnosticsLogger::shared().transfer).noquote()
            << "The stored sync pairs cannot be read (" + error.logText()
                + "); the list starts empty and the stored value is backed up before it is replaced";
        return {};
    }
}

void SyncPairStore::save(const QList<SyncPair>& pairs)
{
    const auto bytes = SyncPair::encodeList(pairs);
    if (!bytes) {
        qCWarning(DiagnosticsLogger::shared().transfer)
            << "The sync pairs cannot be encoded; the stored list stays as it was";
        return;
    }
    // The value is reset once it is copied, so only the first save after a bad load makes a
    // backup.
    if (m_unreadableValue)
        backUpUnreadableValue();
    m_settings.setValue(key, *bytes);
    m_settings.sync();
}

void SyncPairStore::backUpUnreadableValue()
{
    const QString backupKey = freeBackupKey(*m_unreadableValue);
    m_settings.setValue(backupKey, *m_unreadableValue);
    m_settings.sync();
    m_backupKey = backupKey;
    m_unreadableValue.reset();
    qCWarning(DiagnosticsLogger::shared().transfer).noquote()
        << "The unreadable stored sync pairs were copied to the settings key" << backupKey
        << "before the list was saved";
}

QString SyncPairStore::freeBackupKey(const QVariant& value) const
{
    // An older backup of other bytes is kept: each unreadable value gets a key of its own.
    QString candidate = backupKeyBase;
    // A key that already holds this same value ends the search, so repeated bad loads of one value
    // leave one backup. Example: the base key holds other bytes and "_2" is absent, so the result
    // is "Velmora_SyncPairs_Unreadable_2".
    for (int number = 2; m_settings.contains(candidate) && m_settings.value(candidate) != value; ++number)
        candidate = backupKeyBase + u'_' + QString::number(number);
    return candidate;
}
