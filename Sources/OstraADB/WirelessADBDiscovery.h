#pragma once

#include "BrowsedService.h"
#include "DiscoveredWirelessDevice.h"
#include "DiscoveryBrowser.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Browses the local network for wireless ADB connect and pairing services and reports the table of every
// service seen since the last start, through the caller's dispatcher, after every change. Services are
// added or replaced, never removed, until browsing stops. It neither connects, pairs nor resolves.
class WirelessADBDiscovery {
public:
    // Hands a report to the thread the caller wants it on (e.g. a queued call onto the GUI thread).
    using Dispatcher = std::function<void(std::function<void()>)>;
    using BrowserFactory = std::function<std::unique_ptr<DiscoveryBrowser>(const std::string& serviceType)>;
    using DevicesCallback = std::function<void(const std::vector<DiscoveredWirelessDevice>& devices)>;

    static constexpr const char* connectServiceType = "_adb-tls-connect._tcp";
    static constexpr const char* pairingServiceType = "_adb-tls-pairing._tcp";

    // Avahi browsers; reports run straight on the browsing thread, where the callback must not start or
    // stop browsing (a browser cannot wait for its own thread). Pass a dispatcher to get them elsewhere.
    WirelessADBDiscovery();
    WirelessADBDiscovery(BrowserFactory browserFactory, Dispatcher dispatcher);
    // Stops browsing: a browser must not outlive the discovery it reports to.
    ~WirelessADBDiscovery();

    WirelessADBDiscovery(const WirelessADBDiscovery&) = delete;
    WirelessADBDiscovery& operator=(const WirelessADBDiscovery&) = delete;

    // Stops, then starts both browsers; never fails (a browser that cannot start stays silent).
    void startBrowsing();
    // Cancels both browsers and empties the table without reporting; a report already handed to the
    // dispatcher may still arrive.
    void stopBrowsing();

    void setOnDevicesUpdated(DevicesCallback callback);
    DevicesCallback onDevicesUpdated() const;

private:
    struct State;

    std::unique_ptr<DiscoveryBrowser> startBrowser(const std::string& serviceType, bool isPairing);

    BrowserFactory m_browserFactory;
    std::shared_ptr<State> m_state; // browser handlers and queued reports hold it weakly
    std::mutex m_browserMutex;
    std::unique_ptr<DiscoveryBrowser> m_connectBrowser;
    std::unique_ptr<DiscoveryBrowser> m_pairingBrowser;
};
