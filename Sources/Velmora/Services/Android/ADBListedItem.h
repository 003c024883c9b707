#pragma once

#include "Models/Files/FileItem.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One item of the phone as a listing of its folder shows it, through the adb tool, without listing the
// folder: "ls -lad" of its path prints the item's own row (a folder or a symbolic link itself, not what
// it holds or leads to) in the form of every listing (ADBDirectoryLister), so that its size and date
// read exactly as a scan of the folder read them. The phone's storage finds the path in any letter case.
// Blocking: call it from a background task.
class ADBListedItem {
public:
    // The item at path, with the name and path as asked (the phone prints them so), a symbolic link
    // listed as a folder, and dated undatedAs where its date cannot be read. Nothing when the phone says
    // that nothing is at path (no such item, or a file where a folder lies on the way). Throws
    // VelmoraError::fileIOError for any other answer: an error of the phone's storage, or no answer at
    // all (the phone gone, the tool failing); such a look tells nothing.
    static std::optional<FileItem> look(
        const QString& adbPath, const QString& path, const std::optional<QDateTime>& undatedAs);

    // The shell command line: the item's listing, its message with it ("2>&1"), and where ls fails and
    // the test builtin finds neither an item nor a link there, "exit" with ADBItemStat::nothingThereStatus.
    static QString commandLine(const QString& path);
};
