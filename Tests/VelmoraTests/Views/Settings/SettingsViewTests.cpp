/*
 * Tests the settings window over a language manager and an update checker taken from a fixture:
 * its size and tabs, the language picker and how a choice reaches every open window, the
 * automatic-check switch, the check button with its spinner, and the version text. Each test
 * builds its own view on the fixture's checker and on a language manager whose stored choice lives
 * in a temporary settings file and whose desktop languages are given as Japanese only. Tests that
 * compare English texts select English themselves, either before or after the view is built. The
 * picker test leaves the choice at system default, so its texts come out in Japanese.
 */
#include "Fixtures/UpdateCheckerFixture.h"
#include "Services/Localization/LanguageManager.h"
#include "Views/Settings/SettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Collects the tab labels in order, so a test can compare all of them at once against a single
// language.
QStringList tabTitles(const SettingsView& view)
{
    QStringList titles;
    for (int i = 0; i < view.tabs()->count(); ++i)
        titles << view.tabs()->tabText(i);
    return titles;
}

// Picks a language in the picker the way a user does.
void choose(const SettingsView& view, AppLanguage language)
{
    auto* picker = view.findChild<QComboBox*>("languagePicker");
    const int index = picker->findData(static_cast<int>(language));
    picker->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so it is
    // emitted by hand to reach whatever the view connected to a real pick.
    emit picker->activated(index);
}

class SettingsViewTests : public ::testing::Test {
protected:
    UpdateCheckerFixture m_fixture;
    TemporarySettings m_languageFile;
    // Member order matters: the temporary file exists before it is opened, and these settings
    // exist before the manager below, which is built on a reference to them.
    std::unique_ptr<QSettings> m_languageSettings = m_languageFile.open();
    // The lambda gives the desktop's preferred languages, and here the only one is "ja-JP". A
    // manager left at system default therefore shows Japanese texts, which the picker test relies
    // on.
    LanguageManager m_languages { *m_languageSettings, [] { return QStringList { "ja-JP" }; } };
};

} // namespace

TEST_F(SettingsViewTests, opensOnTheGeneralTabAtItsFixedSize)
{
    const SettingsView view(m_languages, *m_fixture.checker);
    EXPECT_EQ(view.size(), QSize(520, 380));
    EXPECT_EQ(view.tabs()->currentIndex(), 0);
    EXPECT_EQ(view.tabs()->currentWidget()->objectName(), "generalSettingsTab");
    // English is selected only after the view is built, yet the titles must come out in English,
    // so the view has to retranslate when the selection changes and not only when it is
    // constructed.
    m_languages.setSelectedLanguage(AppLanguage::en);
    EXPECT_EQ(tabTitles(view), (QStringList { "General", "Sync", "About" }));
}

TEST_F(SettingsViewTests, thePickerListsEveryLanguageAndShowsSystemDefault)
{
    const SettingsView view(m_languages, *m_fixture.checker);
    auto* picker = view.findChild<QComboBox*>("languagePicker");
    QStringList names;
    for (int i = 0; i < picker->count(); ++i)
        names << picker->itemText(i);
    EXPECT_EQ(names,
        (QStringList { "System Default", "English", "Deutsch", "Español", "Français", "Italiano",
            "Português (Brasil)", "日本語", "한국어", "简体中文", "繁體中文" }));
    // "System Default" is shown while the texts follow the desktop's language.
    EXPECT_EQ(picker->currentText(), "System Default");
    // These are Japanese titles while "System Default" is selected, which follows from the
    // fixture's single desktop language.
    EXPECT_EQ(tabTitles(view), (QStringList { "一般", "同期", "情報" }));
}

