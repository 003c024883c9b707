/*
 * Tests wireless ADB discovery through injected fakes: a factory that records every browser the
 * discovery creates, and a dispatcher that queues each report instead of running it. The test
 * drains that queue itself, standing in for the caller's thread. This lets it decide when reports
 * arrive relative to stopping, restarting or destroying the discovery. Browsers are fed lists of
 * services with deliver(), and each report the callback receives is copied into reports for
 * comparison.
 */
#include "FakeDiscoveryBrowser.h"
#include "OstraADB/WirelessADBDiscovery.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Browsers made by the discovery, and reports waiting for the caller's thread, which the test runs.
struct DiscoveryFixture {
    // One record per browser created, in creation order. They are kept alive here so the test can
    // still read started and cancelled after the discovery drops its browser.
    std::vector<std::shared_ptr<FakeDiscoveryBrowser::Record>> browsers;
    // Reports handed to the dispatcher and not yet run, kept in a deque so they run oldest first.
    std::deque<std::function<void()>> pendingReports;
    std::vector<std::vector<DiscoveredWirelessDevice>> reports;
    bool failToStart = false;

    // Passing false for withCallback leaves the update callback unset, so a test can check that
    // results are still collected before a callback is attached.
    std::unique_ptr<WirelessADBDiscovery> makeDiscovery(bool withCallback = true)
    {
        auto discovery = std::make_unique<WirelessADBDiscovery>(
            [this](const std::string& serviceType) {
                auto record = std::make_shared<FakeDiscoveryBrowser::Record>();
                record->serviceType = serviceType;
                // When failToStart is set, only browsers for the pairing service type are told to
                // fail on start.
                record->failToStart = failToStart && serviceType == WirelessADBDiscovery::pairingServiceType;
                browsers.push_back(record);
                return std::make_unique<FakeDiscoveryBrowser>(record);
            },
            [this](std::function<void()> report) { pendingReports.push_back(std::move(report)); });
        if (withCallback)
            discovery->setOnDevicesUpdated(
                [this](const std::vector<DiscoveredWirelessDevice>& devices) { reports.push_back(devices); });
        return discovery;
    }

    // The most recent browser for a service type.
    const FakeDiscoveryBrowser::Record& browser(const std::string& serviceType) const
    {
        // Searched from the back, so after a restart the newest browser of that type is found
        // rather than a cancelled one.
        const auto found = std::find_if(browsers.rbegin(), browsers.rend(),
            [&](const auto& record) { return record->serviceType == serviceType; });
        EXPECT_NE(found, browsers.rend()) << serviceType;
        return **found;
    }
    const FakeDiscoveryBrowser::Record& connectBrowser() const
    {
        return browser(WirelessADBDiscovery::connectServiceType);
    }
    const FakeDiscoveryBrowser::Record& pairingBrowser() const
    {
        return browser(WirelessADBDiscovery::pairingServiceType);
    }

    // Each report is popped before it runs, and the loop continues until the queue is empty, so a
    // report that queues another is also run in this call.
    void runPendingReports()
    {
        while (!pendingReports.empty()) {
            auto report = std::move(pendingReports.front());
            pendingReports.pop_front();
            report();
        }
    }
};

BrowsedService connectService(const std::string& name, const std::string& domain = "local")
{
    // The 2 is the interface index; tests that need a different index change it after the call.
    return { name, WirelessADBDiscovery::connectServiceType, domain, 2 };
}

BrowsedService pairingService(const std::string& name, const std::string& domain = "local")
{
    return { name, WirelessADBDiscovery::pairingServiceType, domain, 2 };
}

// The tests rely on no order of entries within a report, so entries are compared after sorting by
// id().
std::vector<DiscoveredWirelessDevice> sorted(std::vector<DiscoveredWirelessDevice> devices)
{
    std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.id() < b.id(); });
    return devices;
}

} // namespace

TEST(DiscoveredWirelessDeviceTest, IdentityIsNameAndEndpoint)
{
    const DiscoveredWirelessDevice device { "adb-R58M1234-abc", "_adb-tls-connect._tcp.local", false };
    // id() joins the name and the endpoint with an underscore. The endpoint here also begins with
    // one, which gives the double underscore.
    EXPECT_EQ(device.id(), "adb-R58M1234-abc__adb-tls-connect._tcp.local");
}

