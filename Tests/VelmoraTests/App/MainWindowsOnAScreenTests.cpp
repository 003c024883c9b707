// The application's main windows on screens of every size: the first one and one from New Window, opened
// by the application in a process of its own, each lie wholly within the screen's available area, frame
// included. On a screen with room they keep the size they open at; on a smaller one they take the largest
// size that fits, their least size giving way only on a screen smaller than that.
//
// Offscreen, on a screen of the test's choosing, nothing frames a window. On an X display of the test's
// own, a real window manager (openbox) frames them, and the test reads each frame as that manager reports
// it, from the X server.

#include "Fixtures/OffscreenScreen.h"
#include "Fixtures/TalkingProcess.h"
#include "Fixtures/WindowManagerDisplay.h"
#include "Views/Shell/MainWindow.h"

#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The environment with Qt's scale of the windows, and no other setting of it.
QProcessEnvironment scaledBy(QProcessEnvironment environment, double scale)
{
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    environment.remove(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"));
    return environment;
}

// A window as the program reports it: "shown <id> available <x y w h> frame <x y w h>".
struct ShownWindow {
    quint32 id = 0;
    QRect available;
    QRect frame;

    static std::optional<ShownWindow> from(const std::optional<QString>& line)
    {
        const QStringList parts = line ? line->split(QLatin1Char(' ')) : QStringList();
        if (parts.size() != 12 || parts[2] != QLatin1String("available")
            || parts[7] != QLatin1String("frame"))
            return std::nullopt;
        const auto rectAt = [&](int at) {
            return QRect(
                parts[at].toInt(), parts[at + 1].toInt(), parts[at + 2].toInt(), parts[at + 3].toInt());
        };
        return ShownWindow { parts[1].toUInt(), rectAt(3), rectAt(8) };
    }
};

// The program of the application's main windows: its first window, then one from New Window.
class MainWindowsProgram {
public:
    explicit MainWindowsProgram(const QProcessEnvironment& environment)
        : m_program(QStringLiteral(VELMORA_MAIN_WINDOWS_PROGRAM), {}, environment)
    {
    }

    std::optional<ShownWindow> firstWindow() { return shownFrom(0); }
    std::optional<ShownWindow> newWindow()
    {
        // The program says nothing until it is asked.
        const qsizetype from = m_program.lines().size();
        m_program.say("new window");
        return shownFrom(from);
    }
    bool quit()
    {
        m_program.say("quit");
        return m_program.waitForEnd() && m_program.exitStatus() == QProcess::NormalExit
            && m_program.exitCode() == 0;
    }

private:
    std::optional<ShownWindow> shownFrom(qsizetype line)
    {
        return ShownWindow::from(m_program.waitForLine(QStringLiteral("shown "), line));
    }

    TalkingProcess m_program;
};

struct OffscreenCase {
    const char* name;
    QSize pixels;
    double scale;
    QSize expectedArea;

    friend void PrintTo(const OffscreenCase& row, std::ostream* out) { *out << row.name; }
};

class MainWindowsOnAnOffscreenScreenTest : public testing::TestWithParam<OffscreenCase> {
protected:
    // The program's environment: the offscreen platform with the row's one screen.
    std::optional<QProcessEnvironment> offscreen(const OffscreenCase& screen)
    {
        const std::optional<QByteArray> platform = OffscreenScreen::platform(folder.path(), screen.pixels);
        if (!platform)
            return std::nullopt;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(*platform));
        return scaledBy(environment, screen.scale);
    }

    static void expectWithinTheArea(const ShownWindow& window, const OffscreenCase& screen)
    {
        EXPECT_EQ(window.available.size(), screen.expectedArea);
        EXPECT_TRUE(window.available.contains(window.frame))
            << "frame " << testing::PrintToString(window.frame);
        const QSize opened(MainWindow::defaultSize);
        if (screen.expectedArea.width() >= opened.width() + 20
            && screen.expectedArea.height() >= opened.height() + 40) {
            EXPECT_GE(window.frame.width(), opened.width()) << "a screen with room keeps the window's size";
            EXPECT_GE(window.frame.height(), opened.height());
        } else {
            // The window takes what the screen has in the direction it lacks room, to the unit that a
            // frame scaled to whole units can lose at each end.
            const int rounding = screen.scale == 1 ? 1 : 2;
            EXPECT_GE(
                window.frame.height(), std::min(screen.expectedArea.height(), opened.height()) - rounding);
        }
    }

    QTemporaryDir folder;
};

