#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// Drags out of the browser and previews leave full copies of device files in folders under the private
// per-user folder, where the receiving file manager may still be copying from them after the drop; so
// they stay while the run that made them lasts and are removed when a later run starts alone. Where the
// temporary directory is RAM-backed, those copies are memory.
//
// Every run holds a claim (a lock file of its own in the private folder) for as long as this object
// lives, which for the application is until its process ends. The copies are removed only when no other
// run holds a live claim: the folders are shared, so the copies of a run that is still open cannot be
// told from those of runs that are gone. A claim whose process is gone (it ended without removing its
// file, as the application does) counts for nothing and is removed.
class LeftoverCopiesCleanup {
public:
    // Held only while one run looks at the claims and removes copies, so that a run starting meanwhile
    // waits for the removal to end before it makes copies of its own.
    static inline const QString lockFileName = QStringLiteral("velmora.lock");
    // The claims: "velmora-<unique id>.lock".
    static inline const QString claimPrefix = QStringLiteral("velmora-");
    static inline const QString claimSuffix = QStringLiteral(".lock");
    // A folder being removed is first moved aside to ".<name>.removing-<unique id>".
    static inline const QString removingInfix = QStringLiteral(".removing-");

    struct Options {
        // How long a starting run waits for another one's removal of the copies before it leaves them
        // and starts making copies of its own.
        std::chrono::milliseconds removalWait;
        // Called with a folder's name once it has been moved aside, before what is in it is removed.
        std::function<void(const QString& folderName)> removing;
    };
    static Options standardOptions() { return { std::chrono::seconds(10), {} }; }

    // folderNames are folders directly under privateRoot ("VelmoraDrags"); nothing else is touched but what
    // a removal moved aside of them.
    LeftoverCopiesCleanup(QString privateRoot, QStringList folderNames, Options options = standardOptions());
    ~LeftoverCopiesCleanup();

    // Takes this run's claim, then removes the named folders with everything in them when no other run
    // holds one; links inside are removed, never followed. Returns the folders removed; none when another
    // instance is running or the private folder cannot be trusted.
    QStringList run();

private:
    bool anotherRunIsAlive() const;
    QStringList removeFolders() const;
    // Removes the folder or link at path (moved aside or left aside by an earlier removal).
    static bool removeEntry(const QString& path);

    QString m_root;
    QStringList m_folderNames;
    Options m_options;
    std::unique_ptr<QLockFile> m_claim;
};
