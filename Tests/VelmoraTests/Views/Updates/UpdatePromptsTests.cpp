/*
 * Tests that UpdatePrompts turns the update checker's state into window UI: an update sheet when a
 * newer version is found, an up-to-date or failure alert only for checks the user asked for, and
 * nothing for a failed launch check. Each test builds prompts over the fixture's shared checker,
 * primes the fixture's server with a status and body, runs a check, then inspects the sheet and
 * alerts. Prompts in several windows over one checker stay in step, so a choice or dismissal in
 * one window closes the other's copy. CheckForUpdatesAction is tested alongside for its enabled
 * state and for starting user checks.
 */
#include "Fixtures/EventWait.h"
#include "Fixtures/UpdateCheckerFixture.h"
#include "Views/Updates/CheckForUpdatesAction.h"
#include "Views/Updates/UpdateAlertView.h"
#include "Views/Updates/UpdatePrompts.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The fixture supplies the checker and its fake server; the two plain widgets only serve as parent
// windows, the second one for the multi-window tests.
class UpdatePromptsTests : public ::testing::Test {
protected:
    UpdateCheckerFixture m_fixture;
    QWidget m_window;
    QWidget m_secondWindow;
};

} // namespace

TEST_F(UpdatePromptsTests, anUpdateFoundAtLaunchOpensTheSheetWithoutAlerts)
{
    UpdatePrompts prompts(*m_fixture.checker, &m_window);
    m_fixture.server.answer(200, UpdateCheckerFixture::newerFile);
    // False marks a launch check rather than a user check, which is why a found update opens the
    // sheet but no alert is expected.
    ASSERT_TRUE(m_fixture.check(false));
    ASSERT_TRUE(prompts.updateSheet());
    EXPECT_TRUE(prompts.updateSheet()->isVisible());
    EXPECT_EQ(prompts.updateSheet()->update().version, "1.3.0");
    EXPECT_EQ(prompts.updateSheet()->parentWidget(), &m_window);
    EXPECT_FALSE(prompts.upToDateAlert());
    EXPECT_FALSE(prompts.failureAlert());
}

TEST_F(UpdatePromptsTests, aUserCheckWithNothingNewerSaysSoUntilOK)
{
    UpdatePrompts prompts(*m_fixture.checker, &m_window);
    m_fixture.server.answer(200, UpdateCheckerFixture::sameFile);
    ASSERT_TRUE(m_fixture.check(true));
    QMessageBox* alert = prompts.upToDateAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Check for Updates");
    EXPECT_EQ(alert->informativeText(), "Velmora v1.2.1 is currently the newest version.");
    EXPECT_FALSE(prompts.updateSheet());

    // Clicking OK clears the checker's showUpToDateAlert flag, so the alert's state lives in the
    // checker rather than in the message box.
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(m_fixture.checker->showUpToDateAlert());
}

TEST_F(UpdatePromptsTests, aFailedUserCheckShowsTheCheckersMessageAndOKClearsIt)
{
    UpdatePrompts prompts(*m_fixture.checker, &m_window);
    m_fixture.server.answer(404, "");
    ASSERT_TRUE(m_fixture.check(true));
    QMessageBox* alert = prompts.failureAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Update Check Failed");
    EXPECT_EQ(alert->informativeText(),
        "Failed to check for updates (Server returned non-200 status). Please try again later.");

    // OK resets the checker's error message, the same text the alert's informative text was built
    // from.
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(m_fixture.checker->checkErrorMessage());
}

TEST_F(UpdatePromptsTests, aFailedLaunchCheckShowsNothing)
{
    UpdatePrompts prompts(*m_fixture.checker, &m_window);
    m_fixture.server.answer(500, "");
    ASSERT_TRUE(m_fixture.check(false));
    EXPECT_FALSE(prompts.failureAlert());
    EXPECT_FALSE(prompts.updateSheet());
}

