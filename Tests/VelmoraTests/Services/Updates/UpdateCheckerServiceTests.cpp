/*
 * Runs the update checker against the fixture's local test server and checks what each kind of
 * check, user-started or background, leaves in the service's offer, up-to-date alert and error
 * message. Each test calls makeService first so that it works on a fresh checker built over the
 * fixture's settings. It then sets the server's next answer before running a check, so the order
 * is always remake, answer, check. The same tests also cover the request's cache headers and
 * random query, the skipped-version setting, the homepage opener, and where the base address and
 * running version come from.
 */
#include "Fixtures/UpdateCheckerFixture.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "Services/Updates/UpdateFileRequest.h"
#include "Services/Updates/UpdateVersionFileReader.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Canned version files from the fixture: newerFile offers 1.3.0 with two lines of notes, and
// sameFile is not newer than the running 1.2.1.
const QByteArray newerFile = UpdateCheckerFixture::newerFile;
const QByteArray sameFile = UpdateCheckerFixture::sameFile;

class UpdateCheckerServiceTests : public ::testing::Test, protected UpdateCheckerFixture {
protected:
    // Rebuilds the fixture's checker with the given request timeout and returns the new one, so
    // each pass of a loop starts from a fresh service with no offer, alert or error.
    UpdateCheckerService& makeService(std::chrono::milliseconds timeout = 10s)
    {
        remakeChecker(timeout);
        return *checker;
    }

    // ASSERT_TRUE inside a helper returns only from the helper, so a false result from check fails
    // the test but the test body still goes on.
    void runCheck(bool isUserInitiated) { ASSERT_TRUE(check(isUserInitiated)); }
};

} // namespace

TEST_F(UpdateCheckerServiceTests, startsIdleWithoutTouchingTheNetwork)
{
    // Nothing has been checked yet, so every outcome is empty and the server has received no
    // request.
    const UpdateCheckerService& service = makeService();
    EXPECT_FALSE(service.isChecking());
    EXPECT_FALSE(service.availableUpdate());
    EXPECT_FALSE(service.showUpToDateAlert());
    EXPECT_FALSE(service.checkErrorMessage());
    EXPECT_EQ(service.currentVersion(), "1.2.1");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateCheckerServiceTests, asksForTheVersionFileFreshEveryTime)
{
    makeService();
    // Two checks against the same answer must both reach the server, which shows that nothing was
    // served from a cache.
    server.answer(200, sameFile);
    runCheck(true);
    runCheck(true);
    ASSERT_EQ(server.requests().size(), 2);

    // Each request line carries a random query value in uppercase hexadecimal UUID form, so every
    // address is new to any cache along the way.
    static const QRegularExpression requestLine(QStringLiteral(
        "^GET "
        "/velmora/version\\.json\\?random=([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}) "
        "HTTP/1\\.1\r\n"));
    QStringList randoms;
    for (const QByteArray& head : server.requests()) {
        const QString text = QString::fromLatin1(head);
        const auto match = requestLine.match(text);
        ASSERT_TRUE(match.hasMatch()) << head.toStdString();
        randoms.append(match.captured(1));
        EXPECT_TRUE(text.contains("\r\nCache-Control: no-cache, no-store, must-revalidate\r\n"))
            << head.toStdString();
        EXPECT_TRUE(text.contains("\r\nPragma: no-cache\r\n")) << head.toStdString();
    }
    // The two random values must differ, or the second request could be answered from a cache
    // keyed on the address.
    EXPECT_NE(randoms[0], randoms[1]);
}

TEST_F(UpdateCheckerServiceTests, theRequestLoadsPastEveryCache)
{
    // Builds the request on its own to read the attributes Qt's network access manager acts on:
    // always load from the network and never save the answer.
    const QNetworkRequest request
        = UpdateFileRequest::makeRequest(QUrl("http://127.0.0.1/velmora/version.json"));
    EXPECT_EQ(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
        QNetworkRequest::AlwaysNetwork);
    EXPECT_EQ(request.attribute(QNetworkRequest::CacheSaveControlAttribute).toBool(), false);
}

TEST_F(UpdateCheckerServiceTests, aNewerVersionIsOfferedToBothKindsOfCheck)
{
    // A background check and a user-started one offer a newer version in the same way, with no
    // alert and no error.
    for (const bool isUserInitiated : { false, true }) {
        makeService();
        server.answer(200, newerFile);
        check(isUserInitiated);
        ASSERT_TRUE(checker->availableUpdate());
        EXPECT_EQ(checker->availableUpdate()->version, "1.3.0");
        EXPECT_EQ(checker->availableUpdate()->releaseNotes, "Faster transfers.\nFewer surprises.");
        EXPECT_FALSE(checker->showUpToDateAlert());
        EXPECT_FALSE(checker->checkErrorMessage());
    }
}

