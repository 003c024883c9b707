/*
 * Tests UpdateCheckerService against a LocalHTTPServer that serves a scripted version file, with
 * settings in a temporary file and a RecordingURLOpener that records the addresses opened. The
 * fixture writes the server's base address into the settings before any service exists, and
 * makeService builds a fresh service with running version "1.2.1" each time a test needs one.
 * check starts a check and turns the event loop until checkFinished. The tests cover how the
 * request is formed, comparing the served version with the running one, when the up-to-date alert
 * and error messages appear, skipped versions, and which homepage addresses may be opened.
 */
#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/UpdateCheckerService.h"
#include "Services/UpdateFileRequest.h"
#include "Services/UpdateVersionFileReader.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// newerFile offers a version above the running "1.2.1" and carries a homepage; sameFile offers the
// running version itself.
const QByteArray newerFile = R"({"version": "1.3.0", "release_notes": "Faster.", "homepage_url": "https://example.test/r"})";
const QByteArray sameFile = R"({"version": "1.2.1", "release_notes": "Same."})";

class UpdateCheckerServiceTests : public ::testing::Test {
protected:
    UpdateCheckerServiceTests()
    {
        // Written before any service is built, so every service made later fetches from the local
        // server.
        m_settings->setValue(UpdateCheckerService::baseAddressKey, m_server.baseAddress().toString());
    }

    UpdateCheckerService& makeService(std::chrono::milliseconds timeout = 10s)
    {
        // Replaces any earlier service; tests that change settings call this afterwards so the new
        // values are read.
        m_service = std::make_unique<UpdateCheckerService>(*m_settings, m_opener, "1.2.1", timeout);
        return *m_service;
    }

    // Runs one check to its end with the event loop turning.
    void check(bool isUserInitiated)
    {
        // The spy is set up before the call so that a finish signal emitted during checkForUpdates
        // is not missed.
        QSignalSpy finished(m_service.get(), &UpdateCheckerService::checkFinished);
        m_service->checkForUpdates(isUserInitiated);
        // isChecking is already true on return, so the check runs on while the event loop turns.
        EXPECT_TRUE(m_service->isChecking());
        // The 15 s wait exceeds the default 10 s timeout, so even a check that times out can
        // finish.
        ASSERT_TRUE(finished.wait(15000));
        EXPECT_FALSE(m_service->isChecking());
    }

    TemporarySettings m_settingsFile;
    std::unique_ptr<QSettings> m_settings = m_settingsFile.open();
    LocalHTTPServer m_server;
    RecordingURLOpener m_opener;
    std::unique_ptr<UpdateCheckerService> m_service;
};

} // namespace

