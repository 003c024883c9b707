/*
 * Runs two browsers, one per service type, and each reports to the static handleResults through a
 * weak pointer to the shared State, so a handler that fires after the discovery is gone does
 * nothing. Each batch of results is folded into the devices table, a copy of the whole table is
 * taken under its lock, and that copy is handed to the dispatcher. The queued report reads the
 * callback under its own mutex when it runs. stopBrowsing cancels and drops the browsers before
 * clearing the table, and startBrowsing always stops first.
 */
#include "WirelessADBDiscovery.h"

#include "AvahiDiscoveryBrowser.h"

#include <unordered_map>

struct WirelessADBDiscovery::State {
    // Set once in the constructor, before any browser exists, and then only read, so handlers use
    // it without a lock.
    Dispatcher dispatcher;

    // Results are folded in one browser call at a time, and each report is handed to the dispatcher
    // before the next fold starts, so reports arrive in the order the table changed.
    std::mutex resultsMutex;

    std::mutex lock; // guards devices
    std::unordered_map<std::string, DiscoveredWirelessDevice> devices;

    mutable std::mutex callbackMutex;
    DevicesCallback onDevicesUpdated;

    static void handleResults(
        const std::weak_ptr<State>& weakState, const std::vector<BrowsedService>& results, bool isPairing);
};

void WirelessADBDiscovery::State::handleResults(
    const std::weak_ptr<State>& weakState, const std::vector<BrowsedService>& results, bool isPairing)
{
    const std::shared_ptr<State> state = weakState.lock();
    if (!state)
        return;
    std::lock_guard serial(state->resultsMutex);
    std::vector<DiscoveredWirelessDevice> snapshot;
    {
        std::lock_guard lock(state->lock);
        for (const BrowsedService& service : results) {
            // Name, type and domain are joined with underscores, so the same service seen again
            // replaces its entry instead of adding one. A connect service and a pairing service
            // with the same name differ in type and get two entries.
            std::string key = service.name + "_" + service.type + "_" + service.domain;
            state->devices.insert_or_assign(std::move(key),
                DiscoveredWirelessDevice { service.name, service.type + "." + service.domain, isPairing });
        }
        // The snapshot is copied under the devices lock and handed on after that lock is released,
        // so the callback never runs while the table is locked.
        snapshot.reserve(state->devices.size());
        for (const auto& [key, device] : state->devices)
            snapshot.push_back(device);
    }
    // The report holds only the weak pointer, so a report that runs after the discovery is
    // destroyed finds no state and returns.
    state->dispatcher([weakState, snapshot = std::move(snapshot)] {
        const std::shared_ptr<State> state = weakState.lock();
        if (!state)
            return;
        // The callback is copied out and called after callbackMutex is released, so the callback
        // itself may call setOnDevicesUpdated without deadlocking.
        DevicesCallback callback;
        {
            std::lock_guard lock(state->callbackMutex);
            callback = state->onDevicesUpdated;
        }
        if (callback)
            callback(snapshot);
    });
}

WirelessADBDiscovery::WirelessADBDiscovery()
    : WirelessADBDiscovery(
        [](const std::string& serviceType) { return std::make_unique<AvahiDiscoveryBrowser>(serviceType); },
        [](std::function<void()> report) { report(); })
{
}

WirelessADBDiscovery::WirelessADBDiscovery(BrowserFactory browserFactory, Dispatcher dispatcher)
    : m_browserFactory(std::move(browserFactory))
    , m_state(std::make_shared<State>())
{
    m_state->dispatcher = std::move(dispatcher);
}

WirelessADBDiscovery::~WirelessADBDiscovery()
{
    stopBrowsing();
}

std::unique_ptr<DiscoveryBrowser> WirelessADBDiscovery::startBrowser(
    const std::string& serviceType, bool isPairing)
{
    std::unique_ptr<DiscoveryBrowser> browser = m_browserFactory(serviceType);
    // A factory that returns null leaves that browser slot empty; stopBrowsing checks each slot
    // for null before cancelling.
    if (!browser)
        return nullptr;
    std::weak_ptr<State> weakState = m_state;
    try {
        browser->start([weakState, isPairing](const std::vector<BrowsedService>& results) {
            State::handleResults(weakState, results, isPairing);
        });
    } catch (const std::exception&) {
        // A browser that cannot start stays silent, as one that fails later does.
        return nullptr;
    }
    return browser;
}

void WirelessADBDiscovery::startBrowsing()
{
    // Called before m_browserMutex is taken, because stopBrowsing takes that same non-recursive
    // mutex. The table is emptied here, so a restart reports only services seen in the new run.
    stopBrowsing();
    std::lock_guard lock(m_browserMutex);
    m_connectBrowser = startBrowser(connectServiceType, false);
    m_pairingBrowser = startBrowser(pairingServiceType, true);
}

void WirelessADBDiscovery::stopBrowsing()
{
    {
        // Cancelled outside the table's lock: a cancel waits for a running handler, which takes it.
        std::lock_guard lock(m_browserMutex);
        if (m_connectBrowser)
            m_connectBrowser->cancel();
        if (m_pairingBrowser)
            m_pairingBrowser->cancel();
        m_connectBrowser.reset();
        m_pairingBrowser.reset();
    }
    // The table is cleared only after both browsers have been cancelled, so no handler of theirs
    // can refill it afterwards.
    std::lock_guard lock(m_state->lock);
    m_state->devices.clear();
}

void WirelessADBDiscovery::setOnDevicesUpdated(DevicesCallback callback)
{
    std::lock_guard lock(m_state->callbackMutex);
    m_state->onDevicesUpdated = std::move(callback);
}

WirelessADBDiscovery::DevicesCallback WirelessADBDiscovery::onDevicesUpdated() const
{
    std::lock_guard lock(m_state->callbackMutex);
    return m_state->onDevicesUpdated;
}
