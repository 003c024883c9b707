/*
 * Tests AppLister::listFileSharingApps against a simulated device whose installation proxy holds
 * attribute maps for apps. Each test sets up the fixture's SimulatedAppDevice with apps, a page
 * size, a browse error or a service fault. listApps then opens a LockdownSession and lists the
 * apps off the main thread. The checks cover which apps are kept, how display names fall back and
 * sort, the browse options sent, collecting paged replies, and the error text for each failure.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/OffMainThread.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Services/iOS/AppLister.h"
#include "Services/iOS/LockdownSession.h"

#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// Beside the type, where GoogleTest looks for it.
inline void PrintTo(const AppInfo& app, std::ostream* out)
{
    *out << "(" << app.bundleIdentifier.toStdString() << ", " << app.displayName.toStdString() << ", "
         << app.fileSharingEnabled << ", " << app.documentsInPlace << ")";
}

namespace {

// Builds one installation-proxy entry with CFBundleVersion 1.0. An invalid QVariant leaves its key
// out entirely, which differs from passing false or a non-string value.
QVariantMap app(const QString& identifier, const QVariant& displayName, const QVariant& sharing,
    const QVariant& bundleName = QVariant())
{
    QVariantMap attributes { { QStringLiteral("CFBundleIdentifier"), identifier },
        { QStringLiteral("CFBundleVersion"), QStringLiteral("1.0") } };
    if (displayName.isValid())
        attributes.insert(QStringLiteral("CFBundleDisplayName"), displayName);
    if (bundleName.isValid())
        attributes.insert(QStringLiteral("CFBundleName"), bundleName);
    if (sharing.isValid())
        attributes.insert(QStringLiteral("UIFileSharingEnabled"), sharing);
    return attributes;
}

// The AppInfo expected for a kept app: file sharing on and documentsInPlace off.
AppInfo sharing(const QString& identifier, const QString& displayName)
{
    return { identifier, displayName, true, false };
}

class AppListerTest : public ::testing::Test {
protected:
    QList<AppInfo> listApps()
    {
        // Opens a fresh session on every call, so each listing makes its own browse.
        return offMainThread([] {
            LockdownSession session(SimulatedAppDevice::udid);
            return AppLister::listFileSharingApps(session);
        });
    }

    // Returns the description of the VelmoraError that listApps throws. Other exception types
    // propagate. If nothing is thrown, it records a failure and returns an empty string.
    QString errorOf()
    {
        try {
            listApps();
        } catch (const VelmoraError& error) {
            return error.description();
        }
        ADD_FAILURE() << "no error was thrown";
        return QString();
    }

    SimulatedAppDevice m_device;
};

TEST_F(AppListerTest, ListsTheSharingUserAppsByDisplayName)
{
    // This app has sharing on, so only its ApplicationType of System sets it apart; the expected
    // list leaves it out.
    QVariantMap systemApp = app(QStringLiteral("com.apple.files"), QStringLiteral("Files"), true);
    systemApp.insert(QStringLiteral("ApplicationType"), QStringLiteral("System"));
    // Only a boolean true UIFileSharingEnabled keeps an app, so Diary (false), Calculator (no key)
    // and Strings (the string "true") drop out. The name falls back from CFBundleDisplayName to
    // CFBundleName to the identifier: named gives "Named", bare gives "com.example.bare", and
    // numbered's display name 7 is not a string, so it gives "Fallback". Sorting ignores case:
    // Alpha, alpha, beta, com.example.bare, Fallback, Named.
    m_device.installationProxy.setApps({
        app(QStringLiteral("com.example.beta"), QStringLiteral("beta"), true),
        app(QStringLiteral("com.example.Alpha"), QStringLiteral("Alpha"), true),
        app(QStringLiteral("com.example.alpha"), QStringLiteral("alpha"), true),
        app(QStringLiteral("com.example.private"), QStringLiteral("Diary"), false),
        app(QStringLiteral("com.example.nosharing"), QStringLiteral("Calculator"), QVariant()),
        app(QStringLiteral("com.example.stringflag"), QStringLiteral("Strings"), QStringLiteral("true")),
        app(QStringLiteral("com.example.named"), QVariant(), true, QStringLiteral("Named")),
        app(QStringLiteral("com.example.bare"), QVariant(), true),
        app(QStringLiteral("com.example.numbered"), 7, true, QStringLiteral("Fallback")),
        systemApp,
    });

    // Alpha and alpha compare equal and keep the device's order.
    EXPECT_EQ(listApps(),
        (QList<AppInfo> { sharing(QStringLiteral("com.example.Alpha"), QStringLiteral("Alpha")),
            sharing(QStringLiteral("com.example.alpha"), QStringLiteral("alpha")),
            sharing(QStringLiteral("com.example.beta"), QStringLiteral("beta")),
            sharing(QStringLiteral("com.example.bare"), QStringLiteral("com.example.bare")),
            sharing(QStringLiteral("com.example.numbered"), QStringLiteral("Fallback")),
            sharing(QStringLiteral("com.example.named"), QStringLiteral("Named")) }));
}

TEST_F(AppListerTest, AsksForUserAppsAndTheFourAttributesItReads)
{
    listApps();
    // One listing makes one browse, so exactly one options map is recorded.
    const QList<QVariantMap> options = m_device.installationProxy.browseOptions();
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].value(QStringLiteral("ApplicationType")), QVariant(QStringLiteral("User")));
    EXPECT_EQ(options[0].value(QStringLiteral("ReturnAttributes")),
        QVariant(QVariantList { QStringLiteral("CFBundleIdentifier"), QStringLiteral("CFBundleDisplayName"),
            QStringLiteral("CFBundleName"), QStringLiteral("UIFileSharingEnabled") }));
}

TEST_F(AppListerTest, AnAppWithoutAnIdentifierIsListedUnderAnEmptyOne)
{
    // The identifier 12 is not a string, so it reads as empty, and the display name falls back to
    // that same empty identifier.
    QVariantMap nameless { { QStringLiteral("CFBundleIdentifier"), 12 },
        { QStringLiteral("UIFileSharingEnabled"), true } };
    m_device.installationProxy.setApps({ nameless });
    EXPECT_EQ(listApps(), QList<AppInfo> { sharing(QString(), QString()) });
}

TEST_F(AppListerTest, NoSharingAppsGiveAnEmptyList)
{
    // The first app lacks the sharing flag and the second has it false; the empty app list then
    // checks the case with no apps at all.
    m_device.installationProxy.setApps(
        { app(QStringLiteral("com.example.a"), QStringLiteral("A"), QVariant()),
            app(QStringLiteral("com.example.b"), QStringLiteral("B"), false) });
    EXPECT_TRUE(listApps().isEmpty());
    m_device.installationProxy.setApps({});
    EXPECT_TRUE(listApps().isEmpty());
}

// The parameter is the proxy's page size.
class AppListerPageTest : public AppListerTest, public ::testing::WithParamInterface<int> { };

TEST_P(AppListerPageTest, CollectsEveryReplyOfTheBrowse)
{
    QVariantList apps;
    QList<AppInfo> expected;
    // "App 0" to "App 4" already sort in insertion order, so the expected list matches the order
    // the apps were added.
    for (int index = 0; index < 5; ++index) {
        const QString name = QStringLiteral("App %1").arg(index);
        apps.append(app(QStringLiteral("com.example.app%1").arg(index), name, true));
        expected.append(sharing(QStringLiteral("com.example.app%1").arg(index), name));
    }
    m_device.installationProxy.setApps(apps);
    // With five apps, a page size of 1 splits them into five pages, 2 into three, and 100 into
    // one.
    m_device.installationProxy.setPageSize(GetParam());
    EXPECT_EQ(listApps(), expected);
}

INSTANTIATE_TEST_SUITE_P(PageSizes, AppListerPageTest, ::testing::Values(1, 2, 100));

// name labels the instance, arrange sets up the device before listing, and expected is the full
// error description.
struct FailureCase {
    const char* name;
    std::function<void(SimulatedAppDevice&)> arrange;
    QString expected;
    friend void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AppListerFailureTest : public AppListerTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(AppListerFailureTest, ReportsTheInstallationProxyError)
{
    GetParam().arrange(m_device);
    EXPECT_EQ(errorOf(), GetParam().expected);
}

// Keys the fault by the service name that AppLister starts, so it hits the installation proxy on
// this device.
void failInstallationProxy(SimulatedAppDevice& device, SimulatedDeviceFaults::ServiceFailure failure)
{
    SimulatedDeviceFaults faults;
    faults.serviceFailures[QString::fromLatin1(AppLister::installationProxyService)] = failure;
    device.simulator.setFaults(SimulatedAppDevice::udid, faults);
}

// An unknown error name from the device and a request that cannot be sent both end up as -256.
const FailureCase failureCases[] = {
    { "ConnectionRefused",
        [](SimulatedAppDevice& device) {
            failInstallationProxy(device, SimulatedDeviceFaults::ServiceFailure::connectionRefused);
        },
        QStringLiteral("InstProxy error: Client creation failed: -3") },
    { "DeviceReportsAnError",
        [](SimulatedAppDevice& device) {
            device.installationProxy.setBrowseError(QStringLiteral("APIInternalError"));
        },
        QStringLiteral("InstProxy error: Browse failed: -8") },
    { "DeviceReportsAnUnknownError",
        [](SimulatedAppDevice& device) {
            device.installationProxy.setBrowseError(QStringLiteral("SomethingNew"));
        },
        QStringLiteral("InstProxy error: Browse failed: -256") },
    { "RequestCannotBeSent",
        [](SimulatedAppDevice& device) {
            failInstallationProxy(device, SimulatedDeviceFaults::ServiceFailure::requestsRefused);
        },
        QStringLiteral("InstProxy error: Browse failed: -256") },
};

// Names each instance by its case, for example
// Failures/AppListerFailureTest.ReportsTheInstallationProxyError/ConnectionRefused.
INSTANTIATE_TEST_SUITE_P(Failures, AppListerFailureTest, ::testing::ValuesIn(failureCases),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Uses a bare SimulatedIOSDevice instead of the fixture, so no installation proxy is registered
// and starting the service fails. A listing that succeeds is recorded as a failure, and any
// exception other than VelmoraError escapes the test.
TEST(AppListerServiceTest, ADeviceWithoutInstallationProxyFailsToStartTheService)
{
    SimulatedIOSDevice simulator;
    simulator.attach(SimulatedDeviceProfile::withUdid(SimulatedAppDevice::udid));
    try {
        offMainThread([] {
            LockdownSession session(SimulatedAppDevice::udid);
            AppLister::listFileSharingApps(session);
        });
        ADD_FAILURE() << "the apps were listed";
    } catch (const VelmoraError& error) {
        EXPECT_EQ(error.description(),
            QStringLiteral("Failed to start service: com.apple.mobile.installation_proxy failed: -27"));
    }
}

} // namespace
