#pragma once

#include "Platform/ProcessRunner.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// Runs commands of the adb tool found at one path: one child process per command, with the command's
// words as separate arguments and no device selector, so each command addresses the one phone the tool
// picks. Commands that run on the phone start with "shell" followed by one command line, which the
// phone's shell parses: every phone path in such a line goes through quotePhonePath().
//
// A phone whose adbd lacks the shell protocol (Android 6 and older) runs such a line on a terminal: the
// tool then ends with 0 whatever the command's status, the command's errors come with its output, and
// the terminal writes each LF as CR LF. So runShell() has the phone's shell print the command's status
// after it, on a line of its own, and reads the outcome from that line on every phone.
class ADBCommandRunner {
public:
    using Output = ProcessRunner::Output;
    using Result = ProcessRunner::Result;

    // Generous enough for a listing of a very large folder or a daemon that has to start first.
    static constexpr std::chrono::milliseconds defaultTimeLimit { 60000 };

    explicit ADBCommandRunner(QString adbPath);

    const QString& adbPath() const { return m_adbPath; }

    Result run(const QStringList& arguments, Output output,
        std::chrono::milliseconds timeLimit = defaultTimeLimit) const;
    // As run(), calling whileRunning every pollInterval until the tool exits (progress reports).
    Result run(const QStringList& arguments, const ProcessRunner::Options& options) const;
    // Runs "shell" and the one command line (statusReportingLine()), and takes the command's exit status
    // from the line the phone's shell printed after it, which leaves the output; output that came
    // through a terminal gets its LF line ends back. When the shell printed no status (the tool failed
    // or lost its answer) the command failed: the tool's own status, or lostStatus where it said 0.
    // The output is captured either way, to read the status; in the discarded form it is then dropped.
    Result runShell(const QString& commandLine, Output output,
        std::chrono::milliseconds timeLimit = defaultTimeLimit) const;

    // What the outcome is taken to be when the phone's shell printed no status and the tool said 0.
    static constexpr int lostStatus = 255;
    // The command line runShell() has the phone run: the command in a subshell (an "exit" in it ends
    // that alone), then an echo of its status behind statusMarker, on a line of its own:
    // (<commandLine>); echo "<LF>velmora-exit-status:$?"
    static QString statusReportingLine(const QString& commandLine);
    static constexpr const char* statusMarker = "velmora-exit-status:";
    // Takes the status line off the end of a run of statusReportingLine(), as runShell() does.
    static void readStatusLine(Result& result);

    // The path between single quotes, each ' inside written as '\'' so that the phone's shell reads
    // it back unchanged: "/sdcard/it's" becomes '/sdcard/it'\''s'.
    static QString quotePhonePath(const QString& path);
    // The captured output as text; absent when it is not valid UTF-8, which counts as no output.
    static std::optional<QString> outputText(const Result& result);

private:
    QString m_adbPath;
};
