#pragma once

#include "MTPProcessRunner.h"

#include <chrono>

// Runs programs with posix_spawn: an argument vector, no shell, standard error discarded, the other
// streams inherited. A program still running at the time limit is killed and waited for.
class MTPSpawnProcessRunner : public MTPProcessRunner {
public:
    explicit MTPSpawnProcessRunner(std::chrono::milliseconds timeLimit = std::chrono::seconds(5));

    std::optional<int> run(const std::string& program, const std::vector<std::string>& arguments) override;

private:
    std::chrono::milliseconds m_timeLimit;
};
