#pragma once

#include "Models/Sync/SyncPair.h"

#include <QList>
#include <QString>

class SyncManager;

// The working copy behind the sync settings sheet and the texts that follow it. Edits change only the
// copy; save() writes the computer folder, the mode and the two options into the stored pair as it is
// then (its status, progress and last sync date stay the live ones), remove() removes the pair.
// Both store the list. GUI thread only.
class SyncSettingsEditor {
public:
    // The option under the mode picker: the toggle's label, its explanation, and which field it edits.
    struct Option {
        QString label;
        QString explanation;
        bool editsDeleteSync = false; // else moveFilesEnabled
    };

    struct ModeEntry {
        SyncMode mode;
        QString symbol;
        QString label;
    };

    static inline const QString title = QStringLiteral("Sync Settings");
    static inline const QString informationSection = QStringLiteral("Information");
    static inline const QString configurationSection = QStringLiteral("Sync Configuration");
    static inline const QString deviceLabel = QStringLiteral("Device");
    static inline const QString folderLabel = QStringLiteral("Computer Folder");
    static inline const QString changeButton = QStringLiteral("Change\u2026");
    static inline const QString modeLabel = QStringLiteral("Sync Mode");
    static inline const QString removeButton = QStringLiteral("Remove Sync Pair");
    static inline const QString saveButton = QStringLiteral("Save");
    static inline const QString folderPanelPrompt = QStringLiteral("Select Sync Folder");

    SyncSettingsEditor(SyncManager& syncManager, SyncPair pair);

    const SyncPair& pair() const { return m_pair; }

    void setLocalFolderPath(const QString& path) { m_pair.localFolderPath = path; }
    void setSyncMode(SyncMode mode) { m_pair.syncMode = mode; }
    // Sets the field the shown option edits; the hidden option keeps its value.
    void setOptionEnabled(bool enabled);
    bool isOptionEnabled() const;

    // "Storage" and "Device Path" for an Android pair, "App" and "iPhone Path" otherwise.
    QString appLabel() const;
    QString remotePathLabel() const;
    QList<ModeEntry> modeEntries() const;
    static QString modeDescription(SyncMode mode);
    Option option() const;

    void save();
    void remove();

private:
    SyncManager& m_syncManager;
    SyncPair m_pair;
};
