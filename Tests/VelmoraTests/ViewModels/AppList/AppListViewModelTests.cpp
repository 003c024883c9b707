// The app list's rules without a window: loading over the simulated iPhone, the highlight moved by the
// arrow keys and type-ahead, opening, which keys do what, and the browsing context of the sync manager.

#include "Bridge/VelmoraError.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/AppList/AppListViewModel.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

using KeyAction = AppListViewModel::KeyAction;

// Builds an app from a bundle identifier and display name with the two flags fixed at true and
// false, so fixture apps differ only by identifier and name.
AppInfo sharingApp(const QString& bundle, const QString& name)
{
    return { bundle, name, true, false };
}

// The device for every view model: the simulated device's udid and an optional name; nullopt or an
// empty string reaches the title fallback tested last.
DeviceInfo iPhone(std::optional<QString> name = QStringLiteral("Ana's iPhone"))
{
    DeviceInfo device;
    device.udid = SimulatedAppDevice::udid;
    device.deviceName = std::move(name);
    return device;
}

// A clock the test moves by hand.
struct ManualClock {
    // Held behind a shared pointer, so the function given to the view model reads the same time
    // the test moves with advance; it starts at a default-constructed time point.
    std::shared_ptr<std::chrono::steady_clock::time_point> now
        = std::make_shared<std::chrono::steady_clock::time_point>();
    void advance(std::chrono::milliseconds step) const { *now += step; }
    TypeaheadSearch::Clock function() const
    {
        // Copies the shared pointer, so later advances are seen through it.
        return [now = now] { return *now; };
    }
};

class AppListViewModelTest : public ::testing::Test {
protected:
    // Builds a view model whose loader ignores the udid and returns the given list, on the
    // hand-moved clock, and waits for the first load. EXPECT is used rather than ASSERT, since a
    // fatal assertion cannot be used in a function that returns a value.
    std::unique_ptr<AppListViewModel> makeViewModel(QList<AppInfo> apps, SyncManager* sync = nullptr)
    {
        AppListViewModel::Dependencies dependencies;
        dependencies.loadApps = [apps](const QString&) { return apps; };
        dependencies.typeaheadClock = clock.function();
        dependencies.syncManager = sync;
        auto viewModel = std::make_unique<AppListViewModel>(iPhone(), dependencies);
        const QFuture<void> loading = viewModel->loadApps();
        EXPECT_TRUE(waitUntil([&] { return loading.isFinished(); }));
        return viewModel;
    }
    static QString highlighted(const AppListViewModel& viewModel)
    {
        return viewModel.highlightedApp() ? viewModel.highlightedApp()->displayName
                                          : QStringLiteral("(none)");
    }

    ManualClock clock;
    // In name order. Banana, Books and Boom share b, so typeahead can cycle and narrow; Keynote
    // and Xray are the targets of a capital letter and of a restarted search.
    const QList<AppInfo> apps { sharingApp("com.example.banana", "Banana"),
        sharingApp("com.example.books", "Books"), sharingApp("com.example.boom", "Boom"),
        sharingApp("com.example.keynote", "Keynote"), sharingApp("com.example.xray", "Xray") };
};

// With default dependencies the list comes from the simulated device: only the two apps with
// UIFileSharingEnabled set, in name order, so Atlas is first although Notes was given first.
// Loading is reported before loadApps is even called.
TEST_F(AppListViewModelTest, ListsTheFileSharingAppsOfTheSimulatedIPhone)
{
    SimulatedAppDevice device;
    device.installationProxy.setApps({
        QVariantMap { { "CFBundleIdentifier", "com.example.notes" }, { "CFBundleDisplayName", "Notes" },
            { "UIFileSharingEnabled", true } },
        QVariantMap { { "CFBundleIdentifier", "com.example.secret" }, { "CFBundleDisplayName", "Secret" },
            { "UIFileSharingEnabled", false } },
        QVariantMap { { "CFBundleIdentifier", "com.example.atlas" }, { "CFBundleDisplayName", "Atlas" },
            { "UIFileSharingEnabled", true } },
    });
    AppListViewModel viewModel(iPhone(), {});
    EXPECT_TRUE(viewModel.isLoading());
    const QFuture<void> loading = viewModel.loadApps();
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));

    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_EQ(viewModel.errorMessage(), std::nullopt);
    ASSERT_EQ(viewModel.apps().size(), 2);
    EXPECT_EQ(viewModel.apps().at(0).displayName, "Atlas");
    EXPECT_EQ(viewModel.apps().at(1).displayName, "Notes");
    EXPECT_EQ(viewModel.highlightedApp(), std::nullopt);
}