TEST_F(UpdatePromptsTests, everyWindowShowsTheOfferAndOneChoiceClosesAll)
{
    UpdatePrompts first(*m_fixture.checker, &m_window);
    UpdatePrompts second(*m_fixture.checker, &m_secondWindow);
    m_fixture.server.answer(200, UpdateCheckerFixture::newerFile);
    ASSERT_TRUE(m_fixture.check(false));
    ASSERT_TRUE(first.updateSheet() && second.updateSheet());

    first.updateSheet()->findChild<QPushButton*>("remindLaterButton")->click();
    // Either outcome passes: the sheet may be destroyed (null) or merely hidden after the choice.
    EXPECT_TRUE(!first.updateSheet() || !first.updateSheet()->isVisible());
    EXPECT_TRUE(!second.updateSheet() || !second.updateSheet()->isVisible());
}

TEST_F(UpdatePromptsTests, dismissingAnAlertInOneWindowClosesItInTheOther)
{
    UpdatePrompts first(*m_fixture.checker, &m_window);
    UpdatePrompts second(*m_fixture.checker, &m_secondWindow);
    m_fixture.server.answer(200, UpdateCheckerFixture::sameFile);
    ASSERT_TRUE(m_fixture.check(true));
    ASSERT_TRUE(first.upToDateAlert() && second.upToDateAlert());
    first.upToDateAlert()->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(!second.upToDateAlert() || !second.upToDateAlert()->isVisible());
}

TEST_F(UpdatePromptsTests, aWindowOpenedDuringAnOfferShowsIt)
{
    // The update is set before the prompts exist, so the constructor must read the checker's
    // current state instead of waiting for a signal.
    m_fixture.checker->setAvailableUpdate(UpdateInfo { .version = "1.3.0", .releaseNotes = "n" });
    UpdatePrompts prompts(*m_fixture.checker, &m_window);
    ASSERT_TRUE(prompts.updateSheet());
    EXPECT_TRUE(prompts.updateSheet()->isVisible());
}

TEST_F(UpdatePromptsTests, theMenuCommandIsDisabledWhileAnyCheckRuns)
{
    CheckForUpdatesAction action(*m_fixture.checker);
    EXPECT_EQ(action.text(), QString::fromUtf8("Check for Updates\u2026"));
    EXPECT_TRUE(action.isEnabled());

    // Runs once with a success and once with a 404 so that the action is shown to re-enable after
    // both outcomes.
    for (const int status : { 200, 404 }) {
        m_fixture.server.holdAnswers();
        m_fixture.server.answer(status, UpdateCheckerFixture::sameFile);
        m_fixture.server.holdAnswers();
        const int before = m_fixture.server.requests().size();
        m_fixture.checker->checkForUpdates(false);
        // Waiting for the request while its answer is held keeps the check in flight, so the
        // disabled state is observed reliably.
        ASSERT_TRUE(m_fixture.server.waitForRequests(before + 1));
        EXPECT_FALSE(action.isEnabled());
        m_fixture.server.releaseHeld();
        ASSERT_TRUE(m_fixture.waitForCheckToEnd());
        EXPECT_TRUE(action.isEnabled()) << status;
    }
}

TEST_F(UpdatePromptsTests, theMenuCommandStartsACheckTheUserAskedFor)
{
    UpdatePrompts prompts(*m_fixture.checker, &m_window);
    CheckForUpdatesAction action(*m_fixture.checker);
    m_fixture.server.answer(200, UpdateCheckerFixture::sameFile);
    // The spy is created before triggering so the finish signal cannot be missed.
    QSignalSpy finished(m_fixture.checker.get(), &UpdateCheckerService::checkFinished);
    action.trigger();
    ASSERT_TRUE(waitForSignal(finished));
    // The flag being set shows the action started a user check, since only user checks raise the
    // up-to-date alert.
    EXPECT_TRUE(m_fixture.checker->showUpToDateAlert());
    EXPECT_TRUE(prompts.upToDateAlert());
}
