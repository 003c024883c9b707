#pragma once

#include <optional>
#include <string>

namespace fakeadb {

// The phone's shared storage, a local folder reached under any of the names a phone gives it
// (/sdcard, /storage/emulated/0, /storage/self/primary).
class PhoneStorage {
public:
    explicit PhoneStorage(const std::string& folder);

    const std::string& root() const { return m_root; }
    // The local path that a phone path names; never a place outside the storage folder. Throws
    // ToolFailure for any other path.
    std::string localPath(const std::string& phonePath) const;
    // The local path of a phone path that exists (also as a link that leads nowhere), or nothing
    // (also for a path outside the storage).
    std::optional<std::string> existingLocalPath(const std::string& phonePath) const;

private:
    std::string m_root;
};

} // namespace fakeadb