TEST_F(AppListViewModelTest, AFailedLoadKeepsTheAppsAndShowsTheError)
{
    // Captured by reference, so the same loader succeeds at first and throws once this is flipped.
    bool fail = false;
    AppListViewModel::Dependencies dependencies;
    dependencies.loadApps = [&](const QString&) -> QList<AppInfo> {
        if (fail)
            throw VelmoraError::instProxyFailed(QStringLiteral("Browse failed: -5"));
        return apps;
    };
    AppListViewModel viewModel(iPhone(), dependencies);
    QFuture<void> loading = viewModel.loadApps();
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    // Highlights Banana, so the retry can show that a successful load clears it.
    viewModel.selectNextApp();

    fail = true;
    loading = viewModel.loadApps();
    // isLoading turns true as soon as loadApps returns, before the future finishes.
    EXPECT_TRUE(viewModel.isLoading());
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    EXPECT_FALSE(viewModel.isLoading());
    ASSERT_TRUE(viewModel.errorMessage());
    EXPECT_TRUE(viewModel.errorMessage()->contains("Browse failed: -5"))
        << viewModel.errorMessage()->toStdString();
    EXPECT_EQ(viewModel.apps(), apps);

    // Retry: the error goes while it loads, and a success clears the highlight.
    fail = false;
    loading = viewModel.loadApps();
    // The old error is gone as soon as loadApps returns, before the load ends.
    EXPECT_EQ(viewModel.errorMessage(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    EXPECT_EQ(viewModel.highlightedApp(), std::nullopt);
}

TEST_F(AppListViewModelTest, ArrowKeysMoveTheHighlightAndStopAtEitherEnd)
{
    auto viewModel = makeViewModel(apps);
    struct Step {
        const char* key;
        const char* expected;
    };
    // Traced from nothing highlighted: up lands on Banana, the first app, as down does in the
    // fresh model below. Up on Banana and down on Xray leave the highlight in place.
    const Step steps[] = { { "up", "Banana" }, { "down", "Books" }, { "up", "Banana" }, { "up", "Banana" },
        { "down", "Books" }, { "down", "Boom" }, { "down", "Keynote" }, { "down", "Xray" },
        { "down", "Xray" } };
    for (const Step& step : steps) {
        if (QLatin1String(step.key) == QLatin1String("up"))
            viewModel->selectPreviousApp();
        else
            viewModel->selectNextApp();
        EXPECT_EQ(highlighted(*viewModel), step.expected) << step.key;
    }
    // Down with nothing highlighted starts at the first app.
    auto fresh = makeViewModel(apps);
    fresh->selectNextApp();
    EXPECT_EQ(highlighted(*fresh), "Banana");
}

TEST_F(AppListViewModelTest, ArrowsAndTypeaheadChangeNothingWithoutApps)
{
    auto viewModel = makeViewModel({});
    viewModel->selectNextApp();
    viewModel->selectPreviousApp();
    viewModel->handleTypeahead("b");
    EXPECT_EQ(viewModel->highlightedApp(), std::nullopt);
    // The keystroke still counts for the buffer.
    EXPECT_EQ(viewModel->typeaheadBuffer(), "b");
}

TEST_F(AppListViewModelTest, TypeaheadCyclesOnOneLetterAndNarrowsOnSeveral)
{
    struct Case {
        const char* name;
        QStringList typed; // each 100 ms after the one before
        const char* expected;
        const char* buffer;
    };
    // Traces with the five apps: b four times goes Banana, Books, Boom, then wraps to Banana. bo
    // picks Books, boo still matches it, and boom moves to Boom. bx matches nothing, so the search
    // restarts with x alone and finds Xray. bq matches nothing and neither does q, so Banana stays
    // and the buffer keeps bq. K is stored as k.
    const Case cases[] = {
        { "the same letter cycles, wrapping", { "b", "b", "b", "b" }, "Banana", "bbbb" },
        { "two letters find their prefix", { "b", "o" }, "Books", "bo" },
        { "a further matching letter keeps the highlight", { "b", "o", "o" }, "Books", "boo" },
        { "a longer prefix moves on", { "b", "o", "o", "m" }, "Boom", "boom" },
        { "no match restarts at the typed letter", { "b", "x" }, "Xray", "x" },
        { "no match at all keeps everything", { "b", "q" }, "Banana", "bq" },
        { "capitals match as lower case", { "K" }, "Keynote", "k" },
    };
    for (const Case& test : cases) {
        auto viewModel = makeViewModel(apps);
        for (const QString& letter : test.typed) {
            // The letters are 100 ms apart, far inside the interval, so each case's letters form
            // one search.
            clock.advance(100ms);
            viewModel->handleTypeahead(letter);
        }
        EXPECT_EQ(highlighted(*viewModel), test.expected) << test.name;
        EXPECT_EQ(viewModel->typeaheadBuffer(), test.buffer) << test.name;
    }
}

// The interval is 800 ms and inclusive: e at exactly 800 ms after k extends the buffer to ke,
// while b 801 ms later starts over with b and jumps to Banana.
TEST_F(AppListViewModelTest, APauseLongerThanTheIntervalStartsANewSearch)
{
    auto viewModel = makeViewModel(apps);
    viewModel->handleTypeahead("k");
    clock.advance(800ms);
    viewModel->handleTypeahead("e"); // exactly the interval: still one search
    EXPECT_EQ(viewModel->typeaheadBuffer(), "ke");
    clock.advance(801ms);
    viewModel->handleTypeahead("b");
    EXPECT_EQ(viewModel->typeaheadBuffer(), "b");
    EXPECT_EQ(highlighted(*viewModel), "Banana");
}

// Opening with nothing highlighted emits no appOpened and sets no opening id. After Keynote is
// highlighted, one signal carries that app and openingAppID becomes its bundle identifier.
TEST_F(AppListViewModelTest, OpeningNeedsAHighlightedApp)
{
    auto viewModel = makeViewModel(apps);
    QSignalSpy opened(viewModel.get(), &AppListViewModel::appOpened);
    viewModel->openHighlightedApp();
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(viewModel->openingAppID(), std::nullopt);

    viewModel->highlight(apps.at(3));
    viewModel->openHighlightedApp();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<AppInfo>(), apps.at(3));
    EXPECT_EQ(viewModel->openingAppID(), "com.example.keynote");
}

TEST(AppListKeysTest, EachKeyHasItsAction)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        KeyAction expected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Notable rows: Ctrl with Down opens while Shift with Down passes. The keypad flag does not
    // change Down. Ctrl+O opens with or without Shift but passes with Alt or Meta. Printable text
    // counts as typeahead only with no modifier or with Shift, and space, tab and escape pass even
    // though they carry text.
    const Case cases[] = {
        { Qt::Key_Down, none, "", KeyAction::selectNext },
        { Qt::Key_Up, none, "", KeyAction::selectPrevious },
        { Qt::Key_Down, Qt::KeypadModifier, "", KeyAction::selectNext },
        { Qt::Key_Return, none, "\r", KeyAction::openHighlighted },
        { Qt::Key_Enter, Qt::KeypadModifier, "\r", KeyAction::openHighlighted },
        { Qt::Key_O, Qt::ControlModifier, "\x0f", KeyAction::openHighlighted },
        { Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "\x0f", KeyAction::openHighlighted },
        { Qt::Key_Down, Qt::ControlModifier, "", KeyAction::openHighlighted },
        { Qt::Key_O, Qt::ControlModifier | Qt::AltModifier, "", KeyAction::pass },
        { Qt::Key_O, Qt::ControlModifier | Qt::MetaModifier, "", KeyAction::pass },
        { Qt::Key_A, Qt::ControlModifier, "\x01", KeyAction::pass },
        { Qt::Key_B, none, "b", KeyAction::typeahead },
        { Qt::Key_B, Qt::ShiftModifier, "B", KeyAction::typeahead },
        { Qt::Key_7, none, "7", KeyAction::typeahead },
        { Qt::Key_Period, none, ".", KeyAction::typeahead },
        { Qt::Key_Plus, none, "+", KeyAction::typeahead },
        { Qt::Key_B, Qt::AltModifier, "b", KeyAction::pass },
        { Qt::Key_B, Qt::MetaModifier, "b", KeyAction::pass },
        { Qt::Key_Space, none, " ", KeyAction::pass },
        { Qt::Key_Tab, none, "\t", KeyAction::pass },
        { Qt::Key_Escape, none, "\x1b", KeyAction::pass },
        { Qt::Key_Left, none, "", KeyAction::pass },
        { Qt::Key_F5, none, "", KeyAction::pass },
        { Qt::Key_Down, Qt::ShiftModifier, "", KeyAction::pass },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(AppListViewModel::actionForKey(test.key, test.modifiers, QString::fromLatin1(test.text)),
            test.expected)
            << "key " << std::hex << test.key << " modifiers " << int(test.modifiers) << " text "
            << test.text;
    }
}

