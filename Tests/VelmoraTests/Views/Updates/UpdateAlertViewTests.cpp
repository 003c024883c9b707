/*
 * Drives UpdateAlertView against an UpdateCheckerFixture, which supplies the checker, its
 * settings, a URL opener that records each request and a local server. openSheet first makes the
 * checker offer the update and then opens the sheet over m_window. Each test then presses a button
 * or key and checks three effects: whether the offer is cleared, whether a skipped version is
 * stored, and which URLs were opened.
 */
#include "Fixtures/UpdateCheckerFixture.h"
#include "Views/Updates/UpdateAlertView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UpdateAlertViewTests : public ::testing::Test {
protected:
    // Opens a sheet for update as the prompts would, with the checker offering it.
    UpdateAlertView* openSheet(const UpdateInfo& update)
    {
        // The checker offers the update before the sheet exists, so the sheet is created for the
        // current offer.
        m_fixture.checker->setAvailableUpdate(update);
        // Parented to m_window; m_sheet becomes null if the sheet deletes itself, so tests accept
        // a sheet that is either gone or hidden.
        m_sheet = new UpdateAlertView(*m_fixture.checker, update, &m_window);
        m_sheet->open();
        return m_sheet;
    }

    // Looks up a button by object name; returns null if the sheet has none.
    QPushButton* button(const char* name) const { return m_sheet->findChild<QPushButton*>(name); }

    UpdateCheckerFixture m_fixture;
    QWidget m_window;
    QPointer<UpdateAlertView> m_sheet;
    const UpdateInfo m_update {
        .version = "1.3.0", .releaseNotes = "Faster.", .homepageUrl = "https://example.test/r"
    };
};

} // namespace

TEST_F(UpdateAlertViewTests, showsBothVersionsAndTheNotes)
{
    // The notes hold a backslash followed by n, which the box shows as a real line break.
    openSheet(UpdateInfo { .version = "1.3.0", .releaseNotes = "First.\\nSecond." });
    EXPECT_EQ(m_sheet->findChild<QLabel*>("updateAvailability")->text(),
        "Velmora 1.3.0 is now available (you have 1.2.1).");
    EXPECT_EQ(m_sheet->findChild<QPlainTextEdit*>("updateReleaseNotes")->toPlainText(), "First.\nSecond.");
    EXPECT_EQ(m_sheet->width(), UpdateAlertView::sheetWidth);
    EXPECT_TRUE(m_sheet->isVisible());
}

TEST_F(UpdateAlertViewTests, notesFromTheNetworkStayPlainText)
{
    openSheet(UpdateInfo { .version = "1.3.0", .releaseNotes = "<img src=x><a href='file:///'>click</a>" });
    auto* notes = m_sheet->findChild<QPlainTextEdit*>("updateReleaseNotes");
    // Markup is shown as literal text, character for character.
    EXPECT_EQ(notes->toPlainText(), "<img src=x><a href='file:///'>click</a>");
}

TEST_F(UpdateAlertViewTests, longNotesScrollInsideAFixedBox)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Change number %1").arg(i);
    openSheet(UpdateInfo { .version = "1.3.0", .releaseNotes = lines.join('\n') });
    // A sheet with one line of notes, built without opening it, gives the size the long notes must
    // not exceed.
    const UpdateAlertView shortNotes(
        *m_fixture.checker, UpdateInfo { .version = "1.3.0", .releaseNotes = "One line." });
    auto* notes = m_sheet->findChild<QPlainTextEdit*>("updateReleaseNotes");
    // Two hundred lines leave the notes box at its fixed height and the sheet at the same size as
    // the short one.
    EXPECT_EQ(notes->height(), UpdateAlertView::notesHeight);
    EXPECT_EQ(m_sheet->size(), shortNotes.size());
}

TEST_F(UpdateAlertViewTests, skippingStoresTheVersionAndCloses)
{
    openSheet(m_update);
    QTest::mouseClick(button("skipVersionButton"), Qt::LeftButton);
    // Skip stores the offered version under the checker's key and clears the offer without opening
    // anything.
    EXPECT_EQ(m_fixture.settings->value(UpdateCheckerService::skippedVersionKey).toString(), "1.3.0");
    EXPECT_FALSE(m_fixture.checker->availableUpdate());
    EXPECT_TRUE(!m_sheet || !m_sheet->isVisible());
    EXPECT_TRUE(m_fixture.opener.opened.isEmpty());
}

TEST_F(UpdateAlertViewTests, remindingLaterStoresNothingAndCloses)
{
    openSheet(m_update);
    QTest::mouseClick(button("remindLaterButton"), Qt::LeftButton);
    // Remind later clears the offer but stores no skipped version.
    EXPECT_FALSE(m_fixture.checker->availableUpdate());
    EXPECT_FALSE(m_fixture.settings->contains(UpdateCheckerService::skippedVersionKey));
    EXPECT_TRUE(!m_sheet || !m_sheet->isVisible());
}

TEST_F(UpdateAlertViewTests, visitingOpensTheOffersHomepageOrTheProducts)
{
    struct Case {
        std::optional<QString> homepage;
        QString expected;
    };
    // The product page: the local server's base address followed by /velmora/.
    const QString product = m_fixture.server.baseAddress().toString() + "/velmora/";
    // A web homepage is opened as given; an empty one, a missing one or one with a non-web scheme
    // falls back to the product page.
    const Case cases[] = {
        { "https://example.test/r", "https://example.test/r" },
        { "", product },
        { std::nullopt, product },
        { "file:///etc/passwd", product },
    };
    for (const Case& c : cases) {
        // Cleared for each case so the size check counts only this case's click.
        m_fixture.opener.opened.clear();
        openSheet(UpdateInfo { .version = "1.3.0", .releaseNotes = "n", .homepageUrl = c.homepage });
        QTest::mouseClick(button("visitHomepageButton"), Qt::LeftButton);
        ASSERT_EQ(m_fixture.opener.opened.size(), 1);
        EXPECT_EQ(m_fixture.opener.opened.first().toString(), c.expected);
        EXPECT_FALSE(m_fixture.checker->availableUpdate());
        EXPECT_TRUE(!m_sheet || !m_sheet->isVisible());
    }
}

TEST_F(UpdateAlertViewTests, escapeRemindsLaterAndReturnVisits)
{
    openSheet(m_update);
    // Escape acts as remind later: the offer clears and nothing opens.
    QTest::keyClick(m_sheet, Qt::Key_Escape);
    EXPECT_FALSE(m_fixture.checker->availableUpdate());
    EXPECT_TRUE(m_fixture.opener.opened.isEmpty());

    openSheet(m_update);
    // Return acts as visit and opens m_update's homepage.
    QTest::keyClick(m_sheet, Qt::Key_Return);
    EXPECT_EQ(m_fixture.opener.opened, QList<QUrl> { QUrl("https://example.test/r") });
    EXPECT_FALSE(m_fixture.checker->availableUpdate());
}

TEST_F(UpdateAlertViewTests, aSheetLeftFromAnEarlierOfferDoesNotEndANewerOne)
{
    UpdateAlertView* first = openSheet(m_update);
    const UpdateInfo newer { .version = "1.4.0", .releaseNotes = "n" };
    // A newer offer hides the sheet for the older one.
    m_fixture.checker->setAvailableUpdate(newer);
    EXPECT_FALSE(first->isVisible());
    // Rejecting the stale sheet leaves the newer offer in place.
    first->reject();
    EXPECT_EQ(m_fixture.checker->availableUpdate(), newer);
}
