// Folder sync on its own: the sync menu's popup empty, with pairs in each state and opened again after an
// answered deletion question, its button's badges, the progress banner determinate, waiting and awaiting
// a deletion answer, the settings sheet of an iPhone app pair and of an Android pair, and the deletion
// alert for three and for five files.

#include "PictureRegistry.h"

#include "PictureStudio.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/SimulatedAFCServer.h"
#include "Fixtures/SimulatedHouseArrestService.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/DeletionConfirmationQueue.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/Sync/SyncMenuModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Components/FilePanels.h"
#include "Views/Sync/SyncDeletionAlert.h"
#include "Views/Sync/SyncMenuPopover.h"
#include "Views/Sync/SyncMenuView.h"
#include "Views/Sync/SyncProgressBannerView.h"
#include "Views/Sync/SyncSettingsSheet.h"

#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Every file chooser answers as if cancelled, with no files and no folder, so nothing in a picture
// opens a dialog or picks a path.
class NoSyncPanels final : public FilePanels {
public:
    QStringList chooseFilesToUpload(QWidget*) override { return {}; }
    std::optional<QString> chooseFolderToUpload(QWidget*) override { return std::nullopt; }
    std::optional<QString> chooseDownloadFolder(QWidget*) override { return std::nullopt; }
};

// A sync manager on a store of its own, with the objects the menu works with.
struct SyncScene {
    // Every scene starts with an iOS device, one of its apps and its Documents folder active;
    // pictures that need something else change these in their set-up.
    SyncScene()
    {
        DeviceInfo device;
        device.udid = QStringLiteral("00008030-001A2B3C4D5E6F70");
        device.deviceName = QStringLiteral("Test iPhone");
        manager.setActiveDevice(device);
        manager.setActiveApp(AppInfo { QStringLiteral("com.example.journal"), QStringLiteral("Journal"), true, true });
        manager.setActiveRemotePath(QStringLiteral("/Documents"));
    }

    // Declared in construction order: settings is opened from store, the manager is built on
    // settings, and the model on the manager and questions.
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    SyncManager manager { *settings };
    DeletionConfirmationQueue questions;
    NoSyncPanels panels;
    // The model's device list is always empty.
    SyncMenuModel model { manager, [] { return QList<DeviceInfo>(); }, questions };
};

// Keeps the scene until the widget over it has gone.
struct SceneOwner {
    // scenes is declared before widget, so the widget is destroyed first and the scenes it shows
    // after it.
    std::vector<std::unique_ptr<SyncScene>> scenes;
    std::unique_ptr<QWidget> widget;
};

// Hands the widget and the scenes to one owner. Because the owner is set, take() never deletes the
// widget itself; it releases the owner, which does.
PictureScene owned(QWidget* widget, std::vector<std::unique_ptr<SyncScene>> scenes, std::function<bool()> ready = {})
{
    auto owner = std::make_shared<SceneOwner>();
    owner->scenes = std::move(scenes);
    owner->widget.reset(widget);
    return { widget, owner, std::move(ready) };
}

SyncPair journalPair(const QString& remote, const QString& local)
{
    SyncPair pair;
    // A fresh id for each pair, so two pairs built alike still have different ids.
    pair.id = QUuid::createUuid();
    pair.deviceUDID = QStringLiteral("00008030-001A2B3C4D5E6F70");
    pair.deviceName = QStringLiteral("Test iPhone");
    pair.appBundleID = QStringLiteral("com.example.journal");
    pair.appName = QStringLiteral("Journal");
    pair.remoteFolderPath = remote;
    pair.localFolderPath = local;
    return pair;
}

