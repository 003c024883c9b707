#pragma once

class QThreadPool;

// Marks a blocking wait of a task on one of the application's pools (the global one, longRunningPool()):
// while it lives, the task's thread does not count against its pool's limit, so that the pool starts
// other work meanwhile, the work the task waits for among it. A task that waits for a phone's turn, or
// for a copy queued on the same pool, would otherwise keep that copy (or the phone's holder, or anything
// the user asks for next) from ever getting a thread once enough such tasks wait. On any other thread it
// does nothing. Lives on the stack of the waiting thread, around the wait alone.
class BlockingWait {
public:
    BlockingWait();
    ~BlockingWait();
    BlockingWait(const BlockingWait&) = delete;
    BlockingWait& operator=(const BlockingWait&) = delete;

private:
    QThreadPool* m_pool = nullptr;
};
