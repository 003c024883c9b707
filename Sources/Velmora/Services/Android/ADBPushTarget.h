#pragma once

#include "Services/Android/ADBDirectoryLister.h"
#include "Services/Android/PhoneFolderNames.h"

#include <QString>

#include <optional>

// What holds the name a push is to write, as the tool could tell. The tool's push removes a file it
// finds there before it writes, and puts a file into a folder it finds there, so neither may meet the
// push: a free name is pushed to at once, a taken one only by way of a temporary file beside it, and a
// folder not at all. A look that fails tells nothing, so the name then counts as taken. Blocking: call it
// from a background task.
class ADBPushTarget {
public:
    // taken also stands for what a failed look could not tell.
    using Kind = PhoneFolderNames::Kind;

    // One look at path on the phone.
    static Kind look(const QString& adbPath, const QString& path);
    // What the listing of a folder shows under each name it holds, in any letter case (names it does
    // not hold are free); nothing when the listing is not complete, since a name it leaves out may be
    // there all the same.
    static std::optional<PhoneFolderNames> namesIn(const ADBDirectoryLister::Listing& listing);
};