SyncPair androidPair()
{
    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.deviceUDID = QStringLiteral("R58M12ABCDE");
    pair.deviceName = QStringLiteral("Galaxy S21");
    // The pair uses SyncPair::deviceStorageBundleID in place of an app's bundle id, and the
    // phone's name as its app name.
    pair.appBundleID = SyncPair::deviceStorageBundleID;
    pair.appName = QStringLiteral("Galaxy S21");
    pair.remoteFolderPath = QStringLiteral("/sdcard/DCIM/Camera");
    pair.localFolderPath = QStringLiteral("/home/anna/Pictures/Phone camera");
    pair.syncMode = SyncMode::toMac;
    pair.moveFilesEnabled = true;
    return pair;
}

// Four pairs, by index: 0 completed, 1 copying to the iOS device with progress figures, 2
// scanning, 3 failed. Other pictures pick pairs by these indexes, so the order must stay as it is.
QList<SyncPair> pairsInEveryState()
{
    SyncPair done = journalPair(QStringLiteral("/Documents"), QStringLiteral("/home/anna/Journal"));
    done.status = SyncStatus::completed();
    // A fixed local clock time turned into UTC, so the stored moment is that clock time on
    // whichever machine runs this.
    done.lastSyncedAt = QDateTime(QDate(2024, 5, 1), QTime(14, 32), Qt::LocalTime).toUTC();
    SyncPair copying = journalPair(QStringLiteral("/Documents/Trips"), QStringLiteral("/home/anna/Trips"));
    copying.syncMode = SyncMode::toiPhone;
    copying.status = SyncStatus::syncing(QStringLiteral("Uploading"));
    // The current file is given as a long relative path.
    copying.progress = { 12, 4, 48'200'000, 17'400'000, 2'100'000,
        QStringLiteral("2024 Summer holiday in the mountains/IMG_20240714_183512_panorama.jpg"),
        QStringLiteral("Uploading") };
    SyncPair scanning = journalPair(QStringLiteral("/Documents/Inbox"), QStringLiteral("/home/anna/Inbox"));
    scanning.status = SyncStatus::syncing(QStringLiteral("Scanning files\u2026"));
    SyncPair failed = journalPair(QStringLiteral("/Documents/Scans"), QStringLiteral("/home/anna/Scans"));
    failed.status = SyncStatus::error(QStringLiteral("Device disconnected"));
    return { done, copying, scanning, failed };
}

// setUp fills the scene before the popup is built on its model. The popup has no parent, so it is
// a top-level window of its own.
PictureScene popover(std::function<void(SyncScene&)> setUp)
{
    auto scene = std::make_unique<SyncScene>();
    if (setUp)
        setUp(*scene);
    auto* shown = new SyncMenuPopover(scene->model, nullptr);
    std::vector<std::unique_ptr<SyncScene>> scenes;
    scenes.push_back(std::move(scene));
    // Refreshes once after the popup is exposed, and is ready from then on.
    return owned(shown, std::move(scenes), [shown] {
        shown->refresh();
        return true;
    });
}

// A toolbar holding the menu's button in three states: no pairs, pairs, a pair running.
PictureScene buttons()
{
    std::vector<std::unique_ptr<SyncScene>> scenes;
    auto* bar = new QToolBar;
    for (int state = 0; state < 3; ++state) {
        scenes.push_back(std::make_unique<SyncScene>());
        SyncScene& scene = *scenes.back();
        QList<SyncPair> pairs = pairsInEveryState();
        if (state == 0)
            pairs.clear();
        if (state == 1)
            pairs = { pairs[0], pairs[3] };
        scene.manager.setSyncPairs(pairs);
        // The toolbar becomes the button's parent, so deleting the toolbar deletes all three
        // buttons.
        bar->addWidget(new SyncMenuView({ scene.manager, {}, scene.questions, scene.panels }));
        bar->addSeparator();
    }
    return owned(bar, std::move(scenes));
}

// The banner as the browser shows it, above a stand-in for the listing.
PictureScene banner(SyncPair pair)
{
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SyncProgressBannerView(pair));
    layout->addStretch(1);
    return { frame, nullptr, nullptr };
}

