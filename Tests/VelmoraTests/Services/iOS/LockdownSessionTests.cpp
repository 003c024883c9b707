/*
 * Tests LockdownSession against a SimulatedIOSDevice. It covers finding a device by UDID, the
 * handshake with its retries and pauses, stopping the session on release, reading storage from the
 * disk-usage domain, and starting services. The fixture supplies a pause that records each wait
 * instead of sleeping, so tests compare the waits taken. Through m_onPause, a test can change the
 * simulator between attempts. Parameterized suites cover UDID forms, storage cases, handshakes
 * that fail and then succeed, and handshakes that fail every attempt.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/SimulatedIOSDevice.h"
#include "Services/iOS/LockdownSession.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

using namespace std::chrono_literals;
using HandshakeFailure = SimulatedDeviceFaults::HandshakeFailure;

namespace {

// absentUdid is never attached, so a session for it finds no device.
const QString modernUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");
const QString legacyUdid = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
const QString absentUdid = QStringLiteral("00008101-000A1B2C3D4E5F60");

// Decimal gigabytes: gigabytes(128) is 128,000,000,000 bytes.
qulonglong gigabytes(qulonglong count)
{
    return count * 1'000'000'000ULL;
}

class LockdownSessionTest : public ::testing::Test {
protected:
    // The pause the session takes between attempts, recorded instead of slept.
    LockdownSession::Pause recordingPause()
    {
        // Each pause is appended before m_onPause runs, so the callback gets the 1-based count
        // that includes this pause. The lambda captures this, so a session must not outlive the
        // fixture.
        return [this](std::chrono::milliseconds duration) {
            m_pauses.push_back(duration);
            if (m_onPause) m_onPause(int(m_pauses.size()));
        };
    }

    LockdownSession open(const QString& udid) { return LockdownSession(udid, recordingPause()); }

    // The error that opening throws; fails the test when the session opens.
    VelmoraError openingError(const QString& udid)
    {
        try {
            // If the session opens, it is destroyed at once when the try block ends.
            LockdownSession session(udid, recordingPause());
        } catch (const VelmoraError& error) {
            return error;
        }
        ADD_FAILURE() << "the session opened";
        // Any VelmoraError works here, since the test has already failed.
        return VelmoraError::transferCancelled();
    }

    qsizetype startSessionCount(const QString& udid) const
    {
        // Counts StartSession among every lockdown request the simulator saw for this UDID.
        return m_simulator.lockdownRequests(udid).count(QStringLiteral("StartSession"));
    }

    // A size_t cannot become a milliseconds value implicitly, so the braces choose vector's
    // count-and-value constructor: pauses(4) is four entries of 250 ms, not the two values 4 and
    // 250.
    static std::vector<std::chrono::milliseconds> pauses(int count) { return { std::size_t(count), 250ms }; }

    SimulatedIOSDevice m_simulator;
    std::vector<std::chrono::milliseconds> m_pauses;
    // Called with the number of the pause just taken (1 after the first attempt).
    std::function<void(int)> m_onPause;
};

TEST_F(LockdownSessionTest, OpensWithoutPausesAndHoldsBothHandles)
{
    m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid));
    const LockdownSession session = open(modernUdid);
    EXPECT_NE(session.device(), nullptr);
    EXPECT_NE(session.client(), nullptr);
    // No pause and exactly one StartSession mean the first attempt succeeded.
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_EQ(startSessionCount(modernUdid), 1);
}

TEST_F(LockdownSessionTest, ReleasingTheSessionStopsTheLockdownSession)
{
    m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid));
    {
        const LockdownSession session = open(modernUdid);
    }
    // The last request recorded after the scope closes is StopSession, so destroying the session
    // ends the lockdown session.
    EXPECT_EQ(m_simulator.lockdownRequests(modernUdid).last(), QStringLiteral("StopSession"));
}

// Both UDID forms: the 24-character serial that libusbmuxd writes with a dash, and the older
// 40-character form.
class LockdownSessionUdidTest : public LockdownSessionTest, public ::testing::WithParamInterface<QString> { };

TEST_P(LockdownSessionUdidTest, FindsTheDeviceAmongOthersAndReadsItsName)
{
    // A second device is attached before the wanted one, so the lookup must match the UDID rather
    // than take the first device.
    SimulatedDeviceProfile other
        = SimulatedDeviceProfile::withUdid(QStringLiteral("00008110-00112233445566AA"), 7);
    other.name = QStringLiteral("Another iPad");
    SimulatedDeviceProfile wanted = SimulatedDeviceProfile::withUdid(GetParam(), 3);
    // The name contains a non-ASCII apostrophe, which must come back unchanged.
    wanted.name = QStringLiteral("Ada’s iPhone");
    m_simulator.attach(other);
    m_simulator.attach(wanted);

    LockdownSession session = open(GetParam());
    EXPECT_EQ(session.deviceName(), std::optional<QString>(QStringLiteral("Ada’s iPhone")));
}

INSTANTIATE_TEST_SUITE_P(UdidForms, LockdownSessionUdidTest, ::testing::Values(modernUdid, legacyUdid));

struct StorageCase {
    const char* name;
    // nullopt makes the domain unreadable, which differs from an empty map.
    std::optional<QVariantMap> diskUsage;
    // nullopt when no storage figure should be reported.
    std::optional<LockdownSession::StorageInfo> expected;

    friend void PrintTo(const StorageCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LockdownSessionStorageTest : public LockdownSessionTest,
                                   public ::testing::WithParamInterface<StorageCase> { };

TEST_P(LockdownSessionStorageTest, ReadsFreeAndTotalFromTheDiskUsageDomain)
{
    SimulatedDeviceProfile profile = SimulatedDeviceProfile::withUdid(modernUdid);
    profile.diskUsage = GetParam().diskUsage;
    m_simulator.attach(profile);

    LockdownSession session = open(modernUdid);
    EXPECT_EQ(session.getStorageInfo(), GetParam().expected);
}

// Free comes from AmountDataAvailable, else TotalDataAvailable, else 0. Total comes from
// TotalDiskCapacity, else TotalDataCapacity when the first is missing or not an integer. Free is
// capped at total, and a missing or zero total gives no figure. For example, the first case gives
// 64 GB free of 128 GB and ignores the 110 and 65 figures. The fourth case caps 40 free at 32
// total.
const StorageCase storageCases[] = {
    { "DiskCapacityAndAmountAvailableComeFirst",
        QVariantMap { { "TotalDiskCapacity", gigabytes(128) }, { "TotalDataCapacity", gigabytes(110) },
            { "AmountDataAvailable", gigabytes(64) }, { "TotalDataAvailable", gigabytes(65) } },
        LockdownSession::StorageInfo { qint64(gigabytes(64)), qint64(gigabytes(128)) } },
    { "DataCapacityStandsInForDiskCapacity",
        QVariantMap { { "TotalDataCapacity", gigabytes(110) }, { "AmountDataAvailable", gigabytes(20) } },
        LockdownSession::StorageInfo { qint64(gigabytes(20)), qint64(gigabytes(110)) } },
    { "TotalDataAvailableStandsInForAmountAvailable",
        QVariantMap { { "TotalDiskCapacity", gigabytes(64) }, { "TotalDataAvailable", gigabytes(5) } },
        LockdownSession::StorageInfo { qint64(gigabytes(5)), qint64(gigabytes(64)) } },
    { "FreeLargerThanTotalIsCappedAtTotal",
        QVariantMap { { "TotalDiskCapacity", gigabytes(32) }, { "AmountDataAvailable", gigabytes(40) } },
        LockdownSession::StorageInfo { qint64(gigabytes(32)), qint64(gigabytes(32)) } },
    { "NoFreeFigureCountsAsNothingFree", QVariantMap { { "TotalDiskCapacity", gigabytes(16) } },
        LockdownSession::StorageInfo { 0, qint64(gigabytes(16)) } },
    { "NonIntegerCapacityCountsAsMissing",
        QVariantMap { { "TotalDiskCapacity", QStringLiteral("lots") }, { "TotalDataCapacity", gigabytes(8) },
            { "AmountDataAvailable", gigabytes(1) } },
        LockdownSession::StorageInfo { qint64(gigabytes(1)), qint64(gigabytes(8)) } },
    { "NeitherCapacityKeyGivesAbsent", QVariantMap { { "AmountDataAvailable", gigabytes(10) } },
        std::nullopt },
    { "ZeroTotalGivesAbsent",
        QVariantMap { { "TotalDiskCapacity", 0 }, { "AmountDataAvailable", gigabytes(1) } }, std::nullopt },
    { "EmptyDomainGivesAbsent", QVariantMap {}, std::nullopt },
    { "UnreadableDomainGivesAbsent", std::nullopt, std::nullopt },
};

INSTANTIATE_TEST_SUITE_P(DiskUsage, LockdownSessionStorageTest, ::testing::ValuesIn(storageCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockdownSessionTest, StorageFollowsTheDeviceBetweenReads)
{
    m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid));
    LockdownSession session = open(modernUdid);
    // The domain changes after the session opened, so each getStorageInfo call must read the
    // device again rather than reuse an earlier reading.
    m_simulator.setDiskUsage(
        modernUdid, QVariantMap { { "TotalDiskCapacity", 1000 }, { "AmountDataAvailable", 10 } });
    EXPECT_EQ(session.getStorageInfo(), (LockdownSession::StorageInfo { 10, 1000 }));
    m_simulator.setDiskUsage(modernUdid, std::nullopt);
    EXPECT_EQ(session.getStorageInfo(), std::nullopt);
}

// failingHandshakes is how many handshakes the simulator fails before one succeeds.
struct RetryCase {
    const char* name;
    HandshakeFailure failure;
    int failingHandshakes;

    friend void PrintTo(const RetryCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LockdownSessionRetryTest : public LockdownSessionTest,
                                 public ::testing::WithParamInterface<RetryCase> { };

// With n failing handshakes, the session pauses n times for 250 ms each. The simulator's remaining
// failure count drops to 0, so each failed attempt used up exactly one failure.
TEST_P(LockdownSessionRetryTest, OpensOnceTheHandshakeSucceedsAfterOnePausePerFailure)
{
    SimulatedDeviceFaults faults;
    faults.failingHandshakes = GetParam().failingHandshakes;
    faults.handshakeFailure = GetParam().failure;
    m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid), faults);

    const LockdownSession session = open(modernUdid);
    EXPECT_NE(session.client(), nullptr);
    EXPECT_EQ(m_pauses, pauses(GetParam().failingHandshakes));
    EXPECT_EQ(m_simulator.faults(modernUdid).failingHandshakes, 0);
}

// At most four failures, since the fifth and last attempt must be the one that succeeds.
const RetryCase retryCases[] = {
    { "SessionRefusedFourTimes", HandshakeFailure::sessionRefused, 4 },
    { "SessionRefusedTwice", HandshakeFailure::sessionRefused, 2 },
    { "LockdownConnectionRefusedFourTimes", HandshakeFailure::lockdownConnectionRefused, 4 },
    { "LockdownConnectionRefusedOnce", HandshakeFailure::lockdownConnectionRefused, 1 },
};

INSTANTIATE_TEST_SUITE_P(HandshakeRetries, LockdownSessionRetryTest, ::testing::ValuesIn(retryCases),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    SimulatedDeviceFaults faults;
    // The library's result for the failing handshake.
    lockdownd_error_t code;

    friend void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LockdownSessionFailureTest : public LockdownSessionTest,
                                   public ::testing::WithParamInterface<FailureCase> { };

// Five failed attempts leave four pauses between them, and the error carries the code of the final
// attempt.
TEST_P(LockdownSessionFailureTest, FiveFailedHandshakesReportTheLastCode)
{
    m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid), GetParam().faults);

    const VelmoraError error = openingError(modernUdid);
    EXPECT_EQ(error.kind(), VelmoraError::Kind::lockdownFailed);
    EXPECT_EQ(error.description(),
        QStringLiteral("Lockdown error: Handshake failed: %1").arg(int(GetParam().code)));
    EXPECT_EQ(m_pauses, pauses(4));
}

SimulatedDeviceFaults failing(int count, HandshakeFailure failure)
{
    SimulatedDeviceFaults faults;
    faults.failingHandshakes = count;
    faults.handshakeFailure = failure;
    return faults;
}

// passwordProtected alone fails every attempt, since this case also expects four pauses.
SimulatedDeviceFaults locked()
{
    SimulatedDeviceFaults faults;
    faults.passwordProtected = true;
    return faults;
}

// The session refusal is {Error: "SessionInactive"}, which the library reports as such (-23); a
// refused connection to lockdownd is a mux error (-8); a locked device is -17.
const FailureCase failureCases[] = {
    { "SessionRefused", failing(5, HandshakeFailure::sessionRefused), LOCKDOWN_E_SESSION_INACTIVE },
    { "LockdownConnectionRefused", failing(5, HandshakeFailure::lockdownConnectionRefused),
        LOCKDOWN_E_MUX_ERROR },
    { "PasswordProtected", locked(), LOCKDOWN_E_PASSWORD_PROTECTED },
};

INSTANTIATE_TEST_SUITE_P(HandshakeFailures, LockdownSessionFailureTest, ::testing::ValuesIn(failureCases),
    [](const auto& info) { return std::string(info.param.name); });

// Six failures are planned and five attempts use five of them, leaving one: no sixth attempt is
// made.
TEST_F(LockdownSessionTest, StopsAfterTheFifthAttempt)
{
    m_simulator.attach(
        SimulatedDeviceProfile::withUdid(modernUdid), failing(6, HandshakeFailure::sessionRefused));
    openingError(modernUdid);
    EXPECT_EQ(startSessionCount(modernUdid), 5);
    EXPECT_EQ(m_simulator.faults(modernUdid).failingHandshakes, 1);
}

// A device is attached under another UDID, and its lockdown sees no request, so the session never
// contacts a device that does not match.
TEST_F(LockdownSessionTest, AbsentDeviceIsNotFoundAfterFiveAttempts)
{
    m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid));

    const VelmoraError error = openingError(absentUdid);
    EXPECT_EQ(error.kind(), VelmoraError::Kind::deviceNotFound);
    EXPECT_EQ(error.description(), QStringLiteral("Device not found: ") + absentUdid);
    EXPECT_EQ(m_pauses, pauses(4));
    EXPECT_TRUE(m_simulator.lockdownRequests(modernUdid).isEmpty());
}

// Ten failures mean every handshake would be refused. The fifth attempt instead finds no device,
// and its deviceNotFound replaces the earlier refusals. Only four StartSessions reach the device.
TEST_F(LockdownSessionTest, OnlyTheLastAttemptsErrorIsReported)
{
    m_simulator.attach(
        SimulatedDeviceProfile::withUdid(modernUdid), failing(10, HandshakeFailure::sessionRefused));
    // The device is unplugged during the pause before the fifth attempt.
    m_onPause = [this](int pause) {
        if (pause == 4) m_simulator.detach(modernUdid);
    };

    const VelmoraError error = openingError(modernUdid);
    EXPECT_EQ(error.kind(), VelmoraError::Kind::deviceNotFound);
    EXPECT_EQ(error.description(), QStringLiteral("Device not found: ") + modernUdid);
    EXPECT_EQ(startSessionCount(modernUdid), 4);
}

TEST_F(LockdownSessionTest, DeviceThatAppearsDuringThePausesIsOpened)
{
    // Nothing is attached at first. The device is attached during the second pause, so the third
    // attempt opens it after exactly two pauses.
    m_onPause = [this](int pause) {
        if (pause == 2) m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid));
    };
    const LockdownSession session = open(modernUdid);
    EXPECT_NE(session.client(), nullptr);
    EXPECT_EQ(m_pauses, pauses(2));
}

TEST_F(LockdownSessionTest, UnknownServiceFailsWithTheLibrarysCode)
{
    // No service is registered with this simulator, so the library answers
    // LOCKDOWN_E_INVALID_SERVICE and no service is recorded as started.
    m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid));
    LockdownSession session = open(modernUdid);
    try {
        session.startService(QStringLiteral("com.apple.mobile.house_arrest"));
        FAIL() << "the service started";
    } catch (const VelmoraError& error) {
        EXPECT_EQ(error.kind(), VelmoraError::Kind::serviceStartFailed);
        EXPECT_EQ(error.description(),
            QStringLiteral("Failed to start service: com.apple.mobile.house_arrest failed: %1")
                .arg(int(LOCKDOWN_E_INVALID_SERVICE)));
    }
    EXPECT_TRUE(m_simulator.startedServices(modernUdid).isEmpty());
}

TEST_F(LockdownSessionTest, KnownServiceGivesADescriptorWithItsPort)
{
    // The handler does nothing, because only the start itself is checked.
    m_simulator.registerService(QStringLiteral("com.apple.mobile.installation_proxy"), [](auto&) {});
    m_simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid));
    LockdownSession session = open(modernUdid);

    const ServiceDescriptorPtr first
        = session.startService(QStringLiteral("com.apple.mobile.installation_proxy"));
    const ServiceDescriptorPtr second
        = session.startService(QStringLiteral("com.apple.mobile.installation_proxy"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each start takes the next port counting from firstServicePort, so two starts of the same
    // service get consecutive ports, and neither uses SSL.
    EXPECT_EQ(first->port, SimulatedDeviceRegistry::firstServicePort);
    EXPECT_EQ(second->port, SimulatedDeviceRegistry::firstServicePort + 1);
    EXPECT_EQ(first->ssl_enabled, 0);
    EXPECT_EQ(m_simulator.startedServices(modernUdid),
        QStringList({ "com.apple.mobile.installation_proxy", "com.apple.mobile.installation_proxy" }));
}

} // namespace
