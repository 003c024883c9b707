/*
 * Tests the application object end to end over simulated devices, a local HTTP update server and a
 * temporary settings store. The fixture builds the app with makeApp, and a test then opens windows
 * with launch or openMainWindow. The app's exit callback only appends the status to exits, so "the
 * application quit" is checked as exits == {0} while everything stays alive. Closing is checked
 * after finishClosing has run the posted events, because the delegate looks only once a close has
 * gone through. The last group checks AppDelegate's window counting and height rule, and the one
 * sync manager that every window shares.
 */
#include "AppDelegate.h"
#include "Fixtures/BackgroundWork.h"
#include "Fixtures/DeviceInfoPrinting.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Fixtures/SimulatedAFCServer.h"
#include "Fixtures/SimulatedDevices.h"
#include "Fixtures/SimulatedHouseArrestService.h"
#include "Fixtures/SimulatedInstallationProxy.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/AppNotifications.h"
#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "Services/Sync/DeletionConfirmationQueue.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "VelmoraApp.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Browser/FileTableView.h"
#include "Views/Updates/UpdateAlertView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Preview/QuickLookPreviewManager.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Sync/SyncDeletionAlert.h"
#include <QMessageBox>

#include <QAction>
#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The one device identity the tests use: it is given to the simulated iPhone when attached, stored
// in favourites and sync pairs, and compared with the selected device's udid.
const QString iPhoneUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");

// The application object over simulated devices and a temporary settings store, with its exits
// recorded instead of ending the test.
class VelmoraAppTest : public testing::Test {
protected:
    // Unless a test says otherwise, the running version is the newest.
    VelmoraAppTest()
    {
        // The answer is built by literal concatenation with the build's version macro, so it names
        // exactly the running version and the launch check finds nothing newer. Tests that need
        // another answer call answer again before makeApp.
        updateServer.answer(
            200, QByteArray(R"({"version": ")" VELMORA_PROJECT_VERSION R"(", "release_notes": "This version."})"));
    }

    void TearDown() override
    {
        // The app is destroyed before waiting so that whatever its destruction starts, such as
        // answering queued deletion questions, is drained while the simulated devices, server and
        // store still exist.
        app.reset();
        waitForBackgroundWork();
    }

    VelmoraApp& makeApp()
    {
        // Each makeApp replaces app, so a test calls it once. It must come after any values a test
        // seeds into store, because the app reads them when it is built.
        VelmoraApp::Setup setup;
        setup.settings = store.open();
        setup.deviceManagerDependencies = devices.dependencies();
        // Records each exit status instead of ending the process. The app keeps running
        // afterwards, so one test can quit more than once, as the Ctrl+Q tests do after clearing
        // exits.
        setup.exit = [this](int status) { exits.push_back(status); };
        setup.urlOpener = std::make_unique<RecordingURLOpener>();
        setup.leftoverCopiesRoot = leftoverCopiesRoot;
        // Each main window's launch check asks a server of the test's own.
        setup.settings->setValue(UpdateCheckerService::baseAddressKey, updateServer.baseAddress().toString());
        app = std::make_unique<VelmoraApp>(std::move(setup));
        return *app;
    }

