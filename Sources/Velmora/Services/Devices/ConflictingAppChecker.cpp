/*
 * Runs pgrep to tell whether an application that claims the phone's USB interface is running, and
 * pkill to end each of them and the desktop's MTP daemon; the tool paths are fixed at construction
 * and every run is bounded by toolTimeLimit.
 */
#include "ConflictingAppChecker.h"

#include "Platform/ProcessRunner.h"

#include <utility>

ConflictingAppChecker::ConflictingAppChecker(QString pgrepPath, QString pkillPath)
    : m_pgrepPath(std::move(pgrepPath))
    , m_pkillPath(std::move(pkillPath))
{
}

QStringList ConflictingAppChecker::conflictCheckArguments()
{
    // -i ignores case and -f matches the full command line, so one alternation pattern covers both
    // applications.
    return { QStringLiteral("-if"), QStringLiteral("Android File Transfer|OpenMTP") };
}

QList<QStringList> ConflictingAppChecker::killArgumentLists()
{
    return {
        { QStringLiteral("-9"), QStringLiteral("-if"), QStringLiteral("Android File Transfer") },
        { QStringLiteral("-9"), QStringLiteral("-if"), QStringLiteral("OpenMTP") },
        { QStringLiteral("-9"), QStringLiteral("-x"), QString::fromLatin1(mtpDaemonName) },
    };
}

bool ConflictingAppChecker::isConflictingAppRunning() const
{
    ProcessRunner::Options options;
    options.timeLimit = toolTimeLimit;
    return ProcessRunner::run(m_pgrepPath, conflictCheckArguments(), options).succeeded();
}

void ConflictingAppChecker::killConflictingAgents() const
{
    ProcessRunner::Options options;
    options.timeLimit = toolTimeLimit;
    // Each result is dropped, so a pkill that finds nothing does not stop the others.
    for (const QStringList& arguments : killArgumentLists())
        ProcessRunner::run(m_pkillPath, arguments, options);
}
