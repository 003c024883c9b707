#pragma once

#include <future>
#include <utility>

// Runs fn on a thread of its own and waits for it, returning its result or rethrowing what it threw:
// device operations refuse to run on the GUI thread, which is where the tests run.
template <typename Fn> auto offMainThread(Fn&& fn)
{
    return std::async(std::launch::async, std::forward<Fn>(fn)).get();
}
