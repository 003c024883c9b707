#pragma once

#include "Models/Files/FileItem.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <optional>

// Lists a folder of the phone with "adb shell ls -la", dates printed in UTC. Every listing of the phone
// goes through here, so that every date read from a listing means the same. Blocking: call it from a
// background task.
class ADBDirectoryLister {
public:
    struct Listing {
        // The entries, with paths under the folder listed.
        QList<FileItem> items;
        // The paths of the entries that are symbolic links (listed as folders).
        QSet<QString> linkPaths;
        // The tool ran to its end with exit status 0 and printed text whose every line could be read:
        // an empty list then stands for an empty folder, not for a listing that failed.
        bool complete = false;
        // The first line that could not be read as an entry, as ls printed it; empty when there was none.
        QString unreadLine;
    };

    // The listing of path ("/" and "" stand for "/sdcard"). Entries come from whatever the tool printed,
    // whatever its exit status (ls ends with 1 when it could not read some entries, yet lists the rest);
    // no entries on any failure (the tool cannot start or times out, its output is not UTF-8).
    // undatedAs: the date of an entry whose date cannot be read; nothing leaves it without a date.
    static Listing listFolder(const QString& adbPath, const QString& path,
        std::chrono::milliseconds timeLimit = ADBCommandRunner::defaultTimeLimit,
        const std::optional<QDateTime>& undatedAs = QDateTime::currentDateTimeUtc());

    // The entries of listFolder() alone; empty on any failure, which the caller takes as a sign to list
    // the folder another way.
    static QList<FileItem> fetchViaAdb(const QString& adbPath, const QString& path,
        std::chrono::milliseconds timeLimit = ADBCommandRunner::defaultTimeLimit);

    // The shell command line that lists folder: "TZ=UTC ls -la '/sdcard/'" for "/sdcard".
    static QString listCommandLine(const QString& folder);
    // The shell command line that lists the item at path itself, in the same form, as one row (a folder
    // or a link too, not what it holds or leads to): "TZ=UTC ls -lad '/sdcard/DCIM'".
    static QString itemCommandLine(const QString& path);
};
