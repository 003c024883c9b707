#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One item of the phone as its own `stat` describes it, through the adb tool: the item itself, never
// where a link leads, with its modification time to the second. A folder listing shows only the minute,
// so two versions of a file of one size saved within a minute look alike there; here they do not.
// Blocking: call it from a background task.
class ADBItemStat {
public:
    struct Facts {
        quint32 mode = 0; // type and permission bits, as st_mode
        qint64 size = 0;
        qint64 modifiedSeconds = 0; // since 1970, UTC

        bool operator==(const Facts&) const = default;
    };

    // The exit status by which the command line says that nothing is at the path (ENOENT): stat itself
    // ends with 1 on every failure.
    static constexpr int nothingThereStatus = 2;

    // Nothing when the phone says that nothing is at path (no such item, or a file where a folder lies
    // on the way). Throws VelmoraError::fileIOError for any other answer: an error of the phone's
    // storage, or no answer at all (the phone gone, the tool failing); such a look tells nothing.
    static std::optional<Facts> look(const QString& adbPath, const QString& path);

    // Whether the phone's message for a look that failed with nothingThereStatus says that nothing is at
    // the path (no such item, or a file where a folder lies on the way), rather than another reason (an
    // I/O error) that the test builtin cannot tell from it. An empty message says nothing else.
    static bool saysNothingThere(const QString& message);

    // The shell command line: "stat -c '%f %s %Y' '<path>' 2>&1", and where stat fails and the test
    // builtin finds neither an item nor a link there, "exit 2". The phone's reason for a failure arrives
    // with the output.
    static QString commandLine(const QString& path);
};
