#pragma once

#include "Fixtures/EventWait.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>

// A run of the application in a process of its own (Tests/Fixtures/CopiesCleanupInstance): it cleans up
// at its start, makes a copy named copyName and runs until quit(), where it ends as the application
// does, leaving its claim's file. Built only into the suite that knows where the program is.
class CopiesCleanupInstanceProcess {
public:
    struct Setup {
        // The folder whose removal waits, once under way, for a line from the test (release()).
        QString holdWhileRemoving;
        // How long the run waits for another run's removal (10 s when not given).
        std::optional<int> removalWaitMilliseconds;
        // Where its copy goes, when not into VelmoraDrags.
        QString copyFolder;
    };

    CopiesCleanupInstanceProcess(const QString& root, const QString& copyName, const Setup& setup = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!setup.holdWhileRemoving.isEmpty())
            environment.insert(QStringLiteral("COPIES_CLEANUP_HOLD"), setup.holdWhileRemoving);
        if (setup.removalWaitMilliseconds)
            environment.insert(
                QStringLiteral("COPIES_CLEANUP_WAIT_MS"), QString::number(*setup.removalWaitMilliseconds));
        if (!setup.copyFolder.isEmpty())
            environment.insert(QStringLiteral("COPIES_CLEANUP_COPY_FOLDER"), setup.copyFolder);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(VELMORA_COPIES_CLEANUP_INSTANCE_PROGRAM));
        m_process.setArguments({ root, copyName });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~CopiesCleanupInstanceProcess()
    {
        if (m_process.state() != QProcess::NotRunning)
            quit();
    }

    // Waits until the run has printed that line; false when it ended or the backstop passed first.
    bool waitForLine(const QByteArray& line)
    {
        while (!m_output.startsWith(line + '\n') && !m_output.contains('\n' + line + '\n')) {
            if (!m_process.waitForReadyRead(int(EventWait::backstop.count()))) {
                ADD_FAILURE() << "no line \"" << line.toStdString() << "\" came: " << m_output.toStdString();
                return false;
            }
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }

    // The folders this run's start removed (once it has said so).
    QStringList removed() const
    {
        const qsizetype at = m_output.indexOf("removed: ");
        if (at < 0)
            return { QStringLiteral("(not said)") };
        const qsizetype start = at + qsizetype(sizeof("removed: ") - 1);
        const QString names = QString::fromUtf8(m_output.mid(start, m_output.indexOf('\n', start) - start));
        return names.isEmpty() ? QStringList() : names.split(QLatin1Char(','));
    }

    // Lets a removal held by Setup::holdWhileRemoving go on.
    void release() { m_process.write("go\n"); }

    void quit()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(int(EventWait::backstop.count())));
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};