TEST_F(UpdateCheckerServiceTests, noNewerVersionRaisesTheUpToDateAlertOnlyWhenTheUserAsked)
{
    struct Case {
        QByteArray file;
        bool isUserInitiated;
        bool expectAlert;
    };
    // Background checks stay silent when nothing is newer, while a user-started check raises the
    // alert both for the same version and for an older one such as 1.1.9.
    const Case cases[] = {
        { sameFile, false, false },
        { sameFile, true, true },
        { R"({"version": "1.1.9", "release_notes": "Old."})", true, true },
    };
    for (const Case& c : cases) {
        makeService();
        server.answer(200, c.file);
        check(c.isUserInitiated);
        EXPECT_EQ(checker->showUpToDateAlert(), c.expectAlert) << c.file.toStdString();
        EXPECT_FALSE(checker->availableUpdate());
        EXPECT_FALSE(checker->checkErrorMessage());
    }
}

TEST_F(UpdateCheckerServiceTests, failuresAreShownOnlyForChecksTheUserStarted)
{
    struct Case {
        int status;
        QByteArray body;
        QString description;
    };
    // Any status but 200 counts as a server failure, even 304 or a 500 with a valid body. A 200
    // body that is empty, not JSON or has a numeric version counts as bad data.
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
        server.answer(c.status, c.body);
        // The same failure in a background check leaves no message; only the user-started check
        // that follows sets one.
        runCheck(false);
        EXPECT_FALSE(checker->checkErrorMessage()) << c.status;
        runCheck(true);
        // The message wraps the case's description in fixed text on both sides.
        EXPECT_EQ(checker->checkErrorMessage(),
            "Failed to check for updates (" + c.description + "). Please try again later.")
            << c.status << ' ' << c.body.toStdString();
        EXPECT_FALSE(checker->availableUpdate());
        EXPECT_FALSE(checker->showUpToDateAlert());
    }
}

TEST_F(UpdateCheckerServiceTests, aRepairableFileIsOffered)
{
    makeService();
    // The notes string is not closed before the next member, yet the reader's repair still yields
    // both the notes and the homepage.
    server.answer(200,
        "{\"version\": \"1.3.0\", \"release_notes\": \"Line one\n\"homepage_url\": "
        "\"https://example.test/\"}");
    runCheck(false);
    ASSERT_TRUE(checker->availableUpdate());
    EXPECT_EQ(checker->availableUpdate()->releaseNotes, "Line one");
    EXPECT_EQ(checker->availableUpdate()->homepageUrl, "https://example.test/");
}

TEST_F(UpdateCheckerServiceTests, anOversizedBodyIsNotReadToItsEnd)
{
    makeService();
    // The body is longer than maximumBodySize by the JSON around the notes, and the check reports
    // bad data instead of offering 1.3.0.
    QByteArray body = R"({"version": "1.3.0", "release_notes": ")";
    body += QByteArray(UpdateFileRequest::maximumBodySize, 'x');
    body += R"("})";
    server.answer(200, body);
    runCheck(true);
    EXPECT_EQ(checker->checkErrorMessage(),
        "Failed to check for updates (Invalid version data format). Please try again later.");
    EXPECT_FALSE(checker->availableUpdate());
}

TEST_F(UpdateCheckerServiceTests, aServerThatNeverAnswersTimesOut)
{
    // A 200 ms timeout keeps the run short. The message carries the network layer's timeout text,
    // and only one request is sent, with no retry.
    makeService(200ms);
    server.neverAnswer();
    runCheck(true);
    EXPECT_EQ(checker->checkErrorMessage(),
        "Failed to check for updates (The request timed out.). Please try again later.");
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UpdateCheckerServiceTests, aDroppedConnectionFailsWithTheNetworkError)
{
    makeService();
    // The server closes connections without answering, so the message holds the network error text
    // instead of either fixed description.
    server.dropConnections();
    runCheck(true);
    ASSERT_TRUE(checker->checkErrorMessage());
    EXPECT_TRUE(checker->checkErrorMessage()->startsWith("Failed to check for updates ("));
    EXPECT_FALSE(checker->checkErrorMessage()->contains("non-200"));
    EXPECT_FALSE(checker->checkErrorMessage()->contains("Invalid version data"));
}

TEST_F(UpdateCheckerServiceTests, aNewCheckClearsTheLastFailureButKeepsTheOffer)
{
    makeService();
    server.answer(200, newerFile);
    runCheck(true);
    // A failed check after a successful one sets the error but keeps the earlier offer.
    server.answer(404, "");
    runCheck(true);
    EXPECT_TRUE(checker->checkErrorMessage());
    EXPECT_TRUE(checker->availableUpdate());

    // The spy starts after the failure, so it counts only the clearing. Starting a check clears
    // the error at once, before any answer arrives, with exactly one change signal.
    QSignalSpy errorChanged(checker.get(), &UpdateCheckerService::checkErrorMessageChanged);
    server.answer(200, newerFile);
    checker->checkForUpdates(true);
    EXPECT_FALSE(checker->checkErrorMessage());
    EXPECT_EQ(errorChanged.size(), 1);
}

