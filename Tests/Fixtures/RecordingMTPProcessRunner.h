#pragma once

#include <OstraMTP/MTPProcessRunner.h>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Stands in for the process runner: records each command line instead of running it. Transports on
// several threads may share one.
class RecordingMTPProcessRunner : public MTPProcessRunner {
public:
    struct Run {
        std::string program;
        std::vector<std::string> arguments;

        bool operator==(const Run&) const = default;
    };

    std::optional<int> run(const std::string& program, const std::vector<std::string>& arguments) override
    {
        const std::lock_guard lock(m_mutex);
        m_runs.push_back({ program, arguments });
        if (m_onRun)
            m_onRun(m_runs.back());
        if (m_throws)
            throw std::runtime_error("could not start " + program);
        return m_result;
    }

    std::vector<Run> runs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_runs;
    }
    // Called with each run as it is recorded (e.g. to note it in a call log).
    void setOnRun(std::function<void(const Run&)> onRun) { m_onRun = std::move(onRun); }
    // What every run answers; nothing stands for a program that could not be started.
    void setResult(std::optional<int> result) { m_result = result; }
    // Every run throws, as a runner that fails in an unexpected way would.
    void setThrows(bool throws) { m_throws = throws; }

private:
    mutable std::mutex m_mutex;
    std::vector<Run> m_runs;
    std::function<void(const Run&)> m_onRun;
    std::optional<int> m_result = 0;
    bool m_throws = false;
};