    // Runs what closing a window queued: the delegate's check looks once the close has gone through.
    static void finishClosing()
    {
        // Posted events are delivered first, then whatever they queued. This does not deliver
        // DeferredDelete events, so a closed window object can still exist afterwards.
        // ClosedWindowsAreForgotten sends those events on its own.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    static QAction* command(MainWindow& window, const char* name)
    {
        // Looks the action up by object name and returns nullptr when the window has none. Callers
        // assert on the result before using it.
        return window.findChild<QAction*>(QString::fromLatin1(name));
    }

    // The size a main window opens at: 1200 by 800, or as much of it as the screen holds with the
    // window's frame (the suite's offscreen screen is 800 by 800; MainWindowsOnAScreenTests opens windows
    // on screens with room).
    static QSize openingSize(const QWidget& window)
    {
        // frameExtra is the frame's size minus the client size, for example (0, 30) for a 30-pixel
        // title bar. On the 800 by 800 offscreen screen, 1200 by 800 is bounded to (800, 770), and
        // boundedTo takes the smaller value in each dimension.
        const QSize frameExtra = window.frameGeometry().size() - window.size();
        return QSize(VelmoraApp::defaultWindowWidth, VelmoraApp::defaultWindowHeight)
            .boundedTo(window.screen()->availableGeometry().size() - frameExtra);
    }

    // Supplies the device manager's dependencies and the iOS side that tests attach an iPhone to.
    SimulatedDevices devices;
    // Answers every update check. Tests set its answer, count its requests, or hold its answers.
    LocalHTTPServer updateServer;
    // Backs the app's settings. Tests seed it before makeApp and read its file to see what was
    // written out.
    TemporarySettings store;
    std::vector<int> exits;
    // Empty: the real private folder is left alone, since other test processes may be using it.
    QString leftoverCopiesRoot;
    // Declared last, so it is also destroyed first if TearDown is not reached.
    std::unique_ptr<VelmoraApp> app;
};

TEST_F(VelmoraAppTest, LaunchOpensOneListeningMainWindowWithTheSharedObjects)
{
    {
        // The favourite is stored before the app exists, so the count of one checked below shows
        // it was read at construction.
        DeviceFavorite stored;
        stored.id = QUuid::createUuid();
        stored.deviceUDID = iPhoneUdid;
        stored.name = QStringLiteral("Scans");
        stored.path = QStringLiteral("/Scans");
        stored.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        store.open()->setValue(FavoritesManager::userDefaultsKey, DeviceFavorite::encodeList({ stored }));
    }
    VelmoraApp& velmora = makeApp();
    EXPECT_TRUE(velmora.context().deviceManager.devices().isEmpty());
    // Listening starts only when a window is shown, and listenerCount counts shown windows.
    EXPECT_FALSE(velmora.context().deviceManager.isListening()) << "nothing listens before a window shows";
    EXPECT_EQ(velmora.context().favoritesManager.favorites().size(), 1) << "favourites are loaded once";
    EXPECT_EQ(&velmora.context().languageManager, &LanguageManager::shared());

    QPointer<MainWindow> window = velmora.launch();
    ASSERT_TRUE(window);
    // mainWindows holds just the launched window, and the QPointer would turn null if the app
    // deleted it.
    EXPECT_EQ(velmora.mainWindows(), QList<MainWindow*>({ window.data() }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_EQ(QSize(VelmoraApp::defaultWindowWidth, VelmoraApp::defaultWindowHeight), QSize(1200, 800));
    // This holds only at the size openingSize derives, because the offscreen screen is smaller
    // than 1200 by 800.
    EXPECT_EQ(window->size(), openingSize(*window));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(&window->context().deviceManager, &velmora.context().deviceManager);
    EXPECT_EQ(velmora.context().deviceManager.listenerCount(), 1);
    // Qt's automatic quit is off. Quitting goes through setup.exit only, which is what exits
    // records.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed()) << "the delegate decides when to quit";

    // Attaching is noticed asynchronously, so the selection is polled with waitUntil rather than
    // read at once.
    devices.ios().attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    ASSERT_TRUE(waitUntil([&] { return window->contentView().selection().selectedDevice().has_value(); }));
    EXPECT_EQ(window->contentView().selection().selectedDevice()->udid, iPhoneUdid);
    // The window's title follows its pane: the app list of the iPhone, named once its name is read.
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle() == QStringLiteral("Test iPhone"); }))
        << window->windowTitle().toStdString();
}

TEST_F(VelmoraAppTest, StartingRemovesTheDragAndPreviewCopiesOfEarlierRuns)
{
    // The temporary folder stands in for the private folder whose leftover copies the app removes.
    QTemporaryDir privateFolder;
    ASSERT_TRUE(privateFolder.isValid());
    // Each path sits under a different top-level folder, and "Other" is added beside them to show
    // that only those named folders go.
    const QStringList copies { "VelmoraDrags/8C1B/photo.jpg", "VelmoraCache/device/app/notes.txt",
        "VelmoraAndroidStaging/file.bin" };
    for (const QString& copy : copies) {
        // The parent folders are made first, because opening a QFile for writing does not create
        // missing folders.
        QDir().mkpath(QFileInfo(privateFolder.filePath(copy)).path());
        QFile file(privateFolder.filePath(copy));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(privateFolder.filePath("Other")));
    leftoverCopiesRoot = privateFolder.path();
    // Building the app is enough. No window is launched before the check.
    makeApp();
    for (const QString& copy : copies)
        EXPECT_FALSE(QFileInfo::exists(privateFolder.filePath(copy.section(u'/', 0, 0)))) << copy.toStdString();
    EXPECT_TRUE(QFileInfo::exists(privateFolder.filePath("Other")));
}

