// The first window on screens of every size, opened by the application in a process of its own on an
// offscreen screen of the test's choosing: it lies wholly within the screen's available area. On a screen
// with room for it, it keeps the size it opens at; on a smaller one it takes the area, its least size
// giving way only on a screen smaller than that.

#include "Fixtures/TalkingProcess.h"
#include "Views/Shell/MainWindow.h"

#include <QFile>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ScreenCase {
    const char* name;
    QSize pixels;
    const char* scale;
    QSize expectedArea;
};

class FirstWindowOnAScreenTest : public testing::TestWithParam<ScreenCase> {
protected:
    // The window as the program reports it: its screen's available area and its frame.
    struct Report {
        QRect available;
        QRect frame;
    };

    std::optional<Report> openFirstWindow(const ScreenCase& screen)
    {
        const QString configuration = folder.filePath(QStringLiteral("screen.json"));
        QFile file(configuration);
        if (!file.open(QIODevice::WriteOnly))
            return std::nullopt;
        file.write(QStringLiteral(R"({ "screens": [ { "name": "Screen", "x": 0, "y": 0, "width": %1,)"
                                  R"( "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })")
                       .arg(screen.pixels.width())
                       .arg(screen.pixels.height())
                       .toUtf8());
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + configuration);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(screen.scale));
        environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        environment.remove(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"));
        TalkingProcess program(QStringLiteral(VELMORA_FIRST_WINDOW_PROGRAM), {}, environment);
        const std::optional<QString> available = program.waitForLine(QStringLiteral("available "));
        const std::optional<QString> frame = program.waitForLine(QStringLiteral("frame "));
        if (!available || !frame || !program.waitForEnd() || program.exitCode() != 0)
            return std::nullopt;
        return Report { rectOf(*available), rectOf(*frame) };
    }

    static QRect rectOf(const QString& line)
    {
        const QStringList parts = line.split(QLatin1Char(' '));
        return parts.size() == 5
            ? QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt())
            : QRect();
    }

    QTemporaryDir folder;
};

TEST_P(FirstWindowOnAScreenTest, LiesWithinTheScreensAvailableArea)
{
    const ScreenCase& screen = GetParam();
    const std::optional<Report> report = openFirstWindow(screen);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->available.size(), screen.expectedArea);
    EXPECT_TRUE(report->available.contains(report->frame))
        << "frame " << report->frame.x() << "," << report->frame.y() << " " << report->frame.width() << "x"
        << report->frame.height();
    const QSize opened(MainWindow::defaultSize);
    if (screen.expectedArea.width() >= opened.width() + 20
        && screen.expectedArea.height() >= opened.height() + 40) {
        EXPECT_GE(report->frame.width(), opened.width()) << "a screen with room keeps the window's size";
        EXPECT_GE(report->frame.height(), opened.height());
    } else {
        // The window takes what the screen has in the direction it lacks room.
        EXPECT_GE(report->frame.height(), std::min(screen.expectedArea.height(), opened.height()) - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstWindowOnAScreenTest,
    testing::Values(ScreenCase { "Laptop1920x1080At150Percent", { 1920, 1080 }, "1.5", { 1280, 720 } },
        ScreenCase { "Screen1280x720", { 1280, 720 }, "1", { 1280, 720 } },
        ScreenCase { "Screen1920x1080", { 1920, 1080 }, "1", { 1920, 1080 } },
        ScreenCase { "Screen800x600SmallerThanTheLeastSize", { 800, 600 }, "1", { 800, 600 } }),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

} // namespace
