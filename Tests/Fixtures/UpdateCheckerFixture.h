#pragma once

#include "Fixtures/EventWait.h"
#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Updates/UpdateCheckerService.h"

#include <QSignalSpy>

#include <memory>

// An update checker that asks a local server and opens addresses into a list, for the tests of the
// views that show it. Its running version is 1.2.1.
class UpdateCheckerFixture {
public:
    static inline const QByteArray newerFile
        = R"({"version": "1.3.0", "release_notes": "Faster transfers.\nFewer surprises.", "homepage_url": "https://example.test/release"})";
    static inline const QByteArray sameFile = R"({"version": "1.2.1", "release_notes": "Same."})";

    UpdateCheckerFixture()
    {
        settings->setValue(UpdateCheckerService::baseAddressKey, server.baseAddress().toString());
        remakeChecker();
    }

    // A fresh checker over the same settings, e.g. after a test changed the base address.
    void remakeChecker(std::chrono::milliseconds requestTimeout = std::chrono::seconds(10))
    {
        checker.reset();
        checker = std::make_unique<UpdateCheckerService>(
            *settings, opener, QStringLiteral("1.2.1"), requestTimeout);
    }

    // Starts a check and lets the event loop run until it ends; false if it never does or the checker
    // did not say it was busy meanwhile.
    bool check(bool isUserInitiated)
    {
        QSignalSpy finished(checker.get(), &UpdateCheckerService::checkFinished);
        checker->checkForUpdates(isUserInitiated);
        const bool wasChecking = checker->isChecking();
        return waitForSignal(finished) && wasChecking && !checker->isChecking();
    }

    bool waitForCheckToEnd()
    {
        QSignalSpy finished(checker.get(), &UpdateCheckerService::checkFinished);
        return !checker->isChecking() || waitForSignal(finished);
    }

    TemporarySettings settingsFile;
    std::unique_ptr<QSettings> settings = settingsFile.open();
    LocalHTTPServer server;
    RecordingURLOpener opener;
    std::unique_ptr<UpdateCheckerService> checker;
};