TEST_F(VelmoraAppTest, TheMainWindowGrowsNoTallerThanItsContentMayBe)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* window = velmora.launch();
    // 2000 is more than the content's 960 limit, and activate applies the layout's limits at once
    // instead of on a later event.
    window->resize(1400, 2000);
    window->layout()->activate();
    EXPECT_EQ(window->width(), 1400) << "no limit on the width";
    EXPECT_LT(window->height(), 2000);
    EXPECT_EQ(window->contentView().height(), ContentView::maximumFrameHeight);
    EXPECT_EQ(ContentView::maximumFrameHeight, 960);
    // 900 is below the limit, so this height is kept exactly.
    window->resize(1200, 900);
    window->layout()->activate();
    EXPECT_EQ(window->height(), 900) << "heights below the limit stay as asked";
}

TEST_F(VelmoraAppTest, MainWindowsShareTheApplicationObjectsButNotTheirSelectionOrQueue)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* first = velmora.launch();
    MainWindow* second = velmora.openMainWindow();
    ASSERT_NE(first, second);
    // Shared objects are compared by address, so "the same" here means one instance and not equal
    // copies.
    EXPECT_EQ(&first->context().deviceManager, &second->context().deviceManager);
    EXPECT_EQ(&first->context().favoritesManager, &second->context().favoritesManager);
    EXPECT_EQ(&first->context().languageManager, &second->context().languageManager);
    // The selection and the transfer view model belong to each window, so their addresses differ.
    EXPECT_NE(&first->contentView().selection(), &second->contentView().selection());
    EXPECT_NE(&first->contentView().transferViewModel(), &second->contentView().transferViewModel());
    EXPECT_EQ(velmora.context().deviceManager.listenerCount(), 2)
        << "each window shown starts listening again";

    // A favourite made through one window is there to open in the other.
    devices.ios().attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    // The test waits until the shared manager lists the iPhone before making the favourite that
    // the other window opens.
    ASSERT_TRUE(waitUntil([&] { return velmora.context().deviceManager.devices().size() == 1; }));
    first->context().favoritesManager.addFavorite(
        iPhoneUdid, QStringLiteral("Scans"), QStringLiteral("/Scans"), QStringLiteral("com.example.scan"));
    // value(0) gives a default favourite if the list is empty, in which case the path check below
    // fails.
    second->contentView().openFavorite(second->context().favoritesManager.favorites().value(0));
    EXPECT_EQ(second->contentView().selection().selectediOSPath(), QStringLiteral("/Scans"));
    EXPECT_EQ(second->contentView().selection().selectedApp()->bundleIdentifier,
        QStringLiteral("com.example.scan"));
    EXPECT_FALSE(first->contentView().selection().selectedApp())
        << "the other window keeps its own selection";
}

TEST_F(VelmoraAppTest, ClosingOneMainWindowKeepsListeningForTheOthers)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* first = velmora.launch();
    MainWindow* second = velmora.openMainWindow();
    DeviceManager& manager = velmora.context().deviceManager;
    ASSERT_EQ(manager.listenerCount(), 2);

    // After closing one of two windows, one listener remains and nothing has exited yet.
    first->close();
    finishClosing();
    EXPECT_EQ(manager.listenerCount(), 1);
    EXPECT_TRUE(manager.isListening());
    EXPECT_TRUE(exits.empty());

    // Still listening: a device plugged in now reaches the open window.
    devices.ios().attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    ASSERT_TRUE(waitUntil([&] { return second->contentView().selection().selectedDevice().has_value(); }));

    second->close();
    finishClosing();
    // Listening stops and the app exits only once the last main window is gone.
    EXPECT_FALSE(manager.isListening());
    EXPECT_EQ(exits, std::vector<int>({ 0 }));
}

TEST_F(VelmoraAppTest, AWindowListensOnceWhileShown)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* window = velmora.launch();
    DeviceManager& manager = velmora.context().deviceManager;
    // show and hide are each counted once per change of state: repeating one leaves the count as
    // it was.
    window->show();
    EXPECT_EQ(manager.listenerCount(), 1) << "showing a shown window adds no listener";
    window->hide();
    EXPECT_EQ(manager.listenerCount(), 0);
    window->hide();
    EXPECT_EQ(manager.listenerCount(), 0);
    window->show();
    EXPECT_EQ(manager.listenerCount(), 1);
    // Deleting the window without hiding it first must still drop its listener.
    delete window;
    EXPECT_EQ(manager.listenerCount(), 0) << "a window deleted while shown stops its listening";
}