// After handleAppear the list's own device is the sync manager's active device and no app is
// active. handleDisappear clears the device, but leaves it when an app is active by then or when
// another device is active.
TEST_F(AppListViewModelTest, TheSyncManagerBrowsesTheDeviceWhileTheListIsShown)
{
    // Declared before the view model, which is given a pointer to the manager. Reverse destruction
    // therefore removes the view model first, then the manager, then the settings it was built on.
    TemporarySettings store;
    const std::unique_ptr<QSettings> settings = store.open();
    SyncManager sync(*settings);
    auto viewModel = makeViewModel(apps, &sync);

    sync.setActiveApp(apps.at(0));
    viewModel->handleAppear();
    ASSERT_TRUE(sync.activeDevice());
    EXPECT_EQ(sync.activeDevice()->udid, SimulatedAppDevice::udid);
    EXPECT_EQ(sync.activeApp(), std::nullopt);
    viewModel->handleDisappear();
    EXPECT_EQ(sync.activeDevice(), std::nullopt);

    // Left alone when an app is active by then, or another device.
    viewModel->handleAppear();
    sync.setActiveApp(apps.at(1));
    viewModel->handleDisappear();
    EXPECT_TRUE(sync.activeDevice());
    DeviceInfo other = iPhone();
    other.udid = QStringLiteral("other");
    sync.setActiveApp(std::nullopt);
    sync.setActiveDevice(other);
    viewModel->handleDisappear();
    EXPECT_EQ(sync.activeDevice(), other);
}

// A missing name and an empty name both fall back to the generic title.
TEST(AppListTitleTest, ADeviceWithoutANameIsAnIOSDevice)
{
    EXPECT_EQ(AppListViewModel(iPhone(), {}).windowTitle(), "Ana's iPhone");
    EXPECT_EQ(AppListViewModel(iPhone(std::nullopt), {}).windowTitle(), "iOS Device");
    EXPECT_EQ(AppListViewModel(iPhone(QString()), {}).windowTitle(), "iOS Device");
}

} // namespace