TEST_F(UpdateCheckerServiceTests, startsIdleWithoutTouchingTheNetwork)
{
    const UpdateCheckerService& service = makeService();
    EXPECT_FALSE(service.isChecking());
    EXPECT_FALSE(service.availableUpdate());
    EXPECT_FALSE(service.showUpToDateAlert());
    EXPECT_FALSE(service.checkErrorMessage());
    EXPECT_EQ(service.currentVersion(), "1.2.1");
    // Building the service alone sends no request.
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(UpdateCheckerServiceTests, asksForTheVersionFileFreshEveryTime)
{
    makeService();
    m_server.answer(200, sameFile);
    check(true);
    check(true);
    ASSERT_EQ(m_server.requests().size(), 2);

    // Each request must ask for the version file with a random query value in uppercase UUID form
    // and carry no-cache headers; the two values must differ, so no cache can answer a second
    // check.
    static const QRegularExpression requestLine(QStringLiteral(
        "^GET /velmora/version\\.json\\?random=([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}) HTTP/1\\.1\r\n"));
    QStringList randoms;
    for (const QByteArray& head : m_server.requests()) {
        const QString text = QString::fromLatin1(head);
        const auto match = requestLine.match(text);
        ASSERT_TRUE(match.hasMatch()) << head.toStdString();
        randoms.append(match.captured(1));
        EXPECT_TRUE(text.contains("\r\nCache-Control: no-cache, no-store, must-revalidate\r\n")) << head.toStdString();
        EXPECT_TRUE(text.contains("\r\nPragma: no-cache\r\n")) << head.toStdString();
    }
    EXPECT_NE(randoms[0], randoms[1]);
}

TEST_F(UpdateCheckerServiceTests, theRequestLoadsPastEveryCache)
{
    const QNetworkRequest request = UpdateFileRequest::makeRequest(QUrl("http://127.0.0.1/velmora/version.json"));
    // The request must always go to the network and must never be saved to a cache.
    EXPECT_EQ(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(), QNetworkRequest::AlwaysNetwork);
    EXPECT_EQ(request.attribute(QNetworkRequest::CacheSaveControlAttribute).toBool(), false);
}

TEST_F(UpdateCheckerServiceTests, aNewerVersionIsOfferedToBothKindsOfCheck)
{
    for (const bool isUserInitiated : { false, true }) {
        makeService();
        m_server.answer(200, newerFile);
        check(isUserInitiated);
        ASSERT_TRUE(m_service->availableUpdate());
        EXPECT_EQ(m_service->availableUpdate()->version, "1.3.0");
        EXPECT_EQ(m_service->availableUpdate()->releaseNotes, "Faster.");
        EXPECT_FALSE(m_service->showUpToDateAlert());
        EXPECT_FALSE(m_service->checkErrorMessage());
    }
}

TEST_F(UpdateCheckerServiceTests, noNewerVersionRaisesTheUpToDateAlertOnlyWhenTheUserAsked)
{
    struct Case {
        QByteArray file;
        bool isUserInitiated;
        bool expectAlert;
    };
    // An equal version and an older one both count as up to date; the alert appears only when the
    // user started the check.
    const Case cases[] = {
        { sameFile, false, false },
        { sameFile, true, true },
        { R"({"version": "1.1.9", "release_notes": "Old."})", true, true },
    };
    for (const Case& c : cases) {
        makeService();
        m_server.answer(200, c.file);
        check(c.isUserInitiated);
        EXPECT_EQ(m_service->showUpToDateAlert(), c.expectAlert) << c.file.toStdString();
        EXPECT_FALSE(m_service->availableUpdate());
        EXPECT_FALSE(m_service->checkErrorMessage());
    }
}

TEST_F(UpdateCheckerServiceTests, failuresAreShownOnlyForChecksTheUserStarted)
{
    struct Case {
        int status;
        QByteArray body;
        QString description;
    };
    // Any status other than 200 fails on status alone, even a 500 whose body holds a valid newer
    // file. A 200 whose body is empty, HTML, or has a numeric version fails as bad data.
    const Case cases[] = {
        { 404, "Not here", "Server returned non-200 status" },
        { 304, "", "Server returned non-200 status" },
        { 500, newerFile, "Server returned non-200 status" },
        { 200, "", "Invalid version data format" },
        { 200, "<html>maintenance</html>", "Invalid version data format" },
        { 200, R"({"version": 130, "release_notes": "n"})", "Invalid version data format" },
    };
    for (const Case& c : cases) {
        makeService();
        m_server.answer(c.status, c.body);
        // A background check keeps every failure silent; the same failure in a user-started check
        // sets the message.
        check(false);
        EXPECT_FALSE(m_service->checkErrorMessage()) << c.status;
        check(true);
        EXPECT_EQ(m_service->checkErrorMessage(),
            "Failed to check for updates (" + c.description + "). Please try again later.")
            << c.status << ' ' << c.body.toStdString();
        EXPECT_FALSE(m_service->availableUpdate());
        EXPECT_FALSE(m_service->showUpToDateAlert());
    }
}

TEST_F(UpdateCheckerServiceTests, aRepairableFileIsOffered)
{
    makeService();
    // The release notes string is cut by a raw newline, with no closing quote or comma before the
    // next key, yet the service still reads both fields.
    m_server.answer(200, "{\"version\": \"1.3.0\", \"release_notes\": \"Line one\n\"homepage_url\": \"https://example.test/\"}");
    check(false);
    ASSERT_TRUE(m_service->availableUpdate());
    EXPECT_EQ(m_service->availableUpdate()->releaseNotes, "Line one");
    EXPECT_EQ(m_service->availableUpdate()->homepageUrl, "https://example.test/");
}

TEST_F(UpdateCheckerServiceTests, anOversizedBodyIsNotReadToItsEnd)
{
    makeService();
    QByteArray body = R"({"version": "1.3.0", "release_notes": ")";
    // The body exceeds maximumBodySize by its JSON wrapper, so a read stopped at the limit leaves
    // unterminated JSON and fails as bad data.
    body += QByteArray(UpdateFileRequest::maximumBodySize, 'x');
    body += R"("})";
    m_server.answer(200, body);
    check(true);
    EXPECT_EQ(m_service->checkErrorMessage(),
        "Failed to check for updates (Invalid version data format). Please try again later.");
    EXPECT_FALSE(m_service->availableUpdate());
}