// When a mode is given, it replaces the pair's own before the pair is stored. So the Android sheet
// shows toiPhone, while the dark sheet keeps the pair's toMac.
PictureScene sheet(SyncPair pair, std::optional<SyncMode> mode = std::nullopt)
{
    auto scene = std::make_unique<SyncScene>();
    if (mode)
        pair.syncMode = *mode;
    scene->manager.setSyncPairs({ pair });
    auto* shown = new SyncSettingsSheet(scene->manager, pair, scene->panels);
    std::vector<std::unique_ptr<SyncScene>> scenes;
    scenes.push_back(std::move(scene));
    return owned(shown, std::move(scenes));
}

// count may be at most five, the number of names. Even indexes are on the iOS device and odd ones
// on the computer; for 3 that gives remote, local, remote.
PictureScene alert(int count)
{
    QList<DeletionCandidate> candidates;
    const QStringList names { "Trips/Rome/IMG_0041.jpg", "Notes.txt", "Trips/Rome/IMG_0042.jpg",
        "Scans/Receipt 2024-03.pdf", "Inbox/draft.md" };
    for (int index = 0; index < count; ++index) {
        candidates.append({ QUuid::createUuid(), names[index],
            index % 2 ? DeletionCandidate::DeletionLocation::localMac
                      : DeletionCandidate::DeletionLocation::remoteiPhone });
    }
    // No owner, so take() deletes the alert.
    return { new SyncDeletionAlert(candidates), nullptr, nullptr };
}