TEST(WirelessADBDiscoveryTest, BrowsesBothServiceTypesFromStart)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    EXPECT_TRUE(fixture.browsers.empty()); // making it browses nothing
    discovery->startBrowsing();
    // Two browsers are made, connect type first and pairing second, and both are started.
    ASSERT_EQ(fixture.browsers.size(), 2u);
    EXPECT_EQ(fixture.browsers[0]->serviceType, "_adb-tls-connect._tcp");
    EXPECT_EQ(fixture.browsers[1]->serviceType, "_adb-tls-pairing._tcp");
    EXPECT_TRUE(fixture.browsers[0]->started && fixture.browsers[1]->started);
}

TEST(WirelessADBDiscoveryTest, ConnectServiceBecomesOneEntryReportedOnTheCallersThread)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    discovery->startBrowsing();
    // The endpoint is the service type, a dot, then the domain: "_adb-tls-connect._tcp" + "." +
    // "D". The third field is false for a connect service.
    fixture.connectBrowser().deliver({ connectService("X", "D") });
    EXPECT_TRUE(fixture.reports.empty()); // handed over, not run on the browser's thread
    fixture.runPendingReports();

    ASSERT_EQ(fixture.reports.size(), 1u);
    const std::vector<DiscoveredWirelessDevice> expected = { { "X", "_adb-tls-connect._tcp.D", false } };
    EXPECT_EQ(fixture.reports[0], expected);
    EXPECT_EQ(fixture.reports[0][0].id(), "X__adb-tls-connect._tcp.D");
}

TEST(WirelessADBDiscoveryTest, DeviceAnnouncingBothServicesGivesOneEntryOfEachKind)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    discovery->startBrowsing();
    fixture.connectBrowser().deliver({ connectService("phone") });
    // The same name on both types gives two entries, told apart by endpoint; the pairing entry has
    // the third field true. reports[1] is the table after both deliveries.
    fixture.pairingBrowser().deliver({ pairingService("phone") });
    fixture.runPendingReports();

    ASSERT_EQ(fixture.reports.size(), 2u);
    const std::vector<DiscoveredWirelessDevice> expected = {
        { "phone", "_adb-tls-connect._tcp.local", false },
        { "phone", "_adb-tls-pairing._tcp.local", true },
    };
    EXPECT_EQ(sorted(fixture.reports[1]), expected);
}

TEST(WirelessADBDiscoveryTest, SameServiceSeenTwiceIsOneEntry)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    discovery->startBrowsing();
    // Same name, type and domain on interface 3 as on interface 2. The test expects these to count
    // as one entry, so the interface index is not part of the key; only the other domain adds a
    // second entry.
    BrowsedService otherInterface = connectService("phone");
    otherInterface.interfaceIndex = 3;
    fixture.connectBrowser().deliver(
        { connectService("phone"), otherInterface, connectService("phone", "home.arpa") });
    fixture.runPendingReports();
    ASSERT_EQ(fixture.reports.size(), 1u);
    EXPECT_EQ(fixture.reports[0].size(), 2u); // two domains, two keys
}

TEST(WirelessADBDiscoveryTest, VanishedServiceStaysUntilBrowsingStops)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    discovery->startBrowsing();
    fixture.connectBrowser().deliver({ connectService("old") });
    fixture.connectBrowser().deliver({ connectService("new") });
    // Every delivery sends a report, even an empty list. The table keeps growing: "old" is still
    // listed after a list without it, so the second and third reports both hold two entries.
    fixture.connectBrowser().deliver({});
    fixture.runPendingReports();
    ASSERT_EQ(fixture.reports.size(), 3u);
    EXPECT_EQ(fixture.reports[1].size(), 2u);
    EXPECT_EQ(fixture.reports[2].size(), 2u);
}

