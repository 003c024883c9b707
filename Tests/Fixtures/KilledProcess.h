#pragma once

#include "Fixtures/EventWait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Work done in a process of its own, made by fork(), that is killed (SIGKILL, with every process it
// started, or alone as a crash ends it) once it reaches a gate: the application ended the way a crash, a
// logout or a power cut ends it, with no destructor run and no file closed in order; or that quits there,
// the way the application ends when the user quits. The child works on a thread of its own (its only one
// besides its main thread: fork() copies no other), so it must reach the peers as the application does:
// the simulated iPhone over its socket, the fake adb tool as a program, the simulated MTP phone through
// the child's copy of it. What the child changes on disk stays for the test to see.
class KilledProcess {
public:
    struct Gates {
        // Looked at in the child while it works, and in the test's process: true once the gate is
        // reached (a peer holding the work, for one).
        std::function<bool()> reachedInChild;
        std::function<bool()> reachedInParent;
    };

    // How the child ended.
    struct Ended {
        bool atGate = false; // at the gate: killed there, or (quitAtGate()) ended by itself with status 0
        // The process group of the child, which the processes it started share.
        pid_t group = 0;
    };

    // Runs work in the child with a gate of its own to call: the call never returns, the child is
    // killed there with every process it started, as a logout or a power cut ends the application. True
    // when the child was killed at a gate; false when the work ended first or the backstop passed.
    static bool killAtGate(
        const std::function<void(const std::function<void()>& gate)>& work, const Gates& gates = {})
    {
        return killed(work, gates, Kill::withItsProcesses).atGate;
    }

    // As killAtGate(), but the child is killed alone, as a crash ends the application: the processes it
    // started are left to themselves.
    static Ended crashAtGate(
        const std::function<void(const std::function<void()>& gate)>& work, const Gates& gates = {})
    {
        return killed(work, gates, Kill::alone);
    }

    // Runs work in the child as killAtGate() does, but at the gate the child quits: its main thread (the
    // one that made it, the application's) runs start() before work begins and, once the gate is reached,
    // quit() while work still waits there, then ends the process at once with quit()'s status, as the
    // application's main() does. Returns once the child has ended; what it started is left as it is.
    static Ended quitAtGate(const std::function<void()>& start,
        const std::function<void(const std::function<void()>& gate)>& work, const std::function<int()>& quit,
        const std::function<bool()>& reachedInChild = {})
    {
        const std::optional<Child> child = startChild([&](int channel) {
            const auto quitting = [quit, tell = teller(channel)] {
                tell('q');
                const int status = quit();
                std::fflush(nullptr);
                ::_Exit(status);
            };
            runChild(start, work, reachedInChild, quitting, channel);
        });
        if (!child)
            return {};
        // The child's end closes the channel.
        QByteArray told;
        const auto giveUp = std::chrono::steady_clock::now() + EventWait::backstop;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < giveUp) {
            pollfd watched { child->channel, POLLIN, 0 };
            if (::poll(&watched, 1, 5) <= 0)
                continue;
            char received = 0;
            const ssize_t got = ::read(child->channel, &received, 1);
            ended = got == 0 || (got < 0 && errno != EINTR);
            if (got == 1)
                told.append(received);
        }
        if (!ended) {
            ::kill(-child->pid, SIGKILL);
            ::kill(child->pid, SIGKILL);
        }
        const int status = reap(*child);
        return { ended && told == "q" && WIFEXITED(status) && WEXITSTATUS(status) == 0, child->pid };
    }

    // How many processes of group still run; one that has ended and waits to be reaped counts as gone.
    static int processesRunningIn(pid_t group)
    {
        return countRunning([group](pid_t, pid_t processGroup) { return processGroup == group; });
    }

    // How many processes that parent started still run (its children, not theirs); one that has ended
    // and waits to be reaped counts as gone.
    static int childrenRunningOf(pid_t parent)
    {
        return countRunning([parent](pid_t processParent, pid_t) { return processParent == parent; });
    }

