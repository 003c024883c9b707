#pragma once

#include "Fixtures/EventWait.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Work done in a process of its own, made by fork(), that is killed (SIGKILL, with every process it
// started) once it reaches a gate: the application ended the way a crash, a logout or a power cut ends
// it, with no destructor run and no file closed in order. The child works on a thread of its own (its
// only one besides its main thread: fork() copies no other), so it must reach the peers as the
// application does: the simulated iPhone over its socket, the fake adb tool as a program, the simulated
// MTP phone through the child's copy of it. What the child changes on disk stays for the test to see.
class KilledProcess {
public:
    struct Gates {
        // Looked at in the child while it works, and in the test's process: true once the gate is
        // reached (a peer holding the work, for one).
        std::function<bool()> reachedInChild;
        std::function<bool()> reachedInParent;
    };

    // Runs work in the child with a gate of its own to call: the call never returns, the child is
    // killed there. True when the child was killed at a gate; false when the work ended first or the
    // backstop passed.
    static bool killAtGate(
        const std::function<void(const std::function<void()>& gate)>& work, const Gates& gates = {})
    {
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            return false;
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0)
            runChild(work, gates, channel[1]);
        ::setpgid(child, child); // also done by the child: whichever comes first
        ::close(channel[1]);
        const bool reached = waitForGate(channel[0], gates);
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        ::close(channel[0]);
        return reached;
    }

private:
    [[noreturn]] static void runChild(
        const std::function<void(const std::function<void()>&)>& work, const Gates& gates, int channel)
    {
        ::setpgid(0, 0); // the processes it starts go with it
        const auto tell = [channel](char what) { (void)!::write(channel, &what, 1); };
        const std::function<void()> gate = [tell] {
            tell('g');
            for (;;)
                ::pause();
        };
        std::atomic_bool ended { false };
        std::thread worker([&] {
            work(gate);
            ended = true;
        });
        worker.detach();
        while (!ended) {
            if (gates.reachedInChild && gates.reachedInChild())
                gate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        tell('e');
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
};
