/*
 * Edits a private copy of one sync pair for the settings sheet and writes back only the fields the
 * sheet owns. The option shown depends on the copy's current mode, so setSyncMode changes which
 * field setOptionEnabled and isOptionEnabled read and write. save and remove both look up the
 * manager's pair by the copy's ID.
 */
#include "SyncSettingsEditor.h"

#include "Services/Sync/SyncManager.h"

#include <algorithm>

SyncSettingsEditor::SyncSettingsEditor(SyncManager& syncManager, SyncPair pair)
    : m_syncManager(syncManager)
    , m_pair(std::move(pair))
{
}

void SyncSettingsEditor::setOptionEnabled(bool enabled)
{
    // In two-way mode the toggle writes deleteSyncEnabled; in either one-way mode it writes
    // moveFilesEnabled. Toggling in one mode and then switching modes leaves the first field set
    // while showing the other.
    if (option().editsDeleteSync)
        m_pair.deleteSyncEnabled = enabled;
    else
        m_pair.moveFilesEnabled = enabled;
}

bool SyncSettingsEditor::isOptionEnabled() const
{
    return option().editsDeleteSync ? m_pair.deleteSyncEnabled : m_pair.moveFilesEnabled;
}

QString SyncSettingsEditor::appLabel() const
{
    return m_pair.isAndroid() ? QStringLiteral("Storage") : QStringLiteral("App");
}

QString SyncSettingsEditor::remotePathLabel() const
{
    return m_pair.isAndroid() ? QStringLiteral("Device Path") : QStringLiteral("iPhone Path");
}

QList<SyncSettingsEditor::ModeEntry> SyncSettingsEditor::modeEntries() const
{
    // Only the toiPhone label depends on the pair, through its device word.
    return {
        { SyncMode::biDirectional, QStringLiteral("arrow.triangle.2.circlepath"),
            QStringLiteral("Bi-directional") },
        { SyncMode::toiPhone, QStringLiteral("iphone.and.arrow.forward"),
            QStringLiteral("To ") + m_pair.deviceWord() },
        { SyncMode::toMac, QStringLiteral("laptopcomputer.and.arrow.down"), QStringLiteral("To Computer") },
    };
}

QString SyncSettingsEditor::modeDescription(SyncMode mode)
{
    switch (mode) {
    case SyncMode::biDirectional:
        return QStringLiteral("Two-way sync between Computer and device");
    case SyncMode::toiPhone:
        return QStringLiteral("One-way sync from Computer to device");
    case SyncMode::toMac:
        return QStringLiteral("One-way sync from device to Computer");
    }
    Q_UNREACHABLE();
}

SyncSettingsEditor::Option SyncSettingsEditor::option() const
{
    // The third value chooses the edited field; only the bi-directional mode sets it to true.
    switch (m_pair.syncMode) {
    case SyncMode::biDirectional:
        return { QStringLiteral("Delete sync"),
            QStringLiteral("When enabled, deleting a tracked file on one side will prompt to delete it on the "
                           "other side."),
            true };
    case SyncMode::toiPhone:
        return { QStringLiteral("Move files instead of copy"),
            QStringLiteral("When enabled, files are removed from Computer after being successfully copied to ")
                + m_pair.deviceWord() + QStringLiteral("."),
            false };
    case SyncMode::toMac:
        return { QStringLiteral("Move files instead of copy"),
            QStringLiteral("When enabled, files are removed from ") + m_pair.deviceWord()
                + QStringLiteral(" after being successfully copied to Computer."),
            false };
    }
    Q_UNREACHABLE();
}

void SyncSettingsEditor::save()
{
    // The stored pair as it is now: a run may have changed its status, progress and last sync date
    // since the sheet opened, and those are not the sheet's to write.
    const QList<SyncPair>& pairs = m_syncManager.syncPairs();
    const auto stored = std::find_if(
        pairs.cbegin(), pairs.cend(), [&](const SyncPair& pair) { return pair.id == m_pair.id; });
    // If the pair was removed while the sheet was open, save writes nothing.
    if (stored == pairs.cend())
        return;
    // Starting from the stored pair rather than the copy keeps the fields a run owns current; only
    // the four edited fields come from the sheet.
    SyncPair updated = *stored;
    updated.localFolderPath = m_pair.localFolderPath;
    updated.syncMode = m_pair.syncMode;
    updated.deleteSyncEnabled = m_pair.deleteSyncEnabled;
    updated.moveFilesEnabled = m_pair.moveFilesEnabled;
    m_syncManager.updateSyncPair(updated);
}

void SyncSettingsEditor::remove()
{
    // Every pair with this ID is removed, and the list is stored even when none matched.
    QList<SyncPair> kept = m_syncManager.syncPairs();
    kept.removeIf([&](const SyncPair& pair) { return pair.id == m_pair.id; });
    m_syncManager.setSyncPairs(std::move(kept));
    m_syncManager.saveSyncPairs();
}
