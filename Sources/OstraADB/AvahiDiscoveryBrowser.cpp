/*
 * Runs an Avahi service browser for one service type on a threaded poll and turns its add and
 * remove events into a full list for the results handler. start tears down any earlier run, then
 * creates the poll, client and browser in that order before starting the poll thread; cancel stops
 * that thread before freeing them. Sightings are keyed by interface, protocol, name, type and
 * domain, so one service seen twice appears twice in the list.
 */
#include "AvahiDiscoveryBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <stdexcept>

void AvahiDiscoveryBrowser::PollDeleter::operator()(AvahiThreadedPoll* poll) const
{
    avahi_threaded_poll_free(poll);
}

void AvahiDiscoveryBrowser::ClientDeleter::operator()(AvahiClient* client) const
{
    avahi_client_free(client);
}

void AvahiDiscoveryBrowser::BrowserDeleter::operator()(AvahiServiceBrowser* browser) const
{
    avahi_service_browser_free(browser);
}

struct AvahiDiscoveryBrowser::Callbacks {
    static void client(AvahiClient*, AvahiClientState, void*)
    {
        // A daemon that goes away later leaves the browser silent; nothing to do here.
    }

    static void browse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
        AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
        AvahiLookupResultFlags, void* userData)
    {
        // userData is the object registered in start, so it must outlive the Avahi browser; the
        // destructor's cancel sees to that.
        static_cast<AvahiDiscoveryBrowser*>(userData)->handleEvent(
            interface, protocol, event, name, type, domain);
    }
};

AvahiDiscoveryBrowser::AvahiDiscoveryBrowser(std::string serviceType)
    : m_serviceType(std::move(serviceType))
{
}

AvahiDiscoveryBrowser::~AvahiDiscoveryBrowser()
{
    cancel();
}

void AvahiDiscoveryBrowser::start(ResultsHandler handler)
{
    cancel();
    m_handler = std::move(handler);
    m_sightings.clear();

    // Calling cancel before the error is built frees whatever was created so far, leaving the
    // object ready for another start.
    auto fail = [this](const std::string& what, int error) {
        cancel();
        return std::runtime_error(
            "Cannot browse " + m_serviceType + ": " + what + ": " + avahi_strerror(error));
    };

    m_poll.reset(avahi_threaded_poll_new());
    if (!m_poll)
        throw fail("no poll thread", AVAHI_ERR_NO_MEMORY);
    int error = 0;
    // No AVAHI_CLIENT_NO_FAIL: without a daemon this fails at once instead of waiting for one to appear.
    m_client.reset(avahi_client_new(
        avahi_threaded_poll_get(m_poll.get()), AvahiClientFlags(0), &Callbacks::client, nullptr, &error));
    if (!m_client)
        throw fail("the Avahi daemon is not reachable", error);
    m_browser.reset(avahi_service_browser_new(m_client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
        m_serviceType.c_str(), nullptr, AvahiLookupFlags(0), &Callbacks::browse, this));
    if (!m_browser)
        throw fail("no service browser", avahi_client_errno(m_client.get()));
    // m_handler and m_sightings are set up above, before the poll thread that delivers events is
    // started.
    if (avahi_threaded_poll_start(m_poll.get()) < 0)
        throw fail("no poll thread", AVAHI_ERR_FAILURE);
    m_running = true;
}

void AvahiDiscoveryBrowser::cancel() noexcept
{
    // The poll thread is stopped (and joined) first, so no callback runs while the objects go away.
    if (m_running) {
        avahi_threaded_poll_stop(m_poll.get());
        m_running = false;
    }
    // The browser is freed before the client it was made from, and the client before its poll.
    m_browser.reset();
    m_client.reset();
    m_poll.reset();
}

void AvahiDiscoveryBrowser::handleEvent(
    int interface, int protocol, int event, const char* name, const char* type, const char* domain)
{
    // Only appearing and vanishing services change the set; failures and "all for now" stay silent.
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
        return;
    if (!name || !type || !domain)
        return;
    // NEW and REMOVE for one sighting build the same key, so REMOVE erases exactly what NEW
    // inserted, and a repeated NEW overwrites it.
    SightingKey key { interface, protocol, name, type, domain };
    if (event == AVAHI_BROWSER_NEW)
        m_sightings.insert_or_assign(key, BrowsedService { name, type, domain, interface });
    else
        m_sightings.erase(key);

    std::vector<BrowsedService> results;
    results.reserve(m_sightings.size());
    for (const auto& [sighting, service] : m_sightings)
        results.push_back(service);
    // The handler gets a fresh copy after every change, including an empty list after the last
    // REMOVE.
    if (m_handler)
        m_handler(results);
}