TEST_F(VelmoraAppTest, ClosingTheLastMainWindowQuitsWhileToolAndSettingsWindowsAreOpen)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* window = velmora.launch();
    // A Tool window and the settings window are not main windows, as CountsOnlyOpenMainWindows
    // shows, so they do not keep the app running.
    QWidget preview(nullptr, Qt::Tool);
    preview.show();
    velmora.showSettings();
    ASSERT_TRUE(velmora.settingsWindow() && velmora.settingsWindow()->isVisible());

    window->close();
    finishClosing();
    EXPECT_EQ(exits, std::vector<int>({ 0 }));
}

TEST_F(VelmoraAppTest, AMinimisedMainWindowKeepsTheApplicationRunning)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* first = velmora.launch();
    MainWindow* second = velmora.openMainWindow();
    // The events are flushed here only to let the minimise take effect. Nothing is closed.
    second->showMinimized();
    finishClosing();
    EXPECT_TRUE(second->isListening()) << "minimising is not closing";

    // The minimised second window still counts as open, so closing the first does not quit.
    first->close();
    finishClosing();
    EXPECT_TRUE(exits.empty());

    second->close();
    finishClosing();
    EXPECT_EQ(exits, std::vector<int>({ 0 }));
}

TEST_F(VelmoraAppTest, AWindowThatRefusesToCloseKeepsTheApplicationRunning)
{
    // A window that stays open after its close event counts as open.
    class StubbornWindow : public QMainWindow {
    protected:
        // Ignoring the event keeps the window visible after close(). Being a QMainWindow, it
        // counts as an open main window.
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    };
    VelmoraApp& velmora = makeApp();
    MainWindow* window = velmora.launch();
    StubbornWindow stubborn;
    stubborn.show();
    window->close();
    finishClosing();
    EXPECT_TRUE(exits.empty());
    // Even after the only MainWindow has gone, this refused close leaves a visible main window, so
    // there is still no exit.
    stubborn.close();
    finishClosing();
    EXPECT_TRUE(exits.empty()) << "the refused close left it open";
}

TEST_F(VelmoraAppTest, MenuCommands)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* window = velmora.launch();

    // The three actions are found by object name, and the object names, unlike the texts, do not
    // change with the language.
    QAction* newWindow = command(*window, "newWindowAction");
    QAction* settings = command(*window, "settingsAction");
    QAction* quit = command(*window, "quitAction");
    ASSERT_TRUE(newWindow && settings && quit);
    EXPECT_EQ(quit->text(), QStringLiteral("Quit Velmora"));
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(settings->text(), QStringLiteral("Settings…"));
    EXPECT_EQ(newWindow->text(), QStringLiteral("New Window"));
    EXPECT_EQ(newWindow->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    // Ctrl+N is left to the browser for making a folder, so New Window takes Ctrl+Shift+N.
    EXPECT_NE(newWindow->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")))
        << "the browser's new-folder key";
    for (const QAction* action : { newWindow, settings, quit })
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    newWindow->trigger();
    ASSERT_EQ(velmora.mainWindows().size(), 2);
    // The new window is appended, so it is the last entry in mainWindows.
    MainWindow* opened = velmora.mainWindows().last();
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->size(), openingSize(*opened));
    EXPECT_FALSE(opened->contentView().selection().selectedDevice())
        << "a new window starts with no selection";

    settings->trigger();
    QPointer<QWidget> settingsWindow = velmora.settingsWindow();
    ASSERT_TRUE(settingsWindow);
    EXPECT_TRUE(settingsWindow->isVisible());
    // Triggered from the other window, Settings brings back the same window instead of making a
    // second one.
    command(*opened, "settingsAction")->trigger();
    EXPECT_EQ(velmora.settingsWindow(), settingsWindow.data()) << "one settings window";

    // Every open window follows a change of the interface language: menus and the settings' title.
    LanguageManager& language = velmora.context().languageManager;
    const AppLanguage before = language.selectedLanguage();
    language.setSelectedLanguage(AppLanguage::en);
    EXPECT_EQ(settingsWindow->windowTitle(), "Settings");
    EXPECT_EQ(window->findChild<QMenu*>("fileMenu")->title(), "&File");
    language.setSelectedLanguage(AppLanguage::de);
    for (MainWindow* each : velmora.mainWindows()) {
        EXPECT_EQ(command(*each, "newWindowAction")->text(), "Neues Fenster");
        EXPECT_EQ(command(*each, "settingsAction")->text(), QString::fromUtf8("Einstellungen\u2026"));
        EXPECT_EQ(each->findChild<QMenu*>("fileMenu")->title(), "&Datei");
        // The quit text stays in English in German too, unlike the other commands.
        EXPECT_EQ(command(*each, "quitAction")->text(), "Quit Velmora") << "a fixed text";
    }
    EXPECT_EQ(settingsWindow->windowTitle(), "Einstellungen");
    language.setSelectedLanguage(before);

    EXPECT_TRUE(exits.empty());
    // A probe value written through the app's settings. Finding it in the file after quit shows
    // the store is written out before the exit status is reported.
    velmora.settings().setValue(QStringLiteral("Velmora_Probe"), 7);
    quit->trigger();
    EXPECT_EQ(exits, std::vector<int>({ 0 }));
    EXPECT_TRUE(store.fileContents().contains("Velmora_Probe=7"))
        << "the store is written out before the end";
}