TEST_F(SettingsViewTests, choosingALanguageStoresItAndRetranslatesEveryOpenWindow)
{
    const SettingsView first(m_languages, *m_fixture.checker);
    const SettingsView second(m_languages, *m_fixture.checker);
    choose(first, AppLanguage::de);

    EXPECT_EQ(m_languages.selectedLanguage(), AppLanguage::de);
    // A fresh QSettings is opened on the same file, so this checks that the choice reached storage
    // as the code "de" and is not only held in the manager's memory.
    EXPECT_EQ(m_languageFile.open()->value(LanguageManager::userDefaultsKey).toString(), "de");
    for (const SettingsView* view : { &first, &second }) {
        EXPECT_EQ(tabTitles(*view), (QStringList { "Allgemein", "Synchronisierung", "Über" }));
        EXPECT_EQ(view->findChild<QComboBox*>("languagePicker")->currentText(), "Deutsch");
        EXPECT_EQ(view->findChild<QPushButton*>("checkUpdatesButton")->text(),
            m_languages.localized("settings.checkUpdates"));
        EXPECT_EQ(view->findChild<QLabel*>("versionLabel")->text(), "Version 1.2.1");
    }
    // The choice is now made in the second window, and the first must follow as well, so the
    // update does not depend on which window's picker was used.
    choose(second, AppLanguage::es);
    EXPECT_EQ(first.findChild<QLabel*>("versionLabel")->text(), "Versión 1.2.1");
    EXPECT_EQ(first.findChild<QComboBox*>("languagePicker")->currentText(), "Español");
}

TEST_F(SettingsViewTests, theAutomaticCheckSwitchIsOnAndCannotBeChanged)
{
    const SettingsView view(m_languages, *m_fixture.checker);
    auto* autoCheck = view.findChild<QCheckBox*>("autoCheckUpdatesSwitch");
    EXPECT_TRUE(autoCheck->isChecked());
    EXPECT_FALSE(autoCheck->isEnabled());
}

TEST_F(SettingsViewTests, theCheckButtonStartsACheckAndWaitsWithASpinner)
{
    SettingsView view(m_languages, *m_fixture.checker);
    // The window is shown because isVisible is false for every widget in a hidden window, and the
    // spinner checks would then mean nothing.
    view.show();
    auto* button = view.findChild<QPushButton*>("checkUpdatesButton");
    auto* spinner = view.findChild<QWidget*>("checkUpdatesSpinner");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(spinner->isVisible());

    // The answer is queued and then held, so the request reaches the server but gets no response
    // yet. This keeps the check running long enough to see the disabled button and the spinner.
    m_fixture.server.answer(200, UpdateCheckerFixture::sameFile);
    m_fixture.server.holdAnswers();
    button->click();
    // The test waits for the request before asserting the busy state, so it knows the click really
    // started a check.
    ASSERT_TRUE(m_fixture.server.waitForRequests(1));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(spinner->isVisible());

    m_fixture.server.releaseHeld();
    ASSERT_TRUE(m_fixture.waitForCheckToEnd());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(spinner->isVisible());
    // The button's check is one the user asked for.
    EXPECT_TRUE(m_fixture.checker->showUpToDateAlert());
}

TEST_F(SettingsViewTests, aCheckAlreadyRunningWhenTheWindowOpensDisablesTheButton)
{
    m_fixture.server.holdAnswers();
    // A check is started without the button and before the view exists, and the held answers keep
    // it running. The view must therefore read the checker's current state when it is built.
    m_fixture.checker->checkForUpdates(false);
    SettingsView view(m_languages, *m_fixture.checker);
    view.show();
    EXPECT_FALSE(view.findChild<QPushButton*>("checkUpdatesButton")->isEnabled());
    EXPECT_TRUE(view.findChild<QWidget*>("checkUpdatesSpinner")->isVisible());
    m_fixture.server.releaseHeld();
    // The check is released and awaited here, so no check is left running when the fixture is torn
    // down.
    ASSERT_TRUE(m_fixture.waitForCheckToEnd());
}

TEST_F(SettingsViewTests, theAboutTabNamesTheRunningVersion)
{
    // English is selected before the view is built, the reverse of the order in the first test.
    m_languages.setSelectedLanguage(AppLanguage::en);
    const SettingsView view(m_languages, *m_fixture.checker);
    EXPECT_EQ(view.findChild<QLabel*>("versionLabel")->text(), "Version 1.2.1");
    EXPECT_TRUE(view.findChild<QLabel*>("applicationDescription")
                    ->text()
                    .startsWith("Direct iPhone, iPad & Android"));
}
