// The icons of every control on a desktop whose icon theme draws its symbols in dark grey for light
// windows, as many themes do: on a dark window and on a light one, every enabled control's icon stands
// out from what is behind it (a contrast of at least 3, measured on the pixels drawn), and when the
// desktop turns dark while the window is open, the icons turn with it.

#include "WindowTourFixture.h"

#include "Fixtures/DarkGreyIconTheme.h"
#include "Fixtures/DesktopLook.h"
#include "Fixtures/IconContrast.h"

namespace {

using IconContrast::faintIcons;

// The least contrast of graphics that must be told apart (WCAG's for user interface components).
constexpr double leastContrast = 3.0;

enum class Desktop { dark, light };

class DesktopIconTest : public WindowTourFixture, public testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override
    {
        look.usePalette(
            GetParam() == Desktop::dark ? DesktopLook::darkPalette() : DesktopLook::lightPalette());
    }

    DarkGreyIconTheme theme;
    DesktopLook look;
};

TEST_P(DesktopIconTest, SidebarAndAppList)
{
    ContentView& window = showWindow();
    ASSERT_TRUE(openAppList());
    EXPECT_EQ(faintIcons(window, leastContrast), QStringList());
}

TEST_P(DesktopIconTest, BrowserWithItsTransfers)
{
    ContentView& window = showWindow();
    openNotesDocuments();
    runTransfers();
    EXPECT_EQ(faintIcons(window, leastContrast), QStringList());
}

TEST_P(DesktopIconTest, SyncMenuAndASyncPairsSettings)
{
    showWindow();
    openNotesDocuments();
    EXPECT_EQ(faintIcons(openSyncMenu(), leastContrast), QStringList()) << "sync menu";
    SyncSettingsSheet& sheet = openSyncSettings();
    EXPECT_EQ(faintIcons(sheet, leastContrast), QStringList()) << "sync settings";
    sheet.reject();
}

TEST_P(DesktopIconTest, SettingsWindow)
{
    EXPECT_EQ(faintIcons(openSettingsWindow(), leastContrast), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopIconTest, testing::Values(Desktop::dark, Desktop::light),
    [](const testing::TestParamInfo<Desktop>& info) {
        return std::string(info.param == Desktop::dark ? "Dark" : "Light");
    });

class DesktopTurningDarkTest : public WindowTourFixture {
protected:
    DarkGreyIconTheme theme;
    DesktopLook look;
};

TEST_F(DesktopTurningDarkTest, TheIconsOfAnOpenWindowTurnWithIt)
{
    look.usePalette(DesktopLook::lightPalette());
    ContentView& window = showWindow();
    openNotesDocuments();
    runTransfers();
    SyncMenuPopover& menu = openSyncMenu();
    ASSERT_EQ(faintIcons(window, leastContrast), QStringList());

    look.usePalette(DesktopLook::darkPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(faintIcons(window, leastContrast), QStringList());
    EXPECT_EQ(faintIcons(menu, leastContrast), QStringList());
}

} // namespace
