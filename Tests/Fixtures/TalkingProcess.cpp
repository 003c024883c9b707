/*
 * Runs a test program through QProcess and gathers its standard output into complete lines in
 * m_lines. waitForLine alternates between scanning those lines and blocking for more output, each
 * wait bounded by the backstop. waitForEnd and terminate collect the remaining output after the
 * process stops.
 */
#include "TalkingProcess.h"

#include "Fixtures/EventWait.h"

TalkingProcess::TalkingProcess(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment, ErrorOutput errorOutput)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    if (errorOutput == ErrorOutput::forwarded)
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        m_process.setStandardErrorFile(QProcess::nullDevice());
    // Not waited on. A program that fails to start is NotRunning, so waitForLine returns nothing.
    m_process.start();
}

TalkingProcess::~TalkingProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Waits after the kill so the child has ended before m_process goes.
    m_process.kill();
    m_process.waitForFinished(int(EventWait::backstop.count()));
}

std::optional<QString> TalkingProcess::waitForLine(const QString& prefix, qsizetype from)
{
    for (;;) {
        readLines();
        if (std::optional<QString> found = find(prefix, from))
            return found;
        // Any output resets the backstop wait, so a program that keeps printing unmatched lines
        // keeps this loop going. After an end or a timeout, one last read picks up output that
        // came with it.
        if (m_process.state() == QProcess::NotRunning
            || !m_process.waitForReadyRead(int(EventWait::backstop.count()))) {
            readLines();
            return find(prefix, from);
        }
    }
}

std::optional<QString> TalkingProcess::lastLine(const QString& prefix) const
{
    // Scans from the back, so the newest match wins.
    for (auto line = m_lines.crbegin(); line != m_lines.crend(); ++line) {
        if (line->startsWith(prefix))
            return *line;
    }
    return std::nullopt;
}

void TalkingProcess::say(const QByteArray& line)
{
    m_process.write(line + '\n');
    // Waits so the command has reached the pipe before the caller goes on.
    m_process.waitForBytesWritten(int(EventWait::backstop.count()));
}

bool TalkingProcess::waitForEnd()
{
    const bool ended = m_process.state() == QProcess::NotRunning
        || m_process.waitForFinished(int(EventWait::backstop.count()));
    // Reads after the end so lines() includes the program's final output.
    readLines();
    return ended;
}

bool TalkingProcess::terminate()
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.terminate();
    return waitForEnd();
}

std::optional<QString> TalkingProcess::find(const QString& prefix, qsizetype from) const
{
    for (qsizetype at = from; at < m_lines.size(); ++at) {
        if (m_lines.at(at).startsWith(prefix))
            return m_lines.at(at);
    }
    return std::nullopt;
}

void TalkingProcess::readLines()
{
    m_unfinishedLine += m_process.readAllStandardOutput();
    qsizetype end = 0;
    // Example: a buffer holding "ab\ncd" yields the line "ab" and keeps "cd" until its newline
    // arrives.
    while ((end = m_unfinishedLine.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_unfinishedLine.left(end)));
        m_unfinishedLine.remove(0, end + 1);
    }
}
