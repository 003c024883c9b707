#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

// Drags out of the browser and previews leave full copies of device files in folders under the private
// per-user folder, where the receiving file manager may still be copying from them after the drop; so
// they stay while the run that made them lasts and are removed when the next run starts. Where the
// temporary directory is RAM-backed, those copies are memory.
//
// A run holds a lock file in the private folder for as long as this object lives: a second instance
// started meanwhile finds it held and leaves the copies alone, since they are the first one's.
class LeftoverCopiesCleanup {
public:
    static inline const QString lockFileName = QStringLiteral("velmora.lock");

    // folderNames are folders directly under privateRoot ("VelmoraDrags"); nothing else is touched.
    LeftoverCopiesCleanup(QString privateRoot, QStringList folderNames);
    ~LeftoverCopiesCleanup();

    // Takes the lock and removes the named folders with everything in them; links inside are removed,
    // never followed. Returns the folders removed; none when another instance holds the lock or the
    // private folder cannot be trusted.
    QStringList run();

private:
    QString m_root;
    QStringList m_folderNames;
    std::unique_ptr<QLockFile> m_lock;
};
