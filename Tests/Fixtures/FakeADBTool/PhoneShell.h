#pragma once

#include "PhoneStorage.h"
#include "ToolConfig.h"

#include <string>
#include <vector>

namespace fakeadb {

// The phone's sh for "adb shell <line>": runs the simple commands of the line (ls -la, mkdir, rm,
// rmdir, mv, dumpsys battery, df -k, stat -c %s, head -c, touch -d, the test builtin and exit, negated by "!")
// on the storage folder. A command that fails sets the status and the line goes on; a line that cannot
// be read, or a command the phone does not have, ends it.
//
// Like a phone's, the shell's environment holds no TZ: ls prints local times of the phone's own zone
// (the configured one; this computer's when none is). Variable assignments before a command
// ("TZ=UTC ls -la /sdcard") go into that command's environment only; an assignment alone sets a shell
// variable that no command sees.
class PhoneShell {
public:
    PhoneShell(const ToolConfig& config, const PhoneStorage& storage);

    // The line's exit status; throws ToolFailure when the line ends in a way sh would refuse.
    int run(const std::string& line);

private:
    int runSimpleCommand(const std::string& text);
    int runCommand(const std::vector<std::string>& words);

    int list(const std::vector<std::string>& words);
    int makeFolders(const std::vector<std::string>& words);
    int remove(const std::vector<std::string>& words);
    int removeFolders(const std::vector<std::string>& words);
    int move(const std::vector<std::string>& words);
    int battery(const std::vector<std::string>& words);
    int diskFree(const std::vector<std::string>& words);
    int size(const std::vector<std::string>& words);
    int head(const std::vector<std::string>& words);
    int touch(const std::vector<std::string>& words);
    int test(std::vector<std::string> words);
    int exit(const std::vector<std::string>& words);

    const ToolConfig& m_config;
    const PhoneStorage& m_storage;
};

} // namespace fakeadb
