#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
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
