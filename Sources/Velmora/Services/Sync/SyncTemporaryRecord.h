#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

// The hidden temporary files (HiddenTemporaryName) that this computer's runs of one sync pair put on
// its device, kept in the settings so that the record outlives a quit. A name is noted before its
// upload starts and forgotten once the upload has ended without leaving the file, so what stays noted
// may be what a copy cut short left behind. Only such files are ever removed as leftovers: a user's
// own hidden file may have the same shape, and a run of another pair may be writing its own.
//
// Runs of several pairs may use records at once, each on its own thread: every change is one read and
// write of the settings, through a handle of its own, under a lock that all records share.
class SyncTemporaryRecord {
public:
    // Device paths by pair, as a JSON object.
    static inline const QString key = QStringLiteral("Velmora_SyncTemporaries");

    // settingsFile, format: the settings store's location; pairKey: the pair's id.
    SyncTemporaryRecord(QString settingsFile, QSettings::Format format, QString pairKey);

    void note(const QString& remotePath);
    void forget(const QString& remotePath);
    // Of the hidden temporaries that a scan of root met, those this pair's runs left; names noted
    // below root that the scan did not meet are gone and are forgotten.
    QStringList leftBehind(const QString& root, const QStringList& met);
    // Deletes each of those through deleteFile (which throws when it cannot) and forgets the ones
    // deleted; failures are logged.
    void removeLeftBehind(
        const QString& root, const QStringList& met, const std::function<void(const QString&)>& deleteFile);

private:
    QStringList noted(QSettings& settings) const;
    void change(const std::function<void(QStringList&)>& edit);

    const QString m_settingsFile;
    const QSettings::Format m_format;
    const QString m_pairKey;
    static std::mutex s_lock;
};
