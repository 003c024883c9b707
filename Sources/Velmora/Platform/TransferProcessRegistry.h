#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

// The transfers that write into the user's folders, or the phone's, for as long as they run: the child
// processes that transfers run (the adb tool's pull and push), and the uploads to an iPhone, which write
// a hidden part beside their target in the app's folder. When the application ends it ends them, and
// waits for them, before it removes their temporaries (LocalTemporaryRecord::end()): a tool that outlived
// it would write the rest of its copy into a hidden folder that nothing removes any more, and an upload
// cut off by the process's end would leave its part on the phone, among the user's files.
//
// The application installs one for the whole run. Where none is installed (tools, the tests of other
// parts), children and uploads run unregistered.
class TransferProcessRegistry {
public:
    // A child's place in the registry, from before it starts until the runner has seen it exit: the
    // child's runner ends it when its stop source is asked to stop. Unregistered when made with no
    // registry installed.
    class Entry {
    public:
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&&) = delete;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();

    private:
        friend class TransferProcessRegistry;
        Entry(std::shared_ptr<TransferProcessRegistry> registry, std::uint64_t id);

        std::shared_ptr<TransferProcessRegistry> m_registry;
        std::uint64_t m_id;
    };

    TransferProcessRegistry() = default;
    TransferProcessRegistry(const TransferProcessRegistry&) = delete;
    TransferProcessRegistry& operator=(const TransferProcessRegistry&) = delete;

    // Makes registry the one every transfer's child of this process is registered in.
    static void install(std::shared_ptr<TransferProcessRegistry> registry);
    // No registry is installed any more, if registry was.
    static void uninstall(const TransferProcessRegistry* registry);

    // A child whose runner ends it when stop is asked to stop is about to start, through the installed
    // registry if any. None once that registry has ended: the application is ending, and the child must
    // not start.
    static std::optional<Entry> enter(std::stop_source stop);

    // The application ends: every registered child is asked to stop, and the call waits until their
    // runners have seen them all exit, or until timeLimit has passed. No child is registered from then on.
    // True when none is left. The application ends once, however many ways tell it so (the Quit command,
    // then the end of its event loop): a later call waits for nothing and says whether any is left.
    bool end(std::chrono::milliseconds timeLimit);

private:
    std::optional<std::uint64_t> add(std::stop_source stop);
    void remove(std::uint64_t id);

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, std::stop_source> m_children;
};
