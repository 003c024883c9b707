/*
 * Checks how timed presses on app rows become highlight and open requests. A press highlights its
 * row, except a second press on the same row within the interval, or one the window system reports
 * as a double click. That press instead asks the injected scheduler to run an opening after the
 * interval. A further press before the opening runs cancels it and highlights again. The fixture's
 * scheduler only records each wait and keeps each action, so openings run when the test calls
 * runWaitingOpenings.
 */
#include "ViewModels/AppList/AppRowClicks.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Presses in milliseconds, with the openings that wait run when the test says so.
class AppRowClicksTest : public ::testing::Test {
protected:
    AppRowClicksTest()
    {
        QObject::connect(&clicks, &AppRowClicks::highlightRequested,
            [this](const QString& row) { events.append("highlight " + row); });
        QObject::connect(&clicks, &AppRowClicks::openRequested,
            [this](const QString& row) { events.append("open " + row); });
    }

    // The list is taken before the actions run, so anything scheduled while they run waits for the
    // next call instead of growing the list being iterated.
    void runWaitingOpenings()
    {
        const QList<std::function<void()>> due = std::exchange(waiting, {});
        for (const auto& action : due)
            action();
    }

    QList<std::function<void()>> waiting;
    QList<std::chrono::milliseconds> waits;
    AppRowClicks clicks { 400ms, [this](std::chrono::milliseconds wait, std::function<void()> action) {
                             waits.append(wait);
                             waiting.append(std::move(action));
                         } };
    QStringList events;
};

TEST_F(AppRowClicksTest, OnlyTheSecondPressOfASeriesOpensOnceTheIntervalHasPassed)
{
    struct Row {
        const char* what;
        QList<std::pair<QString, quint64>> presses;
        QStringList events;
        // The second press comes as the window system reports a double click, timed by it.
        bool reportedDoubleClick = false;
    };
    // With a 400 ms interval, 1000 then 1300 opens, but 1000 then 1400 does not, so a gap equal to
    // the interval is too slow. The fourth of four quick presses only highlights, and a press on b
    // cancels an opening pending for a.
    const QList<Row> rows {
        { "one click", { { "a", 1000 } }, { "highlight a" } },
        { "double click", { { "a", 1000 }, { "a", 1300 } }, { "highlight a", "open a" } },
        { "triple click", { { "a", 1000 }, { "a", 1300 }, { "a", 1600 } }, { "highlight a", "highlight a" } },
        { "four clicks", { { "a", 1000 }, { "a", 1300 }, { "a", 1600 }, { "a", 1900 } },
            { "highlight a", "highlight a", "highlight a" } },
        { "two slow clicks", { { "a", 1000 }, { "a", 1400 } }, { "highlight a", "highlight a" } },
        { "a click on each of two rows", { { "a", 1000 }, { "b", 1100 } }, { "highlight a", "highlight b" } },
        { "a triple click over two rows", { { "a", 1000 }, { "a", 1100 }, { "b", 1200 } },
            { "highlight a", "highlight b" } },
        { "a double click after a slow one", { { "a", 1000 }, { "a", 2000 }, { "a", 2100 } },
            { "highlight a", "highlight a", "open a" } },
    };
    // A reported second press opens even 900 ms after the first, but not when it follows a press
    // on another row, and a third press still cancels it.
    const QList<Row> reported {
        { "a reported double click", { { "a", 1000 }, { "a", 1900 } }, { "highlight a", "open a" }, true },
        { "a reported triple click", { { "a", 1000 }, { "a", 1100 }, { "a", 1200 } },
            { "highlight a", "highlight a" }, true },
        { "a reported double click begun on another row", { { "b", 1000 }, { "a", 1100 } },
            { "highlight b", "highlight a" }, true },
    };
    for (const Row& row : rows + reported) {
        SCOPED_TRACE(row.what);
        AppRowClicks series(400ms, [this](std::chrono::milliseconds, std::function<void()> action) {
            waiting.append(std::move(action));
        });
        QStringList seen;
        QObject::connect(&series, &AppRowClicks::highlightRequested,
            [&seen](const QString& id) { seen.append("highlight " + id); });
        QObject::connect(
            &series, &AppRowClicks::openRequested, [&seen](const QString& id) { seen.append("open " + id); });
        for (qsizetype index = 0; index < row.presses.size(); ++index) {
            const auto& [id, timestamp] = row.presses.at(index);
            series.press(id, timestamp, row.reportedDoubleClick && index == 1);
        }
        runWaitingOpenings();
        EXPECT_EQ(seen, row.events);
        EXPECT_FALSE(series.isOpeningPending());
    }
}

TEST_F(AppRowClicksTest, TheOpeningWaitsForTheIntervalAndAThirdPressCallsItOff)
{
    clicks.press("a", 1000);
    clicks.press("a", 1200);
    EXPECT_EQ(events, QStringList({ "highlight a" }));
    EXPECT_TRUE(clicks.isOpeningPending());
    // The wait is the full 400 ms from the second press, not the 200 ms left of the interval since
    // the first.
    EXPECT_EQ(waits, QList<std::chrono::milliseconds>({ 400ms }));
    clicks.press("a", 1500);
    EXPECT_FALSE(clicks.isOpeningPending());
    // The cancelled action still runs here, yet adds no open event.
    runWaitingOpenings();
    EXPECT_EQ(events, QStringList({ "highlight a", "highlight a" }));
}

} // namespace
