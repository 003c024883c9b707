#pragma once

#include "PhoneStorage.h"
#include "PushDaemonSide.h"
#include "ToolConfig.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fakeadb {

// "adb push" and "adb pull": copy files and folders between the computer and the storage folder a
// chunk at a time, flushing each, so that a watcher sees the file grow. A configured interruption
// cuts the copy short after so many bytes in all: the run then holds a shared lock on the hang file
// beside the tool for as long as it waits (which the test reads as "the tool hangs now"), and ends
// with the configured status. A pull leaves what it wrote. A push writes as adbd does: a file (or a
// link) at a file's target is removed before the file is written, and the part of a file that a push
// ending early wrote is removed (see PushDaemonSide).
class FileTransfer {
public:
    // A run held once so many bytes of file contents are written (FakeADB::holdNext).
    struct MidwayHold {
        long long afterBytes = 0;
        std::function<void()> wait;
    };

    FileTransfer(const ToolConfig& config, const PhoneStorage& storage, std::string hangLockPath,
        std::string pushLockPath, std::optional<MidwayHold> hold = std::nullopt);

    // The exit status; throws ToolFailure and ToolBreakdown.
    int pull(const std::vector<std::string>& arguments);
    int push(const std::vector<std::string>& arguments);

private:
    // Copies a file or a folder; in a folder, an entry that cannot be copied is skipped and reported
    // after everything else was copied.
    void copyAny(const std::string& source, const std::string& target, bool refuseFolderLinks);
    void copyFolder(const std::string& source, const std::string& target, bool refuseFolderLinks,
        std::vector<std::string>& problems);
    void copyFile(const std::string& source, const std::string& target);
    void writeChunk(int descriptor, const char* bytes, size_t count, const std::string& path);
    [[noreturn]] void hangAndBreakOff(const ToolConfig::Interruption& interruption);

    const ToolConfig& m_config;
    const PhoneStorage& m_storage;
    std::string m_hangLockPath;
    std::string m_pushLockPath;
    std::optional<MidwayHold> m_hold;
    std::unique_ptr<PushDaemonSide> m_daemon; // while a push runs
    long long m_written = 0;
};

} // namespace fakeadb