// Quit is the application's command: Ctrl+Q quits, with the Quit command's one end, from whichever of
// its windows has the keyboard.
TEST_F(VelmoraAppTest, CtrlQQuitsFromTheWindowThatHasTheKeyboard)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* window = velmora.launch();
    QTemporaryDir folder;
    const QString note = folder.filePath("note.txt");
    {
        QFile file(note);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a note");
    }
    // A local preview manager, so its window is one the app does not own, and Ctrl+Q still has to
    // quit from it.
    QuickLookPreviewManager previews;
    QPointer<QDialog> sheet;
    // Each case opens a window, returns the widget that is to get the keyboard, and knows how to
    // close it. The main window comes last because it needs no closing.
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void()> close;
    } cases[] = {
        { "the preview",
            [&]() -> QWidget* {
                previews.preview(note);
                return previews.window();
            },
            [&] { previews.close(); } },
        { "the settings window",
            [&]() -> QWidget* {
                velmora.showSettings();
                return velmora.settingsWindow();
            },
            [&] { velmora.settingsWindow()->close(); } },
        { "a sheet over the main window",
            [&]() -> QWidget* {
                // Parented to the main window and opened with open(), so the dialog is
                // window-modal over it.
                sheet = new QDialog(window);
                sheet->open();
                return sheet;
            },
            [&] { sheet->reject(); } },
        { "the main window", [&]() -> QWidget* { return window; }, [] {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Cleared for each case, so each case must produce exactly one exit of its own.
        exits.clear();
        QWidget* keyboard = row.open();
        ASSERT_TRUE(keyboard);
        // The active window is set by hand so the key goes to the intended window.
        QApplication::setActiveWindow(keyboard);
        ASSERT_EQ(QApplication::activeWindow(), keyboard);

        QTest::keyClick(keyboard, Qt::Key_Q, Qt::ControlModifier);

        EXPECT_EQ(exits, std::vector<int>({ 0 }));
        // The window is closed after the check. The app is still running, because exit only
        // records a status.
        row.close();
    }
}

// The main window's browser over the app Notes of the simulated iPhone, whose /Documents holds note.txt.
class VelmoraAppBrowserTest : public VelmoraAppTest {
protected:
    static inline const QString notes = QStringLiteral("com.example.notes");

    VelmoraAppBrowserTest()
    {
        // One app with file sharing enabled. The house-arrest service maps it to the container,
        // which holds the single file /Documents/note.txt.
        apps.setApps({ QVariantMap { { "CFBundleIdentifier", notes }, { "CFBundleDisplayName", "Notes" },
            { "UIFileSharingEnabled", true } } });
        container->writeFile("/Documents/note.txt", "a note");
        houseArrest.addApp(notes, container);
    }

    // The iPhone plugged in, chosen by the window, and Notes opened at /Documents with note.txt listed.
    FileBrowserView* openDocuments(MainWindow& window)
    {
        // Each wait that fails returns nullptr, so the calling test's ASSERT reports where opening
        // stopped.
        devices.ios().attach(SimulatedDeviceProfile::withUdid(iPhoneUdid));
        ContentSelection& selection = window.contentView().selection();
        if (!waitUntil([&] { return selection.selectedDevice().has_value(); }))
            return nullptr;
        selection.setSelectedApp(AppInfo { notes, "Notes", true, false });
        // qobject_cast gives nullptr if the detail pane is not a file browser.
        auto* browser = qobject_cast<FileBrowserView*>(window.contentView().detailView());
        if (!browser)
            return nullptr;
        FileBrowserViewModel& pane = browser->viewModel();
        // The app's folder is listed first, then its Documents.
        if (!waitUntil([&] { return !pane.isLoading() && !pane.items().isEmpty(); }))
            return nullptr;
        // Documents is listed only after the app's own folder has loaded.
        pane.navigateTo(QStringLiteral("/Documents"), true);
        const bool listed = waitUntil([&] {
            // Exactly one item means note.txt is listed and nothing else.
            return pane.currentPath() == "/Documents" && !pane.isLoading() && pane.items().size() == 1;
        });
        return listed ? browser : nullptr;
    }

    // Base-class members are built before these, so devices.ios() already exists when they are
    // initialised.
    SimulatedInstallationProxy apps { devices.ios() };
    SimulatedHouseArrestService houseArrest { devices.ios() };
    std::shared_ptr<SimulatedAFCServer> container = std::make_shared<SimulatedAFCServer>();
};

// The browser's questions and alerts are window-modal message boxes, which Qt makes sheets: Ctrl+Q typed
// in one of them quits as from the main window, and answers nothing.
TEST_F(VelmoraAppBrowserTest, CtrlQQuitsFromTheBrowsersQuestionAndAlertAndAnswersNeither)
{
    VelmoraApp& velmora = makeApp();
    MainWindow* window = velmora.launch();
    FileBrowserView* browser = openDocuments(*window);
    ASSERT_TRUE(browser);
    FavoritesManager& favorites = velmora.context().favoritesManager;
    // The favourite points at /Documents/Old, which the container does not hold, so navigating
    // there raises the stale-favourite alert.
    favorites.addFavorite(iPhoneUdid, "Old", "/Documents/Old", notes, "Notes");
    ASSERT_EQ(favorites.favorites().size(), 1);

    // EXPECT is used here rather than ASSERT, because gtest's ASSERT macros only compile in
    // functions returning void, and this lambda returns the box.
    const auto shown = [&](const char* name) -> QMessageBox* {
        QMessageBox* box = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            box = browser->findChild<QMessageBox*>(QString::fromLatin1(name));
            return box && box->isVisible();
        })) << name;
        return box;
    };
    const struct {
        const char* name;
        std::function<QMessageBox*()> open;
    } cases[] = {
        { "Delete selected items?",
            [&] {
                browser->viewModel().setSelectedItems({ "/Documents/note.txt" });
                QApplication::setActiveWindow(window);
                browser->tableView()->setFocus();
                // Ctrl+Backspace on the focused table with note.txt selected asks to delete it.
                QTest::keyClick(browser->tableView(), Qt::Key_Backspace, Qt::ControlModifier);
                return shown("deleteConfirmation");
            } },
        { "Folder Not Found",
            [&] {
                // Navigating to the missing favourite's folder raises the alert.
                AppNotifications::shared().postNavigateToPath(QStringLiteral("/Documents/Old"));
                return shown("staleFavoriteAlert");
            } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        exits.clear();
        QPointer<QMessageBox> alert = row.open();
        ASSERT_TRUE(alert);
        // Qt::Sheet is the window type a window-modal message box is given, as the test's header
        // comment says.
        ASSERT_EQ(alert->windowType(), Qt::Sheet);
        QApplication::setActiveWindow(alert);
        ASSERT_EQ(QApplication::activeWindow(), alert.data());
        QWidget* keyboard = QApplication::focusWidget();
        // The focused widget has to be the box or inside it, so the key is typed into the question
        // itself.
        ASSERT_TRUE(keyboard && (keyboard == alert || alert->isAncestorOf(keyboard)));

        QTest::keyClick(keyboard, Qt::Key_Q, Qt::ControlModifier);

        EXPECT_EQ(exits, std::vector<int>({ 0 }));
        // Background work and events are drained first, so any answer the key might have given
        // would already have taken effect.
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        EXPECT_TRUE(alert && alert->isVisible()) << "the key answered the question";
        // The file is intact, no removal was requested, and the favourite is still there: the key
        // answered neither question.
        EXPECT_EQ(container->readFile("/Documents/note.txt"), "a note");
        EXPECT_TRUE(container->requests("RemovePath").isEmpty());
        EXPECT_EQ(favorites.favorites().size(), 1);
        // Dismissed by hand so the next case starts with no alert open. QPointer guards against a
        // box that is already gone.
        if (alert)
            alert->reject();
    }
}

