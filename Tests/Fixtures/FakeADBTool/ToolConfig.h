#pragma once

#include "../NameFolding.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fakeadb {

// What the test fixture told the tool to play, read from the file beside it on every run. The file has
// one record a line: a keyword, then fields separated by single spaces; numbers are written in decimal
// and texts as "x" followed by the hexadecimal of their bytes, so any byte survives.
//   storage <text>                         the local folder that stands for /sdcard
//   device <serial> <state>                one line of "adb devices", in order
//   response <exit> <sleep> <stdout> <stderr> <argument>...   a canned answer to exact arguments
//   battery <level>                        what "dumpsys battery" reports
//   df <total> <used> <available>          the KiB figures of "df -k"
//   interruption <after> <sleep> <exit>    push and pull stop after that many bytes
//   gate <prefix> [<after>]                the first run whose arguments, joined by spaces, begin
//                                          with the prefix waits before it acts, or, given a count,
//                                          once a push or pull has written that many bytes of file
//                                          contents (see FakeADB::holdNext)
//   lose <prefix> <gone>                   the first run whose arguments, joined by spaces, begin
//                                          with the prefix does its work and then loses its answer;
//                                          with gone 1 the phone is unplugged then, until the test
//                                          plugs it in again (see FakeADB::loseAnswerOfNext)
//   timezone <text>                        the phone's own time zone, as a TZ value
//   unreadable <phone path>                the phone's storage fails to read that item (an I/O error)
//   folding exact|ascii|unicode            how the storage compares names (NameFolding); unicode
//                                          until set, as the shared storage of newer phones
//   noshellprotocol                        the phone's adbd has no shell protocol (Android 6 and
//                                          older): a shell command runs on a terminal, which writes
//                                          each LF as CR LF and its errors into its output, and the
//                                          tool ends with 0 whatever the command's status
//   vanishing <phone path>                 the item goes while ls lists its folder: ls names it
//                                          missing and ends with 1
struct ToolConfig {
    struct Response {
        std::vector<std::string> arguments;
        std::string standardOutput;
        std::string standardError;
        int exitStatus = 0;
        double sleepSeconds = 0;
    };
    struct Interruption {
        long long afterBytes = 0;
        double sleepSeconds = 0;
        int exitStatus = 1;
    };

    std::string storage;
    std::vector<std::pair<std::string, std::string>> devices;
    std::vector<Response> responses;
    std::optional<long long> batteryLevel;
    std::optional<std::array<long long, 3>> diskFigures;
    std::optional<Interruption> interruption;
    std::optional<std::string> gatePrefix;
    std::optional<long long> gateAfterBytes;
    std::optional<std::string> losePrefix;
    bool goneAfterLoss = false;
    std::optional<std::string> timeZone;
    std::vector<std::string> unreadable; // phone paths
    std::vector<std::string> vanishing; // phone paths
    NameFolding folding = NameFolding::unicode;
    bool shellProtocol = true;

    // Throws ToolBreakdown when the file cannot be read or a line is not understood.
    static ToolConfig read(const std::string& path);
    const Response* responseFor(const std::vector<std::string>& arguments) const;
};

} // namespace fakeadb
