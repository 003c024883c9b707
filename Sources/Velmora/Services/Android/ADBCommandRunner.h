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
    // Runs "shell" and the one command line.
    Result runShell(const QString& commandLine, Output output,
        std::chrono::milliseconds timeLimit = defaultTimeLimit) const;

    // The path between single quotes, each ' inside written as '\'' so that the phone's shell reads
    // it back unchanged: "/sdcard/it's" becomes '/sdcard/it'\''s'.
    static QString quotePhonePath(const QString& path);
    // The captured output as text; absent when it is not valid UTF-8, which counts as no output.
    static std::optional<QString> outputText(const Result& result);

private:
    QString m_adbPath;
};
