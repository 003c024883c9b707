#pragma once

#include "PhoneStorage.h"
#include "ToolConfig.h"

#include <string>
#include <vector>

namespace fakeadb {

// "adb push" and "adb pull": copy files and folders between the computer and the storage folder a
// chunk at a time, flushing each, so that a watcher sees the file grow. A configured interruption
// cuts the copy short after so many bytes in all: the run then holds a shared lock on the hang file
// beside the tool for as long as it waits (which the test reads as "the tool hangs now"), and ends
// with the configured status, leaving what it wrote.
class FileTransfer {
public:
    FileTransfer(const ToolConfig& config, const PhoneStorage& storage, std::string hangLockPath);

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
    [[noreturn]] void hangAndBreakOff(const ToolConfig::Interruption& interruption);

    const ToolConfig& m_config;
    const PhoneStorage& m_storage;
    std::string m_hangLockPath;
    long long m_written = 0;
};

} // namespace fakeadb