TEST(WirelessADBDiscoveryTest, StopEmptiesTheTableAndRestartReportsOnlyNewServices)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    discovery->startBrowsing();
    fixture.connectBrowser().deliver({ connectService("before") });
    fixture.runPendingReports();

    // Stopping cancels both browsers and clears the table without queueing a report. The first
    // report after the restart therefore holds only the service seen since.
    discovery->stopBrowsing();
    EXPECT_TRUE(fixture.browsers[0]->cancelled && fixture.browsers[1]->cancelled);
    EXPECT_TRUE(fixture.pendingReports.empty()); // stopping reports nothing

    discovery->startBrowsing();
    // The restart makes two new browsers, so pairingBrowser() now finds browsers[3].
    ASSERT_EQ(fixture.browsers.size(), 4u);
    fixture.pairingBrowser().deliver({ pairingService("after") });
    fixture.runPendingReports();
    ASSERT_EQ(fixture.reports.size(), 2u);
    const std::vector<DiscoveredWirelessDevice> expected
        = { { "after", "_adb-tls-pairing._tcp.local", true } };
    EXPECT_EQ(fixture.reports[1], expected);
}

TEST(WirelessADBDiscoveryTest, RestartCancelsTheOldBrowsers)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    discovery->startBrowsing();
    const auto oldConnect = fixture.browsers[0];
    // Starting while already browsing cancels the first pair before making a second pair;
    // browsers[2] is the new connect browser.
    discovery->startBrowsing();
    EXPECT_TRUE(oldConnect->cancelled);
    ASSERT_EQ(fixture.browsers.size(), 4u);
    EXPECT_FALSE(fixture.browsers[2]->cancelled);
}

TEST(WirelessADBDiscoveryTest, ResultsAreGatheredWithoutACallback)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery(false);
    discovery->startBrowsing();
    // Without a callback the service is still stored, and running the queue produces no report.
    fixture.connectBrowser().deliver({ connectService("early") });
    fixture.runPendingReports();
    EXPECT_TRUE(fixture.reports.empty());

    discovery->setOnDevicesUpdated(
        [&](const std::vector<DiscoveredWirelessDevice>& devices) { fixture.reports.push_back(devices); });
    EXPECT_TRUE(discovery->onDevicesUpdated());
    // The first report after a callback is attached holds both the early and the late service.
    fixture.pairingBrowser().deliver({ pairingService("late") });
    fixture.runPendingReports();
    ASSERT_EQ(fixture.reports.size(), 1u);
    EXPECT_EQ(fixture.reports[0].size(), 2u);
}

TEST(WirelessADBDiscoveryTest, ReportOnItsWayWhenBrowsingStopsStillArrives)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    discovery->startBrowsing();
    fixture.connectBrowser().deliver({ connectService("phone") });
    // The report was queued before stopBrowsing(), and running it afterwards still calls the
    // callback once.
    discovery->stopBrowsing();
    fixture.runPendingReports();
    EXPECT_EQ(fixture.reports.size(), 1u);
}

TEST(WirelessADBDiscoveryTest, ReportAfterTheDiscoveryIsGoneIsDropped)
{
    DiscoveryFixture fixture;
    auto discovery = fixture.makeDiscovery();
    discovery->startBrowsing();
    fixture.connectBrowser().deliver({ connectService("phone") });
    // Destroying the discovery cancels its browsers. The report queued before that runs later, and
    // the test expects it to reach no callback.
    discovery.reset();
    EXPECT_TRUE(fixture.browsers[0]->cancelled);
    fixture.runPendingReports();
    EXPECT_TRUE(fixture.reports.empty());
}

TEST(WirelessADBDiscoveryTest, BrowserThatCannotStartStaysSilent)
{
    DiscoveryFixture fixture;
    fixture.failToStart = true;
    auto discovery = fixture.makeDiscovery();
    // A pairing browser that fails to start throws nothing out of startBrowsing(), and the connect
    // browser still reports. Stopping afterwards doesn't throw either.
    EXPECT_NO_THROW(discovery->startBrowsing());
    EXPECT_FALSE(fixture.pairingBrowser().started);
    fixture.connectBrowser().deliver({ connectService("phone") });
    fixture.runPendingReports();
    EXPECT_EQ(fixture.reports.size(), 1u);
    EXPECT_NO_THROW(discovery->stopBrowsing());
}