private:
    enum class Kill { withItsProcesses, alone };

    // The running processes (not ended ones waiting to be reaped) for which counted(parent, group) holds.
    static int countRunning(const std::function<bool(pid_t parent, pid_t group)>& counted)
    {
        int running = 0;
        const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& process : processes) {
            bool isProcess = false;
            process.toInt(&isProcess);
            QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
            if (!isProcess || !stat.open(QIODevice::ReadOnly))
                continue;
            // "<pid> (<name>) <state> <parent> <group> ...": the name may hold spaces and parentheses.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 2 && fields[0] != "Z" && fields[0] != "X"
                && counted(pid_t(fields[1].toInt()), pid_t(fields[2].toInt())))
                ++running;
        }
        return running;
    }

    static Ended killed(
        const std::function<void(const std::function<void()>&)>& work, const Gates& gates, Kill kill)
    {
        const std::optional<Child> child = startChild(
            [&](int channel) { runChild({}, work, gates.reachedInChild, waitForKill(channel), channel); });
        if (!child)
            return {};
        const bool reached = waitForGate(child->channel, gates);
        if (kill == Kill::withItsProcesses)
            ::kill(-child->pid, SIGKILL);
        ::kill(child->pid, SIGKILL);
        reap(*child);
        return { reached, child->pid };
    }

    // A child made by fork(), in a process group of its own, and the reading end of the channel on which
    // it tells what it reached.
    struct Child {
        pid_t pid;
        int channel;
    };

    // Makes the child, which runs inChild() with the channel's writing end and never returns from it.
    static std::optional<Child> startChild(const std::function<void(int channel)>& inChild)
    {
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            return std::nullopt;
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(channel[0]);
            ::close(channel[1]);
            return std::nullopt;
        }
        if (child == 0)
            inChild(channel[1]);
        ::setpgid(child, child); // also done by the child: whichever comes first
        ::close(channel[1]);
        return Child { child, channel[0] };
    }

    static std::function<void(char)> teller(int channel)
    {
        return [channel](char what) { (void)!::write(channel, &what, 1); };
    }

    // At the gate the child tells the test's process, and waits there for its kill.
    static std::function<void()> waitForKill(int channel)
    {
        return [tell = teller(channel)] {
            tell('g');
            for (;;)
                ::pause();
        };
    }

    [[noreturn]] static void runChild(const std::function<void()>& start,
        const std::function<void(const std::function<void()>&)>& work, const std::function<bool()>& reached,
        const std::function<void()>& atGate, int channel)
    {
        ::setpgid(0, 0); // the processes it starts go with it
        if (start)
            start();
        std::atomic_bool ended { false };
        std::atomic_bool gateReached { false };
        // The work waits at the gate; the main thread does what comes there.
        const std::function<void()> gate = [&gateReached] {
            gateReached = true;
            for (;;)
                ::pause();
        };
        std::thread worker([&] {
            try {
                work(gate);
            } catch (...) {
            }
            ended = true;
        });
        worker.detach();
        while (!ended) {
            if (gateReached || (reached && reached()))
                atGate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        teller(channel)('e');
        ::_exit(0);
    }

    static bool waitForGate(int channel, const Gates& gates)
    {
        const auto giveUp = std::chrono::steady_clock::now() + EventWait::backstop;
        while (std::chrono::steady_clock::now() < giveUp) {
            pollfd watched { channel, POLLIN, 0 };
            if (::poll(&watched, 1, 5) > 0) {
                char told = 0;
                return ::read(channel, &told, 1) == 1 && told == 'g';
            }
            if (gates.reachedInParent && gates.reachedInParent())
                return true;
        }
        return false;
    }

    // Waits for the child to end and closes its channel; the child's wait status.
    static int reap(const Child& child)
    {
        int status = 0;
        while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) { }
        ::close(child.channel);
        return status;
    }
};