TEST_P(MainWindowsOnAnOffscreenScreenTest, EachLiesWithinTheScreensAvailableArea)
{
    const OffscreenCase& screen = GetParam();
    const std::optional<QProcessEnvironment> environment = offscreen(screen);
    ASSERT_TRUE(environment.has_value());
    MainWindowsProgram program(*environment);

    const std::optional<ShownWindow> first = program.firstWindow();
    ASSERT_TRUE(first.has_value());
    {
        SCOPED_TRACE("the first window");
        expectWithinTheArea(*first, screen);
    }
    const std::optional<ShownWindow> second = program.newWindow();
    ASSERT_TRUE(second.has_value());
    {
        SCOPED_TRACE("a window from New Window");
        expectWithinTheArea(*second, screen);
    }
    EXPECT_TRUE(program.quit());
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowsOnAnOffscreenScreenTest,
    testing::Values(OffscreenCase { "Laptop1920x1080At150Percent", { 1920, 1080 }, 1.5, { 1280, 720 } },
        OffscreenCase { "Screen1280x720", { 1280, 720 }, 1, { 1280, 720 } },
        OffscreenCase { "Screen1920x1080", { 1920, 1080 }, 1, { 1920, 1080 } },
        OffscreenCase { "Screen800x600SmallerThanTheLeastSize", { 800, 600 }, 1, { 800, 600 } }),
    [](const testing::TestParamInfo<OffscreenCase>& info) { return std::string(info.param.name); });

struct FramedCase {
    const char* name;
    QSize pixels;
    double scale;

    friend void PrintTo(const FramedCase& row, std::ostream* out) { *out << row.name; }
};

class MainWindowsUnderAWindowManagerTest : public testing::TestWithParam<FramedCase> {
protected:
    // The window as the window manager shows it, once it has carried out what the program asked of it.
    std::optional<WindowManagerDisplay::Framed> framed(const std::optional<ShownWindow>& window)
    {
        if (!window || !display->settle())
            return std::nullopt;
        return display->framed(window->id);
    }

    void expectOnTheScreen(const WindowManagerDisplay::Framed& window, const FramedCase& screen)
    {
        const QRect area = display->workArea();
        EXPECT_TRUE(area.contains(window.frame)) << "frame " << testing::PrintToString(window.frame)
                                                 << " on the work area " << testing::PrintToString(area);
        // The window's default size in the screen's pixels, with its frame.
        const QSize opened(int(std::lround(MainWindow::defaultSize.width() * screen.scale)),
            int(std::lround(MainWindow::defaultSize.height() * screen.scale)));
        const QSize frameExtra = window.frame.size() - window.client.size();
        if (area.width() >= opened.width() + frameExtra.width()
            && area.height() >= opened.height() + frameExtra.height()) {
            EXPECT_EQ(window.client.size(), opened) << "a screen with room keeps the window's size";
            return;
        }
        // The largest size that fits with the frame. On a screen scaled by a fraction, the window's place
        // and size are whole units, and its frame as Qt reports it is rounded to whole units: it may end
        // short of each edge by up to a unit.
        const bool wholeScale = screen.scale == std::round(screen.scale);
        const int rounding = wholeScale ? 0 : int(std::ceil(2 * screen.scale));
        if (area.height() < opened.height() + frameExtra.height())
            EXPECT_GE(window.frame.height(), area.height() - rounding)
                << "frame " << testing::PrintToString(window.frame);
        if (area.width() < opened.width() + frameExtra.width())
            EXPECT_GE(window.frame.width(), area.width() - rounding)
                << "frame " << testing::PrintToString(window.frame);
    }

    std::unique_ptr<WindowManagerDisplay> display;
};

TEST_P(MainWindowsUnderAWindowManagerTest, EachLiesOnTheScreenWithItsFrame)
{
    const FramedCase& screen = GetParam();
    display = WindowManagerDisplay::start(screen.pixels);
    ASSERT_TRUE(display);
    MainWindowsProgram program(scaledBy(display->environment(), screen.scale));

    const std::optional<WindowManagerDisplay::Framed> first = framed(program.firstWindow());
    ASSERT_TRUE(first.has_value()) << "the first window was not shown framed";
    {
        SCOPED_TRACE("the first window");
        expectOnTheScreen(*first, screen);
    }
    const std::optional<WindowManagerDisplay::Framed> second = framed(program.newWindow());
    ASSERT_TRUE(second.has_value()) << "the window from New Window was not shown framed";
    {
        SCOPED_TRACE("a window from New Window");
        expectOnTheScreen(*second, screen);
    }
    EXPECT_TRUE(program.quit());
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowsUnderAWindowManagerTest,
    testing::Values(FramedCase { "Laptop1366x768", { 1366, 768 }, 1.0 },
        FramedCase { "Screen1920x1080At150Percent", { 1920, 1080 }, 1.5 },
        FramedCase { "Screen2560x1440WithRoom", { 2560, 1440 }, 1.0 }),
    [](const testing::TestParamInfo<FramedCase>& info) { return std::string(info.param.name); });

} // namespace