TEST_F(UpdateCheckerServiceTests, aServerThatNeverAnswersTimesOut)
{
    // A 200 ms timeout against a silent server gives the timeout message after exactly one
    // request, so there is no retry.
    makeService(200ms);
    m_server.neverAnswer();
    check(true);
    EXPECT_EQ(m_service->checkErrorMessage(),
        "Failed to check for updates (The request timed out.). Please try again later.");
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(UpdateCheckerServiceTests, aDroppedConnectionFailsWithTheNetworkError)
{
    makeService();
    // A dropped connection reports the network error, not the status or data-format message.
    m_server.dropConnections();
    check(true);
    ASSERT_TRUE(m_service->checkErrorMessage());
    EXPECT_TRUE(m_service->checkErrorMessage()->startsWith("Failed to check for updates ("));
    EXPECT_FALSE(m_service->checkErrorMessage()->contains("non-200"));
    EXPECT_FALSE(m_service->checkErrorMessage()->contains("Invalid version data"));
}

TEST_F(UpdateCheckerServiceTests, aNewCheckClearsTheLastFailureButKeepsTheOffer)
{
    makeService();
    m_server.answer(200, newerFile);
    check(true);
    m_server.answer(404, "");
    check(true);
    // The failed check sets an error but keeps the offer found earlier.
    EXPECT_TRUE(m_service->checkErrorMessage());
    EXPECT_TRUE(m_service->availableUpdate());

    QSignalSpy errorChanged(m_service.get(), &UpdateCheckerService::checkErrorMessageChanged);
    m_server.answer(200, newerFile);
    // Starting a check clears the old error at once, before any answer arrives, with exactly one
    // change signal.
    m_service->checkForUpdates(true);
    EXPECT_FALSE(m_service->checkErrorMessage());
    EXPECT_EQ(errorChanged.size(), 1);
}

TEST_F(UpdateCheckerServiceTests, aSkippedVersionIsOfferedOnlyWhenTheUserAsks)
{
    makeService();
    m_server.answer(200, newerFile);
    check(false);
    ASSERT_TRUE(m_service->availableUpdate());
    m_service->skipVersion("1.3.0");
    EXPECT_FALSE(m_service->availableUpdate());
    // A second QSettings on the same file shows the skipped version was written to storage.
    EXPECT_EQ(m_settingsFile.open()->value(UpdateCheckerService::skippedVersionKey).toString(), "1.3.0");

    // A background check hides the skipped version; a user-started check offers it again.
    check(false);
    EXPECT_FALSE(m_service->availableUpdate());
    check(true);
    ASSERT_TRUE(m_service->availableUpdate());
    EXPECT_EQ(m_service->availableUpdate()->version, "1.3.0");
}

TEST_F(UpdateCheckerServiceTests, aSkippedOlderVersionDoesNotHideANewerOne)
{
    // Set before makeService so the new service reads it; a skipped version older than the one
    // served does not hide it.
    m_settings->setValue(UpdateCheckerService::skippedVersionKey, "1.2.5");
    makeService();
    m_server.answer(200, newerFile);
    check(false);
    EXPECT_TRUE(m_service->availableUpdate());
}

TEST_F(UpdateCheckerServiceTests, remindingLaterStoresNothingSoTheNextCheckOffersAgain)
{
    makeService();
    m_server.answer(200, newerFile);
    check(false);
    // Clearing the offer stores no skipped version, so the next background check offers the update
    // again.
    m_service->setAvailableUpdate(std::nullopt);
    EXPECT_FALSE(m_settings->contains(UpdateCheckerService::skippedVersionKey));
    check(false);
    EXPECT_TRUE(m_service->availableUpdate());
}

TEST_F(UpdateCheckerServiceTests, theHomepageOpensOnlyWebAddresses)
{
    // The expected fallback is the product page under the local server's base address.
    const QString product = m_server.baseAddress().toString() + "/velmora/";
    struct Case {
        std::optional<QString> argument;
        std::optional<QString> offeredHomepage;
        QString expected;
    };
    // An http or https argument wins; an empty or absent argument falls back to the offered
    // homepage. An address with another scheme, one that does not parse, or one without a host
    // falls back to the product page.
    const Case cases[] = {
        { "https://example.test/notes", std::nullopt, "https://example.test/notes" },
        { "http://example.test/", "https://other.test/", "http://example.test/" },
        { std::nullopt, "https://other.test/", "https://other.test/" },
        { "", "https://other.test/", "https://other.test/" },
        { std::nullopt, "", product },
        { std::nullopt, std::nullopt, product },
        { "file:///etc/passwd", std::nullopt, product },
        { "javascript:alert(1)", std::nullopt, product },
        { "ssh://host/", std::nullopt, product },
        { "not a url at all", std::nullopt, product },
        { "https://", std::nullopt, product },
        { std::nullopt, "smb://server/share", product },
    };
    makeService();
    for (const Case& c : cases) {
        m_opener.opened.clear();
        // Only cases with an offered homepage set an offer; the rest start with none, because each
        // openHomepage clears the offer, as checked below.
        if (c.offeredHomepage)
            m_service->setAvailableUpdate(UpdateInfo { .version = "9", .releaseNotes = "n", .homepageUrl = c.offeredHomepage });
        m_service->openHomepage(c.argument);
        ASSERT_EQ(m_opener.opened.size(), 1);
        EXPECT_EQ(m_opener.opened.first().toString(), c.expected) << c.argument.value_or("(none)").toStdString();
        EXPECT_FALSE(m_service->availableUpdate());
    }
}

TEST_F(UpdateCheckerServiceTests, theBaseAddressFallsBackToTheMakersWhenTheSettingIsNoWebAddress)
{
    // A missing setting, one with a non-web scheme and one that does not parse all fall back to
    // the maker's address.
    for (const QString stored : { QString(), QStringLiteral("ftp://mirror.test"), QStringLiteral("garbage") }) {
        if (stored.isNull())
            m_settings->remove(UpdateCheckerService::baseAddressKey);
        else
            m_settings->setValue(UpdateCheckerService::baseAddressKey, stored);
        makeService();
        EXPECT_EQ(m_service->productHomepage(), QUrl(UpdateCheckerService::makerAddress + "/velmora/"));
        EXPECT_TRUE(m_service->versionFileAddress().toString().startsWith(
            UpdateCheckerService::makerAddress + "/velmora/version.json?random="));
    }
    // A stored base ending in a slash still yields a single slash before the product folder.
    m_settings->setValue(UpdateCheckerService::baseAddressKey, "http://mirror.test/");
    makeService();
    EXPECT_EQ(m_service->productHomepage(), QUrl("http://mirror.test/velmora/"));
}

TEST_F(UpdateCheckerServiceTests, theRunningVersionFallsBackWhenTheApplicationSetsNone)
{
    // The application version is process-wide, so it is saved and restored afterwards; an empty
    // value falls back to "1.2.1".
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(UpdateCheckerService::runningVersion(), "1.2.1");
    QCoreApplication::setApplicationVersion("2.0.3");
    EXPECT_EQ(UpdateCheckerService::runningVersion(), "2.0.3");
    QCoreApplication::setApplicationVersion(saved);
}
