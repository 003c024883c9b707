/*
 * Runs a helper with posix_spawn, sending its standard error to /dev/null. It then polls waitpid
 * every 2 ms until the child exits or the time limit passes. At the limit the child is killed with
 * SIGKILL and reaped.
 */
#include "MTPSpawnProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// How often a running child is looked at; the helpers we run end within a few milliseconds.
constexpr std::chrono::milliseconds pollInterval(2);

// Owns a posix_spawn_file_actions_t; destroy runs only when init succeeded.
class SpawnFileActions {
public:
    SpawnFileActions() { m_valid = posix_spawn_file_actions_init(&m_actions) == 0; }
    ~SpawnFileActions()
    {
        if (m_valid)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    bool valid() const { return m_valid; }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    bool m_valid = false;
};

// Only a normal exit gives a status; a child ended by a signal gives nothing.
std::optional<int> exitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return std::nullopt;
}

} // namespace

MTPSpawnProcessRunner::MTPSpawnProcessRunner(std::chrono::milliseconds timeLimit)
    : m_timeLimit(timeLimit)
{
}

std::optional<int> MTPSpawnProcessRunner::run(
    const std::string& program, const std::vector<std::string>& arguments)
{
    SpawnFileActions actions;
    if (!actions.valid()
        || posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0)
        return std::nullopt;

    // posix_spawn wants mutable char pointers, so the strings are copied; argv points into
    // storage, which must outlive the spawn.
    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(program);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must name the file itself.
    if (posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        return std::nullopt;

    const auto deadline = std::chrono::steady_clock::now() + m_timeLimit;
    int status = 0;
    for (;;) {
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid)
            return exitStatus(status);
        if (waited < 0 && errno != EINTR)
            return std::nullopt;
        // With the default 5 s limit this allows about 2500 polls.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pollInterval);
    }
    kill(pid, SIGKILL);
    // The blocking wait reaps the killed child so that it leaves no zombie; EINTR repeats it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return std::nullopt;
}
