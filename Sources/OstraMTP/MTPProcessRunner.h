#pragma once

#include <optional>
#include <string>
#include <vector>

// Runs a helper program to its end, for the few places where the MTP library must act on other
// processes. Tests put a recording runner in its place so that nothing is run.
class MTPProcessRunner {
public:
    virtual ~MTPProcessRunner() = default;

    // Starts `program` (an absolute path, never a shell) with `arguments` (not counting the program
    // itself) and waits for it to exit. Returns its exit status, or nothing when it could not be started,
    // did not exit normally or was stopped at the runner's time limit.
    virtual std::optional<int> run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};
