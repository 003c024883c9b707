#pragma once

#include "Platform/OperationCancelled.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>

// A serial work queue on one worker thread named by its label: work items run one at a time, in the
// order they were handed in. run() blocks its caller until the item has run and returns its result or
// rethrows what it threw.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }
    bool isCurrent() const { return std::this_thread::get_id() == m_worker.get_id(); }

    template <typename Fn>
    std::invoke_result_t<Fn> run(Fn&& fn)
    {
        using Result = std::invoke_result_t<Fn>;
        // An item that runs another item on its own queue would wait for itself forever.
        if (isCurrent())
            return fn();
        auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<Fn>(fn));
        std::future<Result> result = task->get_future();
        enqueue([task] { (*task)(); });
        return result.get();
    }

    // As run(fn), for work that a stop request ends: while the item still waits for its turn behind
    // other work, a stop request drops it (fn never runs) and the caller gets OperationCancelled at once,
    // never waiting for the work ahead. Once fn has started it runs to its end; it looks at the request
    // itself.
    template <typename Fn>
    std::invoke_result_t<Fn> run(std::stop_token stop, Fn&& fn)
    {
        using Result = std::invoke_result_t<Fn>;
        if (isCurrent())
            return fn();
        if (stop.stop_requested())
            throw OperationCancelled();
        // Whichever comes first, the item's turn or the stop request, claims the ticket and alone
        // settles the promise.
        struct Ticket {
            std::atomic<bool> claimed = false;
            std::promise<Result> promise;
            bool claim() { return !claimed.exchange(true); }
        };
        auto ticket = std::make_shared<Ticket>();
        std::future<Result> result = ticket->promise.get_future();
        auto work = std::make_shared<std::decay_t<Fn>>(std::forward<Fn>(fn));
        enqueue([ticket, work] {
            if (!ticket->claim())
                return;
            try {
                if constexpr (std::is_void_v<Result>) {
                    (*work)();
                    ticket->promise.set_value();
                } else {
                    ticket->promise.set_value((*work)());
                }
            } catch (...) {
                ticket->promise.set_exception(std::current_exception());
            }
        });
        const std::stop_callback dropWhileQueued(stop, [ticket] {
            if (ticket->claim())
                ticket->promise.set_exception(std::make_exception_ptr(OperationCancelled()));
        });
        return result.get();
    }

private:
    void enqueue(std::function<void()> item);
    void workLoop();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_items;
    bool m_stopping = false;
    std::thread m_worker;
};