// A browser of the iPhone's app folder while one of its pairs copies: the banner over the listing and
// the menu's button turning in the toolbar.
struct SyncingBrowserScene {
    // Members are built in declaration order, so houseArrest is registered on the studio's
    // simulated usbmuxd and container exists before the body runs.
    explicit SyncingBrowserScene(PictureStudio& studio)
        : houseArrest(studio.devices().ios())
    {
        // The same udid as SyncScene's active device, so the browser opened on that device finds
        // this attached device.
        studio.attachIOSDevice(SimulatedDeviceProfile::withUdid(QStringLiteral("00008030-001A2B3C4D5E6F70")));
        // Three files of 240,000 bytes each in the app's container, in the folder the browser
        // opens.
        for (const char* name : { "/Documents/Trips/Rome.jpg", "/Documents/Trips/Florence.jpg",
                 "/Documents/Trips/Itinerary.pdf" })
            container->writeFile(name, QByteArray(240'000, 'x'));
        houseArrest.addApp(QStringLiteral("com.example.journal"), container);
        SyncPair copying = runningPair();
        // The completed pair and the copying one, so the banner and the menu's button have a
        // running pair to show.
        scene.manager.setSyncPairs({ pairsInEveryState()[0], copying });
        FileBrowserController::Inputs inputs;
        // The device and the app are the manager's active ones, set by SyncScene.
        inputs.device = *scene.manager.activeDevice();
        inputs.app = scene.manager.activeApp();
        inputs.initialPath = QStringLiteral("/Documents/Trips");
        FileBrowserController::Environment environment;
        environment.syncManager = &scene.manager;
        FileBrowserViewModel::Dependencies browsing;
        // Lines that the view model prints are dropped.
        browsing.printLine = [](const QString&) {};
        view = std::make_unique<FileBrowserView>(inputs, environment, transfers, scene.panels, browsing);
        view->setSyncMenu(new SyncMenuView({ scene.manager, {}, scene.questions, scene.panels }));
    }
    // The view goes before the members it uses, and background work is waited for so that none of
    // it is still running when the other members are destroyed.
    ~SyncingBrowserScene()
    {
        view.reset();
        waitForBackgroundWork();
    }
    static SyncPair runningPair() { return pairsInEveryState()[1]; }

    SimulatedHouseArrestService houseArrest;
    std::shared_ptr<SimulatedAFCServer> container = std::make_shared<SimulatedAFCServer>();
    SyncScene scene;
    TransferViewModel transfers;
    std::unique_ptr<FileBrowserView> view;
};

PictureScene syncingBrowser(PictureStudio& studio)
{
    auto scene = std::make_shared<SyncingBrowserScene>(studio);
    FileBrowserView* view = scene->view.get();
    // Ready once the listing has finished loading and holds at least one item.
    return { view, scene, [view] { return !view->viewModel().isLoading() && !view->viewModel().items().isEmpty(); } };
}

// The copying pair, the same one runningPair returns.
SyncPair runningCopy()
{
    return pairsInEveryState()[1];
}

// A run that waits for the answer to its deletion question, its pair still holding the figures of the
// run before it.
SyncPair awaitingDeletionAnswer()
{
    SyncPair pair = journalPair(QStringLiteral("/Documents"), QStringLiteral("/home/anna/Journal"));
    pair.status = SyncStatus::awaitingDeletionConfirmation();
    pair.progress
        = { 8, 8, 8'000'000, 8'000'000, 0, QStringLiteral("Notes.txt"), QStringLiteral("Completed") };
    return pair;
}

// The popup opened again after a run whose deletion question was answered: the question closed the
// popup while the pair's row showed the run, which ended while the popup was closed.
PictureScene popoverAfterAnsweredQuestion()
{
    auto scene = std::make_unique<SyncScene>();
    SyncPair pair = journalPair(QStringLiteral("/Documents"), QStringLiteral("/home/anna/Journal"));
    pair.status = SyncStatus::completed();
    pair.lastSyncedAt = QDateTime(QDate(2024, 5, 1), QTime(14, 32), Qt::LocalTime).toUTC();
    const SyncPair other
        = journalPair(QStringLiteral("/Documents/Trips"), QStringLiteral("/home/anna/Trips"));
    scene->manager.setSyncPairs({ pair, other });
    SyncManager* manager = &scene->manager;
    auto* shown = new SyncMenuPopover(scene->model, nullptr);
    std::vector<std::unique_ptr<SyncScene>> scenes;
    scenes.push_back(std::move(scene));
    // Shared by every copy of the readiness check, so the step count carries over from one poll to
    // the next.
    auto step = std::make_shared<int>(0);
    // Each poll starts again from the completed pair. Poll 0 shows it syncing. Poll 1 hides the
    // popup, stores the pair completed with a later sync time, refreshes the popup while it is
    // hidden and shows it again. Poll 2 and every later poll return true.
    return owned(shown, std::move(scenes), [shown, manager, pair, other, step] {
        SyncPair now = pair;
        switch ((*step)++) {
        case 0: // Sync Now
            now.status = SyncStatus::syncing(QStringLiteral("Scanning files\u2026"));
            manager->setSyncPairs({ now, other });
            shown->refresh();
            return false;
        case 1: // the question closes the popup; answered, the run ends while it is closed
            shown->hide();
            // A later clock time than the stored one, given as the time the answered run ended.
            now.lastSyncedAt = QDateTime(QDate(2024, 5, 1), QTime(14, 47), Qt::LocalTime).toUTC();
            manager->setSyncPairs({ now, other });
            shown->refresh();
            shown->show();
            return false;
        default:
            return true;
        }
    });
}

// Larger-font pictures pass a font scale of 1.5; bundled-icon pictures call useBundledIconsOnly,
// which studio.reset() undoes after each picture.
const PictureGroup group(QStringLiteral("sync"),
    {
        { QStringLiteral("sync-menu-empty"), { 380, 200 }, [](PictureStudio&) { return popover({}); } },
        { QStringLiteral("sync-menu-pairs"), { 380, 470 },
            [](PictureStudio&) {
                return popover([](SyncScene& scene) { scene.manager.setSyncPairs(pairsInEveryState()); });
            } },
        { QStringLiteral("sync-menu-pairs-larger-font"), { 380, 470 },
            [](PictureStudio&) {
                return popover([](SyncScene& scene) { scene.manager.setSyncPairs(pairsInEveryState()); });
            },
            Picture::Theme::light, 1.5 },
        { QStringLiteral("sync-menu-empty-bundled-icons"), { 380, 200 },
            [](PictureStudio& studio) {
                // Switched before the popup is made, so the popup is built with the application's
                // own symbols only.
                studio.useBundledIconsOnly();
                return popover({});
            } },
        { QStringLiteral("sync-menu-pairs-bundled-icons"), { 380, 470 },
            [](PictureStudio& studio) {
                studio.useBundledIconsOnly();
                return popover([](SyncScene& scene) { scene.manager.setSyncPairs(pairsInEveryState()); });
            } },
        { QStringLiteral("sync-menu-pairs-dark"), { 380, 470 },
            [](PictureStudio&) {
                return popover([](SyncScene& scene) { scene.manager.setSyncPairs(pairsInEveryState()); });
            },
            Picture::Theme::dark },
        { QStringLiteral("sync-menu-after-answered-deletion-question"), { 380, 240 },
            [](PictureStudio&) { return popoverAfterAnsweredQuestion(); } },
        { QStringLiteral("sync-menu-all-devices"), { 380, 300 },
            [](PictureStudio&) {
                return popover([](SyncScene& scene) {
                    // No active device and no active app, with pairs from two different phones.
                    scene.manager.setActiveDevice(std::nullopt);
                    scene.manager.setActiveApp(std::nullopt);
                    scene.manager.setSyncPairs({ pairsInEveryState()[0], androidPair() });
                });
            } },
        { QStringLiteral("sync-browser-banner"), { 900, 400 },
            [](PictureStudio& studio) { return syncingBrowser(studio); } },
        { QStringLiteral("sync-menu-buttons"), { 160, 40 }, [](PictureStudio&) { return buttons(); } },
        { QStringLiteral("sync-banner-progress"), { 900, 60 },
            [](PictureStudio&) { return banner(runningCopy()); } },
        { QStringLiteral("sync-banner-progress-dark"), { 900, 60 },
            [](PictureStudio&) { return banner(runningCopy()); }, Picture::Theme::dark },
        { QStringLiteral("sync-banner-waiting"), { 900, 60 },
            [](PictureStudio&) { return banner(pairsInEveryState()[2]); } },
        { QStringLiteral("sync-banner-awaiting-deletion-answer"), { 900, 60 },
            [](PictureStudio&) { return banner(awaitingDeletionAnswer()); } },
        { QStringLiteral("sync-settings-sheet"), { 480, 440 },
            [](PictureStudio&) {
                return sheet(journalPair(QStringLiteral("/Documents/Trips"), QStringLiteral("/home/anna/Trips")));
            } },
        { QStringLiteral("sync-settings-sheet-android"), { 480, 440 },
            [](PictureStudio&) { return sheet(androidPair(), SyncMode::toiPhone); } },
        { QStringLiteral("sync-settings-sheet-dark"), { 480, 440 },
            [](PictureStudio&) { return sheet(androidPair()); }, Picture::Theme::dark },
        // A desktop font half again as large as the usual one: the sheet grows to its content.
        { QStringLiteral("sync-settings-sheet-larger-font"), { 480, 440 },
            [](PictureStudio&) {
                return sheet(
                    journalPair(QStringLiteral("/Documents/Trips"), QStringLiteral("/home/anna/Trips")));
            },
            Picture::Theme::light, 1.5 },
        { QStringLiteral("sync-deletion-alert-3"), { 460, 240 }, [](PictureStudio&) { return alert(3); } },
        { QStringLiteral("sync-deletion-alert-5"), { 460, 260 }, [](PictureStudio&) { return alert(5); } },
    });

} // namespace
