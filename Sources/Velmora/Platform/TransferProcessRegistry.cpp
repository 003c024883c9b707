#include "TransferProcessRegistry.h"

#include <vector>

namespace {

std::mutex installedLock;
std::shared_ptr<TransferProcessRegistry> installed; // guarded by installedLock

std::shared_ptr<TransferProcessRegistry> installedRegistry()
{
    const std::lock_guard lock(installedLock);
    return installed;
}

} // namespace

TransferProcessRegistry::Entry::Entry(std::shared_ptr<TransferProcessRegistry> registry, std::uint64_t id)
    : m_registry(std::move(registry))
    , m_id(id)
{
}

TransferProcessRegistry::Entry::Entry(Entry&& other) noexcept
    : m_registry(std::move(other.m_registry))
    , m_id(other.m_id)
{
}

TransferProcessRegistry::Entry::~Entry()
{
    if (m_registry)
        m_registry->remove(m_id);
}

void TransferProcessRegistry::install(std::shared_ptr<TransferProcessRegistry> registry)
{
    const std::lock_guard lock(installedLock);
    installed = std::move(registry);
}

void TransferProcessRegistry::uninstall(const TransferProcessRegistry* registry)
{
    const std::lock_guard lock(installedLock);
    if (installed.get() == registry)
        installed.reset();
}

std::optional<TransferProcessRegistry::Entry> TransferProcessRegistry::enter(std::stop_source stop)
{
    std::shared_ptr<TransferProcessRegistry> registry = installedRegistry();
    if (!registry)
        return Entry(nullptr, 0);
    const std::optional<std::uint64_t> id = registry->add(std::move(stop));
    if (!id)
        return std::nullopt;
    return Entry(std::move(registry), *id);
}

std::optional<std::uint64_t> TransferProcessRegistry::add(std::stop_source stop)
{
    const std::lock_guard lock(m_lock);
    if (m_ended)
        return std::nullopt;
    const std::uint64_t id = m_nextId++;
    m_children.emplace(id, std::move(stop));
    return id;
}

void TransferProcessRegistry::remove(std::uint64_t id)
{
    {
        const std::lock_guard lock(m_lock);
        m_children.erase(id);
    }
    m_changed.notify_all();
}

bool TransferProcessRegistry::end(std::chrono::milliseconds timeLimit)
{
    std::vector<std::stop_source> stops;
    {
        const std::lock_guard lock(m_lock);
        // What outlived the first wait is not waited for again: that would hold the end up once more.
        if (m_ended)
            return m_children.empty();
        m_ended = true;
        for (const auto& [id, stop] : m_children)
            stops.push_back(stop);
    }
    // Outside the lock: a stop runs the callbacks on its token, which may end an entry. Each runner looks
    // at its stop between short waits for its child, then kills the child and waits for it to go before
    // its entry does.
    for (std::stop_source& stop : stops)
        stop.request_stop();
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeLimit, [this] { return m_children.empty(); });
}
