#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// Other applications that take over an Android phone's USB interface: whether one runs, and ending
// them together with the desktop's MTP daemon. Synchronous, stateless, and silent on failure.
class ConflictingAppChecker {
public:
    static constexpr const char* defaultPgrepPath = "/usr/bin/pgrep";
    static constexpr const char* defaultPkillPath = "/usr/bin/pkill";
    // The desktop's MTP daemon, which claims a phone's MTP interface as soon as it is attached.
    static constexpr const char* mtpDaemonName = "gvfsd-mtp";

    // Both block their caller until the tools have exited, so they run off the GUI thread (the device
    // manager checks in its rescan task, on every refresh); process listings answer in milliseconds.
    static constexpr std::chrono::milliseconds toolTimeLimit { 5000 };

    // Tests pass stand-ins for the two tools.
    explicit ConflictingAppChecker(QString pgrepPath = QString::fromLatin1(defaultPgrepPath),
        QString pkillPath = QString::fromLatin1(defaultPkillPath));

    // True exactly when pgrep finds a process whose command line names one of the applications, in any
    // case; false also when the check cannot run.
    bool isConflictingAppRunning() const;
    // Ends the two applications and the MTP daemon with pkill, one after another; nothing is reported.
    void killConflictingAgents() const;

    static QStringList conflictCheckArguments();
    static QList<QStringList> killArgumentLists();

private:
    QString m_pgrepPath;
    QString m_pkillPath;
};
