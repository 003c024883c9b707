#pragma once

#include "DiscoveryBrowser.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

struct AvahiClient;
struct AvahiServiceBrowser;
struct AvahiThreadedPoll;

// Browses a service type through the Avahi daemon, with a poll thread of its own on which the results
// handler runs. Without a reachable daemon (or system bus) start() throws std::runtime_error at once.
class AvahiDiscoveryBrowser : public DiscoveryBrowser {
public:
    explicit AvahiDiscoveryBrowser(std::string serviceType);
    ~AvahiDiscoveryBrowser() override;

    AvahiDiscoveryBrowser(const AvahiDiscoveryBrowser&) = delete;
    AvahiDiscoveryBrowser& operator=(const AvahiDiscoveryBrowser&) = delete;

    void start(ResultsHandler handler) override;
    void cancel() noexcept override;

private:
    struct PollDeleter {
        void operator()(AvahiThreadedPoll* poll) const;
    };
    struct ClientDeleter {
        void operator()(AvahiClient* client) const;
    };
    struct BrowserDeleter {
        void operator()(AvahiServiceBrowser* browser) const;
    };
    // One service can be seen on several interfaces and over IPv4 and IPv6; each sighting comes and goes
    // on its own.
    using SightingKey = std::tuple<int, int, std::string, std::string, std::string>;

    struct Callbacks; // Avahi's C callbacks, kept out of this header with Avahi's types
    void handleEvent(
        int interface, int protocol, int event, const char* name, const char* type, const char* domain);

    std::string m_serviceType;
    ResultsHandler m_handler;
    std::map<SightingKey, BrowsedService> m_sightings; // touched only on the poll thread
    std::unique_ptr<AvahiThreadedPoll, PollDeleter> m_poll;
    std::unique_ptr<AvahiClient, ClientDeleter> m_client;
    std::unique_ptr<AvahiServiceBrowser, BrowserDeleter> m_browser;
    bool m_running = false;
};
