#pragma once

#include "../NameFolding.h"

#include <optional>
#include <string>

namespace fakeadb {

// The phone's shared storage, a local folder reached under any of the names a phone gives it
// (/sdcard, /storage/emulated/0, /storage/self/primary).
//
// Like a phone's shared storage (and unlike the local folder that plays it), it keeps the letter case a
// name was made with but does not tell names apart by it, as its folding says (NameFolding): a path
// finds the entry that holds each of its names under any spelling the folding takes for it
// ("/sdcard/DCIM/IMG_1.JPG" finds DCIM/img_1.jpg), while an entry made anew takes the name as given.
class PhoneStorage {
public:
    PhoneStorage(const std::string& folder, NameFolding folding = NameFolding::unicode);

    const std::string& root() const { return m_root; }
    // The local path that a phone path names: each name is the entry that holds it, where one does,
    // else the name as given. Never a place outside the storage folder. Throws ToolFailure for any
    // other path.
    std::string localPath(const std::string& phonePath) const;
    // The local path of a phone path that exists (also as a link that leads nowhere), or nothing
    // (also for a path outside the storage).
    std::optional<std::string> existingLocalPath(const std::string& phonePath) const;
    // The local path that an entry made at the phone path would have: its folders as localPath()
    // finds them, its own name as given. Throws as localPath() does.
    std::string madePath(const std::string& phonePath) const;
    // The entry of the local folder that holds name (the name itself, or one that the folding takes for
    // it), or nothing.
    std::optional<std::string> entryHolding(const std::string& folder, const std::string& name) const;

private:
    std::string m_root;
    NameFolding m_folding = NameFolding::unicode;
};

} // namespace fakeadb
