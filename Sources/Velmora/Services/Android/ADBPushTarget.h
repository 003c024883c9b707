#pragma once

#include "Services/Android/ADBDirectoryLister.h"

#include <QHash>
#include <QString>

#include <optional>

// What holds the name a push is to write, as the tool could tell. The tool's push removes a file it
// finds there before it writes, and puts a file into a folder it finds there, so neither may meet the
// push: a free name is pushed to at once, a taken one only by way of a temporary file beside it, and a
// folder not at all. A look that fails tells nothing, so the name then counts as taken. Blocking: call it
// from a background task.
class ADBPushTarget {
public:
    enum class Kind {
        free,
        taken, // a file, a link, anything else, or what a failed look could not tell
        folder,
    };

    // One look at path on the phone.
    static Kind look(const QString& adbPath, const QString& path);
    // What the listing of a folder shows under each name it holds (names it does not hold are free);
    // nothing when the listing is not complete, since a name it leaves out may be there all the same.
    static std::optional<QHash<QString, Kind>> namesIn(const ADBDirectoryLister::Listing& listing);
};
