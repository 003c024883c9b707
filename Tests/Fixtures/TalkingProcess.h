#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// A program of the tests in a process of its own that tells what happens in lines on its standard output
// and takes commands, a line each, on its standard input. Its standard error goes to the test's, unless it
// is discarded. It is killed when the object goes, if it still runs.
class TalkingProcess {
public:
    enum class ErrorOutput { forwarded, discarded };

    TalkingProcess(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        ErrorOutput errorOutput = ErrorOutput::forwarded);
    ~TalkingProcess();
    TalkingProcess(const TalkingProcess&) = delete;
    TalkingProcess& operator=(const TalkingProcess&) = delete;

    // Waits until the program has said a line that begins with prefix (at any time since it started, or
    // from its line number from on) and returns the first such line; nothing when the program ended or
    // the backstop passed first.
    std::optional<QString> waitForLine(const QString& prefix, qsizetype from = 0);
    // The last line said so far that begins with prefix.
    std::optional<QString> lastLine(const QString& prefix) const;
    // Every line said so far.
    const QStringList& lines() const { return m_lines; }

    void say(const QByteArray& line);
    // Waits until the program has ended by itself; false when the backstop passed first.
    bool waitForEnd();
    // Asks the program to end (SIGTERM), so that it can clean up after itself, and waits until it has.
    bool terminate();
    bool hasEnded() const { return m_process.state() == QProcess::NotRunning; }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }

private:
    std::optional<QString> find(const QString& prefix, qsizetype from = 0) const;
    void readLines();

    QProcess m_process;
    QByteArray m_unfinishedLine;
    QStringList m_lines;
};
