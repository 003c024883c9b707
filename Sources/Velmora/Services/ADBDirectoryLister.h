#pragma once

#include "Models/FileItem.h"
#include "Services/ADBCommandRunner.h"

#include <QList>
#include <QString>
#include <chrono>

// Lists a folder of the phone with "adb shell ls -la". Blocking: call it from a background task.
class ADBDirectoryLister {
public:
    // The entries of path ("/" and "" stand for "/sdcard"), with paths under that folder; empty on
    // any failure (the tool cannot start or times out, its output is empty or not UTF-8), which the
    // caller takes as a sign to list the folder another way. The exit status is not looked at.
    static QList<FileItem> fetchViaAdb(const QString& adbPath, const QString& path,
        std::chrono::milliseconds timeLimit = ADBCommandRunner::defaultTimeLimit);

    // The shell command line that lists folder: "ls -la '/sdcard/'" for "/sdcard".
    static QString listCommandLine(const QString& folder);
};