TEST_F(VelmoraAppTest, ClosedWindowsAreForgottenAndTheRestCloseWithTheApplication)
{
    VelmoraApp& velmora = makeApp();
    QPointer<MainWindow> first = velmora.launch();
    QPointer<MainWindow> second = velmora.openMainWindow();
    first->close();
    finishClosing();
    // finishClosing does not deliver deferred deletions, so they are sent here before checking
    // that the closed window was deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "a closed window is deleted";
    EXPECT_EQ(velmora.mainWindows(), QList<MainWindow*>({ second.data() }));

    // Destroying the app also deletes the windows that are still open.
    app.reset();
    EXPECT_FALSE(second);
}

TEST_F(VelmoraAppTest, EveryMainWindowChecksForUpdatesWhenFirstShownAndOffersANewerVersion)
{
    updateServer.answer(200, R"({"version": "9.0.0", "release_notes": "Everything new."})");
    VelmoraApp& velmora = makeApp();
    MainWindow* first = velmora.launch();
    // The check runs as the window is first shown, so one request arrives without any command
    // being used.
    ASSERT_TRUE(updateServer.waitForRequests(1));
    ASSERT_TRUE(waitUntil([&] { return velmora.context().updateChecker.availableUpdate().has_value(); }));
    auto* sheet = first->findChild<UpdateAlertView*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // A launch check shows the offer as an UpdateAlertView child and raises no message box.
    EXPECT_FALSE(first->findChild<QMessageBox*>()) << "a launch check raises no alert";

    MainWindow* second = velmora.openMainWindow();
    ASSERT_TRUE(updateServer.waitForRequests(2)) << "a second window starts a second check";
    EXPECT_TRUE(second->findChild<UpdateAlertView*>()) << "every open window shows the offer";
    // Hiding and showing the window again is not a first showing, so it starts no check.
    second->hide();
    second->show();
    // The test waits for any check to finish before counting, so a late request would still be
    // seen.
    ASSERT_TRUE(waitUntil([&] { return !velmora.context().updateChecker.isChecking(); }));
    EXPECT_EQ(updateServer.requests().size(), 2) << "showing a window again does not check again";
}

