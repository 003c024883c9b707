#include "ADBTestSupport.h"
#include "OstraADB/AvahiDiscoveryBrowser.h"
#include "OstraADB/WirelessADBDiscovery.h"

#include <gtest/gtest.h>

using namespace ADBTestSupport;

namespace {

// Points the system bus at a socket that does not exist, so that no Avahi daemon can be reached whatever
// runs on the machine.
struct NoDaemon {
    TemporaryDirectory folder;
    ScopedEnvironment bus { "DBUS_SYSTEM_BUS_ADDRESS",
        ("unix:path=" + (folder.path() / "no-bus").string()).c_str() };
};

} // namespace

TEST(AvahiDiscoveryBrowserTest, FailsCleanlyWithoutADaemon)
{
    NoDaemon noDaemon;
    AvahiDiscoveryBrowser browser(WirelessADBDiscovery::connectServiceType);
    bool called = false;
    try {
        browser.start([&](const std::vector<BrowsedService>&) { called = true; });
        ADD_FAILURE() << "browsing started without a daemon";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("_adb-tls-connect._tcp"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(called);
    browser.cancel();
    browser.cancel();
}

TEST(AvahiDiscoveryBrowserTest, DiscoveryWithoutADaemonStaysSilent)
{
    NoDaemon noDaemon;
    WirelessADBDiscovery discovery;
    bool called = false;
    discovery.setOnDevicesUpdated([&](const std::vector<DiscoveredWirelessDevice>&) { called = true; });
    EXPECT_NO_THROW(discovery.startBrowsing());
    EXPECT_NO_THROW(discovery.stopBrowsing());
    EXPECT_FALSE(called);
}