TEST_F(UpdateCheckerServiceTests, aSkippedVersionIsOfferedOnlyWhenTheUserAsks)
{
    makeService();
    server.answer(200, newerFile);
    runCheck(false);
    ASSERT_TRUE(checker->availableUpdate());
    // Skipping hides the offer at once and writes the version under skippedVersionKey in the
    // settings file.
    checker->skipVersion("1.3.0");
    EXPECT_FALSE(checker->availableUpdate());
    EXPECT_EQ(settingsFile.open()->value(UpdateCheckerService::skippedVersionKey).toString(), "1.3.0");

    // Now a background check keeps 1.3.0 hidden, while a user-started one still offers it.
    runCheck(false);
    EXPECT_FALSE(checker->availableUpdate());
    runCheck(true);
    ASSERT_TRUE(checker->availableUpdate());
    EXPECT_EQ(checker->availableUpdate()->version, "1.3.0");
}

TEST_F(UpdateCheckerServiceTests, aSkippedOlderVersionDoesNotHideANewerOne)
{
    // Stored before the service is made. A skipped 1.2.5 is older than the offered 1.3.0, so it
    // does not hide that offer.
    settings->setValue(UpdateCheckerService::skippedVersionKey, "1.2.5");
    makeService();
    server.answer(200, newerFile);
    runCheck(false);
    EXPECT_TRUE(checker->availableUpdate());
}

TEST_F(UpdateCheckerServiceTests, remindingLaterStoresNothingSoTheNextCheckOffersAgain)
{
    makeService();
    server.answer(200, newerFile);
    runCheck(false);
    // Clearing the offer directly writes no skipped version, so the next background check offers
    // the same update again.
    checker->setAvailableUpdate(std::nullopt);
    EXPECT_FALSE(settings->contains(UpdateCheckerService::skippedVersionKey));
    runCheck(false);
    EXPECT_TRUE(checker->availableUpdate());
}

TEST_F(UpdateCheckerServiceTests, theHomepageOpensOnlyWebAddresses)
{
    // The address opened when neither the argument nor the offer is a usable web address: the test
    // server's base address followed by the product path.
    const QString product = server.baseAddress().toString() + "/velmora/";
    struct Case {
        std::optional<QString> argument;
        std::optional<QString> offeredHomepage;
        QString expected;
    };
    // An http or https argument wins over the offered homepage, and an empty or absent argument
    // falls to the offer. Anything else, such as another scheme, plain text or a URL with no host,
    // falls to the product page.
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
        opener.opened.clear();
        // An offer is set only when the case has a homepage. Cases without one therefore rely on
        // openHomepage having cleared the previous offer, which the last check of the loop
        // confirms.
        if (c.offeredHomepage)
            checker->setAvailableUpdate(
                UpdateInfo { .version = "9", .releaseNotes = "n", .homepageUrl = c.offeredHomepage });
        checker->openHomepage(c.argument);
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_EQ(opener.opened.first().toString(), c.expected)
            << c.argument.value_or("(none)").toStdString();
        EXPECT_FALSE(checker->availableUpdate());
    }
}

TEST_F(UpdateCheckerServiceTests, theBaseAddressFallsBackToTheMakersWhenTheSettingIsNoWebAddress)
{
    // An absent setting, a non-web scheme and plain text each fall back to makerAddress, for both
    // the homepage and the version file. An http address is then taken as given.
    for (const QString stored :
        { QString(), QStringLiteral("ftp://mirror.test"), QStringLiteral("garbage") }) {
        if (stored.isNull())
            settings->remove(UpdateCheckerService::baseAddressKey);
        else
            settings->setValue(UpdateCheckerService::baseAddressKey, stored);
        makeService();
        EXPECT_EQ(checker->productHomepage(), QUrl(UpdateCheckerService::makerAddress + "/velmora/"));
        EXPECT_TRUE(checker->versionFileAddress().toString().startsWith(
            UpdateCheckerService::makerAddress + "/velmora/version.json?random="));
    }
    settings->setValue(UpdateCheckerService::baseAddressKey, "http://mirror.test/");
    makeService();
    EXPECT_EQ(checker->productHomepage(), QUrl("http://mirror.test/velmora/"));
}

TEST_F(UpdateCheckerServiceTests, theRunningVersionIsTheBuildsWhenTheApplicationSetsNone)
{
    // The application version is process-wide, so it is saved and put back at the end. While it is
    // empty, runningVersion uses the build's project version.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    // The project's version as CMake knows it, handed to the tests apart from the generated header.
    EXPECT_EQ(UpdateCheckerService::runningVersion(), QStringLiteral(VELMORA_PROJECT_VERSION));
    EXPECT_NE(UpdateCheckerService::runningVersion(), "1.2.1");
    QCoreApplication::setApplicationVersion("2.0.3");
    EXPECT_EQ(UpdateCheckerService::runningVersion(), "2.0.3");
    QCoreApplication::setApplicationVersion(saved);
}