TEST_F(VelmoraAppTest, TheCheckForUpdatesCommandIsDisabledWhileAnyCheckRuns)
{
    // The server's version is older, so the manual check below reports that the app is up to date.
    updateServer.answer(200, R"({"version": "0.0", "release_notes": "Old."})");
    // Answers are held back so that the launch check is seen while it is still running.
    updateServer.holdAnswers();
    VelmoraApp& velmora = makeApp();
    MainWindow* window = velmora.launch();
    QAction* check = command(*window, "checkForUpdatesAction");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text(), QString::fromUtf8("Check for Updates\u2026"));
    ASSERT_TRUE(updateServer.waitForRequests(1));
    EXPECT_FALSE(check->isEnabled()) << "the launch check is running";

    updateServer.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return check->isEnabled(); }));
    // Triggered once the action is enabled again. A manual check that finds nothing newer raises
    // the up-to-date alert, unlike a launch check.
    check->trigger();
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QMessageBox*>("upToDateAlert") != nullptr; }));
    EXPECT_TRUE(velmora.context().updateChecker.showUpToDateAlert());
}

TEST_F(VelmoraAppTest, TheSettingsWindowHoldsTheSettings)
{
    VelmoraApp& velmora = makeApp();
    velmora.launch();
    velmora.showSettings();
    ASSERT_TRUE(velmora.settingsWindow());
    auto* settings = velmora.settingsWindow()->findChild<SettingsView*>();
    ASSERT_TRUE(settings);
    // The settings window opens at a fixed 520 by 380.
    EXPECT_EQ(velmora.settingsWindow()->size(), QSize(520, 380));
    // The version the build was made with, in About as in every update comparison.
    EXPECT_EQ(velmora.context().updateChecker.currentVersion(), QStringLiteral(VELMORA_PROJECT_VERSION));
    auto* version = settings->findChild<QLabel*>(QStringLiteral("versionLabel"));
    ASSERT_TRUE(version);
    // The label uses the same build macro as currentVersion, so About and the update comparison
    // cannot disagree.
    EXPECT_EQ(version->text(), QStringLiteral("Version " VELMORA_PROJECT_VERSION));
}

TEST(AppDelegate, CountsOnlyOpenMainWindows)
{
    QMainWindow shown;
    shown.show();
    QMainWindow hidden;
    QMainWindow toolMainWindow(nullptr, Qt::Tool);
    toolMainWindow.show();
    QWidget plainWindow;
    plainWindow.show();
    QDialog dialog;
    dialog.show();

    // Of these cases, only the shown QMainWindow with no Tool flag counts as an open main window.
    EXPECT_TRUE(AppDelegate::isOpenMainWindow(shown));
    EXPECT_FALSE(AppDelegate::isOpenMainWindow(hidden));
    EXPECT_FALSE(AppDelegate::isOpenMainWindow(toolMainWindow));
    EXPECT_FALSE(AppDelegate::isOpenMainWindow(plainWindow));
    EXPECT_FALSE(AppDelegate::isOpenMainWindow(dialog));
    // One open main window in the list is enough; an empty list has none.
    EXPECT_TRUE(AppDelegate::hasOpenMainWindow({ &plainWindow, &shown }));
    EXPECT_FALSE(AppDelegate::hasOpenMainWindow({ &plainWindow, &hidden, &toolMainWindow, &dialog }));
    EXPECT_FALSE(AppDelegate::hasOpenMainWindow({}));
}

TEST(AppDelegate, ShrinksOnlyAFirstWindowTallerThan900)
{
    struct Case {
        int height;
        int expected;
    };
    // 1000 and 901 are over 900 and shrink to 750. 900 and 800 are kept.
    for (const Case& row : { Case { 1000, 750 }, Case { 901, 750 }, Case { 900, 900 }, Case { 800, 800 } }) {
        SCOPED_TRACE(row.height);
        QMainWindow window;
        // Moving the window away from the centre first means a shrunken window's centring shows up
        // as a move.
        window.move(40, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The rule is about the frame's height, title bar included.
        window.resize(1100, row.height - (window.frameGeometry().height() - window.height()));
        ASSERT_EQ(window.frameGeometry().height(), row.height);
        const QRect before = window.frameGeometry();

        AppDelegate::clampHeight(window);

        EXPECT_EQ(window.frameGeometry().height(), row.expected);
        EXPECT_EQ(window.width(), 1100);
        // A kept height leaves the whole frame in place. A shrunken one is centred on the screen's
        // available area, to within one pixel of rounding.
        if (row.expected == row.height) {
            EXPECT_EQ(window.frameGeometry(), before);
        } else {
            const QRect available = window.screen()->availableGeometry();
            EXPECT_LE(std::abs(window.frameGeometry().center().x() - available.center().x()), 1);
            EXPECT_LE(std::abs(window.frameGeometry().center().y() - available.center().y()), 1);
        }
    }
}

} // namespace

namespace {

// One sync manager, loaded from the application's store, serves every window; the deletion questions of
// its runs are asked over a main window, one at a time, and those left when the application goes are
// answered "no".
using VelmoraAppSyncTest = VelmoraAppTest;

TEST_F(VelmoraAppSyncTest, OneSyncManagerForEveryWindowAndItsQuestionsAskedOverAWindow)
{
    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.deviceUDID = iPhoneUdid;
    pair.deviceName = "Anna's iPhone";
    pair.appBundleID = "com.example.notes";
    pair.appName = "Notes";
    pair.remoteFolderPath = "/Documents";
    pair.localFolderPath = "/home/anna/Notes";
    // Stored before makeApp, so the equality check below shows the sync manager loaded its pairs
    // from the app's store at construction.
    store.open()->setValue(SyncManager::userDefaultsKey, *SyncPair::encodeList({ pair }));

    VelmoraApp& application = makeApp();
    EXPECT_EQ(application.context().syncManager.syncPairs(), QList<SyncPair> { pair });
    // openMainWindow is used without launch, so both windows come the same way.
    MainWindow* first = application.openMainWindow();
    MainWindow* second = application.openMainWindow();
    EXPECT_EQ(&first->context().syncManager, &second->context().syncManager);

    DeletionConfirmation asked;
    DeletionConfirmation waiting;
    // The futures are taken before enqueue moves the confirmations into the queue.
    std::future<bool> askedAnswer = asked.result();
    std::future<bool> waitingAnswer = waiting.result();
    const QList<DeletionCandidate> candidates { { QUuid::createUuid(), "a.txt",
        DeletionCandidate::DeletionLocation::remoteiPhone } };
    // Two questions are queued. Only one is shown at a time, so the first is answered before the
    // second is asked.
    application.context().deletionConfirmations.enqueue(candidates, std::move(asked));
    application.context().deletionConfirmations.enqueue(candidates, std::move(waiting));
    SyncDeletionAlert* alert = nullptr;
    // The question may be asked over either window, so both are searched.
    ASSERT_TRUE(waitUntil([&] {
        alert = first->findChild<SyncDeletionAlert*>();
        if (!alert)
            alert = second->findChild<SyncDeletionAlert*>();
        return alert != nullptr;
    }));
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(askedAnswer.wait_for(EventWait::backstop), std::future_status::ready);
    EXPECT_TRUE(askedAnswer.get());

    // The second question is still waiting when the app is destroyed, and its future receives
    // false. wait_for with the backstop keeps the test from hanging if it never does.
    app.reset();
    ASSERT_EQ(waitingAnswer.wait_for(EventWait::backstop), std::future_status::ready);
    EXPECT_FALSE(waitingAnswer.get());
}

} // namespace
