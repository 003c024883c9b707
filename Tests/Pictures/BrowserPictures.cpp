// The app list and the browser pane on their own, over the simulated iPhone's app container and a
// simulated Android phone: a listing, a running transfer, and each content state.

#include "PictureRegistry.h"
#include "PictureStudio.h"

#include "Bridge/VelmoraError.h"
#include "Fixtures/BackgroundWork.h"
#include "Fixtures/SimulatedAFCServer.h"
#include "Fixtures/SimulatedHouseArrestService.h"
#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/ViewMode.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/AppList/AppListView.h"
#include "Views/Browser/EntryDropHandler.h"
#include "Views/Browser/FileBrowserView.h"
#include "Views/Browser/FileGridView.h"
#include "Views/Browser/FileListModel.h"
#include "Views/Browser/FileTableView.h"
#include "Views/Components/FilePanels.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <future>

namespace {

// iPhone() and attachIOSDevice both use this identifier, so the pane's device is the attached one.
const QString iPhoneUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");
// The bundle the container is served under; journal and someApps use it too.
const QString journalBundle = QStringLiteral("com.example.journal");

// The pictures choose nothing in file panels.
class NoFilePanels final : public FilePanels {
public:
    // Each chooser returns nothing, so no picture can start an upload or download through a panel.
    QStringList chooseFilesToUpload(QWidget*) override { return {}; }
    std::optional<QString> chooseFolderToUpload(QWidget*) override { return std::nullopt; }
    std::optional<QString> chooseDownloadFolder(QWidget*) override { return std::nullopt; }
};

// Only the length matters for the listed sizes: bytes(2'400'000) writes 2,400,000 'x' bytes.
QByteArray bytes(qsizetype size)
{
    return QByteArray(size, 'x');
}

// Only the identifier and name are set; every other field keeps its default.
DeviceInfo iPhone()
{
    DeviceInfo device;
    device.udid = iPhoneUdid;
    device.deviceName = QStringLiteral("Test iPhone");
    return device;
}

// Journal and Pages have their fourth field set to true, the other four false; the typeahead
// letters in appListGroup pick among these names.
QList<AppInfo> someApps()
{
    return { { "com.example.atlas", "Atlas", true, false }, { journalBundle, "Journal", true, true },
        { "com.example.keynote", "Keynote", true, false },
        { "org.videolan.player", "Media Player", true, false }, { "com.example.pages", "Pages", true, true },
        { "com.example.scanner", "Scanner Pro", true, false } };
}

// An app list whose apps come from loader, kept alive by its owner.
PictureScene appList(
    std::function<QList<AppInfo>(const QString&)> loader, std::function<void(AppListView&)> afterLoad = {})
{
    // The loader becomes the view model's loadApps; the view is its own owner, so the owner slot
    // is empty.
    AppListViewModel::Dependencies dependencies;
    dependencies.loadApps = std::move(loader);
    auto* view = new AppListView(iPhone(), dependencies);
    // The test is not mutable, so the once-only flag lives behind a shared_ptr that every copy of
    // the test shares.
    return { view, nullptr, [view, afterLoad, done = std::make_shared<bool>(false)] {
                // While the view's state is still "loading" the picture waits and afterLoad is not
                // run.
                if (view->currentStateName() == QLatin1String("loading"))
                    return false;
                // afterLoad runs on the first poll after loading and the same poll reports ready.
                if (afterLoad && !*done) {
                    *done = true;
                    afterLoad(*view);
                }
                return true;
            } };
}

// A browser pane over the simulated iPhone: one app container served over house_arrest.
struct IOSBrowserScene {
    // houseArrest is built from studio.devices().ios() in the initializer list, before the body
    // attaches the device and adds the app.
    explicit IOSBrowserScene(PictureStudio& studio)
        : houseArrest(studio.devices().ios())
    {
        studio.attachIOSDevice(SimulatedDeviceProfile::withUdid(iPhoneUdid));
        container->writeFile("/Documents/Holiday 2024.jpg", bytes(2'400'000));
        container->writeFile("/Documents/IMG_0042.HEIC", bytes(1'800'000));
        container->writeFile("/Documents/Interview.m4a", bytes(12'500'000));
        container->writeFile("/Documents/Notes.txt", bytes(1'200));
        container->writeFile("/Documents/Quarterly report.pdf", bytes(845'000));
        // 180'000'000 / 100 gives 1,800,000 bytes.
        container->writeFile("/Documents/Recording.mov", bytes(180'000'000 / 100));
        container->writeFile("/Documents/Archive.zip", bytes(5'600'000));
        container->writeFile("/Documents/script.py", bytes(3'400));
        // /Documents/Trips gets no makeFolder call, only this file inside it; the selection and
        // drop pictures aim at that path.
        container->writeFile("/Documents/Trips/Rome.jpg", bytes(10));
        container->makeFolder("/Documents/Inbox");
        // Empty is the folder of the empty-folder pictures and the one iosNewFolderInAFolderGone
        // removes from disk.
        container->makeFolder("/Documents/Empty");
        houseArrest.addApp(journalBundle, container);
    }
    // A read held by iosTransfer is released first, then the view goes and background work is
    // waited for, all before the members below are destroyed.
    ~IOSBrowserScene()
    {
        container->releaseRead();
        view.reset();
        waitForBackgroundWork();
    }

    // Replaces any earlier view; app and path may be nullopt, as in the loading picture, and
    // printLine is silenced.
    FileBrowserView& open(std::optional<AppInfo> app, std::optional<QString> initialPath)
    {
        FileBrowserController::Inputs inputs;
        inputs.device = iPhone();
        inputs.app = std::move(app);
        inputs.initialPath = std::move(initialPath);
        FileBrowserViewModel::Dependencies browsing;
        browsing.printLine = [](const QString&) {};
        view = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment {}, transfers, panels, browsing);
        return *view;
    }

    // houseArrest is declared before container but does not use it when built; addApp in the body
    // links the two.
    SimulatedHouseArrestService houseArrest;
    std::shared_ptr<SimulatedAFCServer> container = std::make_shared<SimulatedAFCServer>();
    TransferViewModel transfers;
    NoFilePanels panels;
    QTemporaryDir local;
    std::unique_ptr<FileBrowserView> view;
};

// The same fields as the Journal entry of someApps.
const AppInfo journal { journalBundle, "Journal", true, true };

// Both checks must pass: the view model has stopped loading and the view no longer shows its
// loading content.
bool isListed(FileBrowserView& view)
{
    return !view.viewModel().isLoading() && view.currentContentName() != QLatin1String("loadingState");
}

// ready is polled again until it returns true, after each listing check, so the steps inside it
// guard their one-time actions.
PictureScene iosBrowser(PictureStudio& studio, std::optional<AppInfo> app, std::optional<QString> path,
    std::function<bool(IOSBrowserScene&)> ready = {})
{
    auto scene = std::make_shared<IOSBrowserScene>(studio);
    FileBrowserView& view = scene->open(std::move(app), std::move(path));
    return { &view, scene, [scene, ready] { return isListed(*scene->view) && (!ready || ready(*scene)); } };
}

// A listing with two rows selected.
PictureScene iosListing(PictureStudio& studio)
{
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [](IOSBrowserScene& scene) {
        FileBrowserViewModel& model = scene.view->viewModel();
        // The selection is set only while empty, so later polls do not set it again.
        if (model.selectedItems().isEmpty())
            model.setSelectedItems({ "/Documents/Interview.m4a", "/Documents/Notes.txt" });
        return true;
    });
}

// The same folder in grid mode, the same two entries selected.
PictureScene iosGrid(PictureStudio& studio)
{
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [](IOSBrowserScene& scene) {
        FileBrowserViewModel& model = scene.view->viewModel();
        // The view mode is set on every poll; the selection only while empty.
        model.setViewMode(ViewMode::grid);
        if (model.selectedItems().isEmpty())
            model.setSelectedItems({ "/Documents/Interview.m4a", "/Documents/Notes.txt" });
        return true;
    });
}

// The folder Trips alone selected, in list or grid mode: its symbol shows on the selection.
PictureScene iosFolderSelected(PictureStudio& studio, ViewMode mode)
{
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [mode](IOSBrowserScene& scene) {
        FileBrowserViewModel& model = scene.view->viewModel();
        model.setViewMode(mode);
        if (model.selectedItems().isEmpty())
            model.setSelectedItems({ "/Documents/Trips" });
        return true;
    });
}

// The same in grid mode: the tile of Trips is outlined.
PictureScene iosGridDropOnFolder(PictureStudio& studio)
{
    // Shared so the mime data outlives each event and every copy of the test.
    auto files = std::make_shared<QMimeData>();
    files->setUrls({ QUrl::fromLocalFile(QStringLiteral("/home/ana/Pictures/Colosseum.jpg")) });
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [files](IOSBrowserScene& scene) {
        scene.view->viewModel().setViewMode(ViewMode::grid);
        FileGridView* grid = scene.view->gridView();
        const QRect tile = grid->tileRectOf(QStringLiteral("/Documents/Trips"));
        // An empty rectangle means the tile is not laid out yet, so the test polls again.
        if (tile.isEmpty())
            return false;
        // Enter then move go to the tile's centre only while no folder is targeted; the picture is
        // ready once the drop handler names one.
        if (!grid->dropHandler()->targetedFolderId()) {
            QDragEnterEvent enter(tile.center(), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid->viewport(), &enter);
            QDragMoveEvent move(tile.center(), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid->viewport(), &move);
        }
        return grid->dropHandler()->targetedFolderId().has_value();
    });
}

// Files from the file manager hovering over the folder Trips, which is outlined as their target.
PictureScene iosDropOnFolder(PictureStudio& studio)
{
    auto files = std::make_shared<QMimeData>();
    files->setUrls({ QUrl::fromLocalFile(QStringLiteral("/home/ana/Pictures/Colosseum.jpg")) });
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [files](IOSBrowserScene& scene) {
        FileTableView* table = scene.view->tableView();
        // A negative row means the folder is not listed yet.
        const int row = scene.view->listModel().rowOf(QStringLiteral("/Documents/Trips"));
        if (row < 0)
            return false;
        if (!table->dropHandler().targetedFolderId()) {
            // The drop point is the centre of the row's first column.
            const QPoint pos = table->visualRect(scene.view->listModel().index(row, 0)).center();
            QDragEnterEvent enter(pos, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(table->viewport(), &enter);
            QDragMoveEvent move(pos, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(table->viewport(), &move);
        }
        return table->dropHandler().targetedFolderId().has_value();
    });
}

// Notes.txt chosen with a click, then a click on the trail beyond its last crumb: the list keeps the
// keyboard, its selection drawn as the focused list's, and the trail shows no focus.
PictureScene iosListingAfterTrailClick(PictureStudio& studio)
{
    auto clicked = std::make_shared<bool>(false);
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [clicked](IOSBrowserScene& scene) {
        FileBrowserView& view = *scene.view;
        FileTableView* table = view.tableView();
        auto* trail = view.findChild<QScrollArea*>(QStringLiteral("breadcrumbCrumbArea"));
        const int row = view.listModel().rowOf(QStringLiteral("/Documents/Notes.txt"));
        // Waits for the row, a visible table and a crumb area that holds a widget.
        if (row < 0 || !table->isVisible() || !trail || !trail->widget())
            return false;
        if (!*clicked) {
            *clicked = true;
            // The view is made the active window before the clicks, since Qt gives keyboard focus
            // only within the active window.
            view.activateWindow();
            QApplication::setActiveWindow(&view);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                table->visualRect(view.listModel().index(row, 0)).center());
            QWidget* crumbs = trail->widget();
            // The second click lands 3 pixels inside the right edge of the crumb widget, at half
            // its height: a widget 400 by 30 is clicked at (397, 15).
            QTest::mouseClick(
                crumbs, Qt::LeftButton, Qt::NoModifier, QPoint(crumbs->width() - 3, crumbs->height() / 2));
        }
        return true;
    });
}

// A delete of two entries of which one could not be deleted: the listing stays, the failure above it.
PictureScene iosOperationFailed(PictureStudio& studio)
{
    auto started = std::make_shared<bool>(false);
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [started](IOSBrowserScene& scene) {
        FileBrowserViewModel& model = scene.view->viewModel();
        if (!*started) {
            *started = true;
            // Only the PDF's path gets the permission fault; script.py has none.
            scene.container->changeFaults([](SimulatedAFCFaults& faults) {
                faults.pathStatuses[QStringLiteral("/Documents/Quarterly report.pdf")]
                    = SimulatedAFCFaults::permissionDenied;
            });
            model.deleteItems({ "/Documents/Quarterly report.pdf", "/Documents/script.py" });
            // The first poll starts the delete and reports not ready; later polls wait for a
            // failure and the end of loading.
            return false;
        }
        return !model.operationFailures().isEmpty() && !model.isLoading();
    });
}

// A new folder asked for in a folder deleted from the device meanwhile: the failure above the missing
// folder's state.
PictureScene iosNewFolderInAFolderGone(PictureStudio& studio)
{
    auto started = std::make_shared<bool>(false);
    return iosBrowser(studio, journal, QStringLiteral("/Documents/Empty"), [started](IOSBrowserScene& scene) {
        FileBrowserViewModel& model = scene.view->viewModel();
        if (!*started) {
            *started = true;
            // The folder goes from the container's backing directory after the pane has listed it,
            // then a folder is created inside it.
            QDir(scene.container->localPath(QStringLiteral("/Documents/Empty"))).removeRecursively();
            model.createFolder(QStringLiteral("Scans"));
            return false;
        }
        return !model.operationFailures().isEmpty() && !model.isLoading();
    });
}

// Two uploads dropped on the folder have ended and the folder is listed again, the listing held on the
// device: the entries stay on screen with the selection, beside the finished rows.
PictureScene iosListedAgainAfterUploads(PictureStudio& studio)
{
    auto started = std::make_shared<bool>(false);
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [started](IOSBrowserScene& scene) {
        FileBrowserView& view = *scene.view;
        if (!*started) {
            *started = true;
            view.viewModel().setSelectedItems({ "/Documents/Notes.txt" });
            QStringList files;
            // Two files of 300,000 bytes in the scene's temporary directory; a name is added to
            // the list even if its file could not be opened.
            for (const QString name : { QStringLiteral("Beach.jpg"), QStringLiteral("Sunset.jpg") }) {
                QFile file(QDir(scene.local.path()).filePath(name));
                if (file.open(QIODevice::WriteOnly))
                    file.write(bytes(300'000));
                files.append(file.fileName());
            }
            // The next ReadDirectory of /Documents is held, so the listing after the uploads stays
            // pending; ready needs that hold and no waiting or running transfer.
            scene.container->holdNext(QStringLiteral("ReadDirectory"), QStringLiteral("/Documents"));
            view.controller().upload(files);
            return false;
        }
        return scene.container->isHolding() && !scene.transfers.hasWaitingOrRunningJobs();
    });
}

// Delete answered for two entries that were removed on the device while their folder was listed
// again: the pane names both.
PictureScene iosDeleteAnswerOnGoneEntries(PictureStudio& studio)
{
    auto started = std::make_shared<bool>(false);
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [started](IOSBrowserScene& scene) {
        FileBrowserViewModel& model = scene.view->viewModel();
        if (!*started) {
            *started = true;
            // The entries are taken while listed, then their files are removed on disk and the
            // folder listed again before the delete is answered with the entries taken.
            const QList<FileItem> asked
                = model.shownItems({ "/Documents/Notes.txt", "/Documents/script.py" });
            QFile::remove(scene.container->localPath(QStringLiteral("/Documents/Notes.txt")));
            QFile::remove(scene.container->localPath(QStringLiteral("/Documents/script.py")));
            model.navigateTo(QStringLiteral("/Documents"), false);
            model.deleteHeldItems(asked);
            return false;
        }
        return !model.operationFailures().isEmpty() && !model.isLoading();
    });
}

// The new-folder dialog of Trips answered once the pane is back in Documents, in German.
PictureScene iosNewFolderAnswerAfterLeaving(PictureStudio& studio)
{
    // The language is set before the browser is built.
    studio.setLanguage(AppLanguage::de);
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [](IOSBrowserScene& scene) {
        FileBrowserViewModel& model = scene.view->viewModel();
        if (model.operationFailures().isEmpty())
            model.createFolderIn(QStringLiteral("/Documents/Trips"), QStringLiteral("Scans"));
        return !model.operationFailures().isEmpty();
    });
}

// A listing with the transfers panel: one download running (held at its first read), one waiting,
// one done and one failed.
PictureScene iosTransfer(PictureStudio& studio)
{
    // The number of jobs picks the stage: none starts a download of Notes.txt, one waits for it to
    // complete, two waits for the second to fail, three or more is ready once the held read is
    // reached and the third job is in progress.
    return iosBrowser(studio, journal, QStringLiteral("/Documents"), [](IOSBrowserScene& scene) {
        FileBrowserController& controller = scene.view->controller();
        TransferViewModel& transfers = scene.transfers;
        if (transfers.jobs().isEmpty()) {
            controller.download({ "/Documents/Notes.txt" }, scene.local.path());
            return false;
        }
        using Status = TransferJob::TransferStatus;
        if (transfers.jobs().size() == 1) {
            if (transfers.jobs().first().status != Status::completed)
                return false;
            // This entry is not on the container; its fourth field is 52'000.
            FileItem missing { "Deleted meanwhile.jpg", "/Documents/Deleted meanwhile.jpg", false, 52'000 };
            transfers.enqueueDownload(missing, QDir(scene.local.path()).filePath(missing.name),
                scene.view->viewModel().afcClient(), false, iPhone());
            return false;
        }
        if (transfers.jobs().size() == 2) {
            if (transfers.jobs().at(1).status != Status::failed)
                return false;
            // Only the next read is held, so of the two downloads just the first starts and
            // Recording.mov stays behind it.
            scene.container->holdNextRead();
            controller.download(
                { "/Documents/Interview.m4a", "/Documents/Recording.mov" }, scene.local.path());
            return false;
        }
        // A zero timeout checks for the held read without blocking the poll.
        return scene.container->waitForHeldRead(std::chrono::milliseconds(0))
            && transfers.jobs().at(2).status == Status::inProgress;
    });
}

// An Android phone over MTP, simulated, through an Android file service of its own.
struct AndroidBrowserScene {
    // The transport factory captures this and uses phone, which is declared before service and so
    // built first; privateRoot, declared first, gives the service its path, and the pgrep and
    // pkill paths given do not exist.
    explicit AndroidBrowserScene(bool withFiles)
        : service(DeviceFileService::Dependencies {
            [this](
                const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> { return phone.makeTransport(); },
            ADBToolLocator(QStringList()), ConflictingAppChecker("/nonexistent/pgrep", "/nonexistent/pkill"),
            privateRoot.path() })
        , transfers(std::make_shared<DeviceFileTransferBackend>(service))
    {
        // The two sizes equal those of the volume pixel(true) reports.
        const std::uint32_t storage
            = phone.addStorage("Internal shared storage", 128'000'000'000, 41'500'000'000);
        // Without files the phone keeps its storage but has no folders or files, and pixel(false)
        // reports no volumes.
        if (!withFiles)
            return;
        const std::uint32_t root = SimulatedMTPResponder::rootHandle;
        for (const char* folder :
            { "Alarms", "Android", "DCIM", "Documents", "Download", "Movies", "Music", "Pictures" })
            phone.addFolder(storage, root, folder);
        phone.addFile(storage, root, "notes.txt", std::vector<std::uint8_t>(640, 'n'));
        phone.addFile(storage, root, "app-release.apk", std::vector<std::uint8_t>(3'200'000, 'a'));
    }
    ~AndroidBrowserScene()
    {
        // The view goes and background work is waited for before the members below are destroyed.
        view.reset();
        waitForBackgroundWork();
    }

    FileBrowserView& open(const DeviceInfo& device)
    {
        FileBrowserController::Inputs inputs;
        inputs.device = device;
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = &service;
        browsing.printLine = [](const QString&) {};
        view = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment {}, transfers, panels, browsing);
        return *view;
    }

    QTemporaryDir privateRoot;
    SimulatedMTPResponder phone;
    DeviceFileService service;
    TransferViewModel transfers;
    NoFilePanels panels;
    std::unique_ptr<FileBrowserView> view;
};

// withVolumes decides whether the device reports one volume; androidBrowser passes its withFiles
// flag, so the volume list and the phone's contents go together.
DeviceInfo pixel(bool withVolumes)
{
    DeviceInfo device;
    device.udid = QStringLiteral("28161FDH2000CV");
    device.platform = DevicePlatform::android;
    device.protocolMode = ProtocolMode::mtp;
    device.vendorId = 0x18D1;
    device.productId = 0x4EE1;
    device.deviceName = QStringLiteral("Pixel 7");
    if (withVolumes)
        device.volumes = { { "65537", "Internal shared storage", 128'000'000'000, 41'500'000'000, false } };
    return device;
}

// adjust changes the device before the view is built; whenListed runs on each poll that finds the
// pane listed.
PictureScene androidBrowser(bool withFiles, std::function<void(DeviceInfo&)> adjust = {},
    std::function<void(FileBrowserView&)> whenListed = {})
{
    auto scene = std::make_shared<AndroidBrowserScene>(withFiles);
    DeviceInfo device = pixel(withFiles);
    if (adjust)
        adjust(device);
    FileBrowserView& view = scene->open(device);
    return { &view, scene, [scene, whenListed] {
                if (!isListed(*scene->view))
                    return false;
                if (whenListed)
                    whenListed(*scene->view);
                return true;
            } };
}

// Each app-list picture waits for the load; the typeahead letter is applied after it.
const PictureGroup appListGroup(QStringLiteral("app-list"),
    {
        { QStringLiteral("app-list"), { 800, 560 },
            [](PictureStudio&) {
                return appList([](const QString&) { return someApps(); },
                    [](AppListView& view) { view.viewModel().handleTypeahead("k"); });
            } },
        { QStringLiteral("app-list-opening"), { 800, 560 },
            [](PictureStudio&) {
                return appList([](const QString&) { return someApps(); },
                    [](AppListView& view) {
                        view.viewModel().handleTypeahead("j");
                        // The highlighted entry is opened right after the typeahead in the same
                        // step.
                        view.viewModel().openHighlightedApp();
                    });
            } },
        { QStringLiteral("app-list-dark"), { 800, 560 },
            [](PictureStudio&) {
                return appList([](const QString&) { return someApps(); },
                    [](AppListView& view) { view.viewModel().handleTypeahead("m"); });
            },
            Picture::Theme::dark },
        { QStringLiteral("app-list-empty"), { 800, 560 },
            [](PictureStudio&) { return appList([](const QString&) { return QList<AppInfo>(); }); } },
        { QStringLiteral("app-list-error"), { 800, 560 },
            [](PictureStudio&) {
                return appList([](const QString&) -> QList<AppInfo> {
                    // The loader throws instead of returning, for the error picture.
                    throw VelmoraError::serviceStartFailed(
                        QStringLiteral("com.apple.mobile.installation_proxy"));
                });
            } },
        { QStringLiteral("app-list-loading"), { 800, 560 },
            [](PictureStudio&) {
                // The view is built directly with a test that is true at once, so the picture does
                // not wait for the load.
                auto* view = new AppListView(
                    iPhone(), AppListViewModel::Dependencies { [](const QString&) { return someApps(); } });
                // Shown before its first load has been applied.
                return PictureScene { view, nullptr, [] { return true; } };
            } },
    });

const PictureGroup browserGroup(QStringLiteral("browser"),
    {
        { QStringLiteral("browser-ios-listing"), { 1000, 640 }, iosListing },
        { QStringLiteral("browser-ios-listing-dark"), { 1000, 640 }, iosListing, Picture::Theme::dark },
        // As on a desktop without an icon theme, and in German.
        { QStringLiteral("browser-ios-listing-bundled-icons"), { 1000, 640 },
            [](PictureStudio& studio) {
                studio.useBundledIconsOnly();
                return iosListing(studio);
            } },
        { QStringLiteral("browser-ios-listing-bundled-icons-dark"), { 1000, 640 },
            [](PictureStudio& studio) {
                studio.useBundledIconsOnly();
                return iosListing(studio);
            },
            Picture::Theme::dark },
        { QStringLiteral("browser-ios-listing-german"), { 1000, 640 },
            [](PictureStudio& studio) {
                studio.setLanguage(AppLanguage::de);
                return iosListing(studio);
            } },
        { QStringLiteral("browser-ios-listing-german-bundled-icons"), { 1000, 640 },
            [](PictureStudio& studio) {
                studio.setLanguage(AppLanguage::de);
                studio.useBundledIconsOnly();
                return iosListing(studio);
            } },
        { QStringLiteral("browser-ios-transfers-bundled-icons"), { 1000, 700 },
            [](PictureStudio& studio) {
                studio.useBundledIconsOnly();
                return iosTransfer(studio);
            } },
        { QStringLiteral("browser-ios-grid-bundled-icons"), { 1000, 640 },
            [](PictureStudio& studio) {
                studio.useBundledIconsOnly();
                return iosGrid(studio);
            } },
        { QStringLiteral("browser-ios-listing-folder-selected"), { 1000, 640 },
            [](PictureStudio& studio) { return iosFolderSelected(studio, ViewMode::list); } },
        { QStringLiteral("browser-ios-listing-folder-selected-dark"), { 1000, 640 },
            [](PictureStudio& studio) { return iosFolderSelected(studio, ViewMode::list); },
            Picture::Theme::dark },
        { QStringLiteral("browser-ios-listing-after-trail-click"), { 1000, 640 }, iosListingAfterTrailClick },
        { QStringLiteral("browser-ios-grid-folder-selected"), { 1000, 640 },
            [](PictureStudio& studio) { return iosFolderSelected(studio, ViewMode::grid); } },
        { QStringLiteral("browser-ios-grid"), { 1000, 640 }, iosGrid },
        { QStringLiteral("browser-ios-grid-dark"), { 1000, 640 }, iosGrid, Picture::Theme::dark },
        { QStringLiteral("browser-ios-grid-narrow"), { 420, 560 }, iosGrid },
        { QStringLiteral("browser-ios-grid-drop-on-folder"), { 1000, 640 }, iosGridDropOnFolder },
        { QStringLiteral("browser-ios-transfers"), { 1000, 700 }, iosTransfer },
        { QStringLiteral("browser-ios-transfers-dark"), { 1000, 700 }, iosTransfer, Picture::Theme::dark },
        // A desktop font half again as large as the usual one.
        { QStringLiteral("browser-ios-transfers-larger-font"), { 1000, 700 }, iosTransfer,
            Picture::Theme::light, 1.5 },
        { QStringLiteral("browser-ios-operation-failed"), { 1000, 640 }, iosOperationFailed },
        { QStringLiteral("browser-ios-operation-failed-dark"), { 1000, 640 }, iosOperationFailed,
            Picture::Theme::dark },
        { QStringLiteral("browser-ios-new-folder-in-folder-gone"), { 1000, 640 }, iosNewFolderInAFolderGone },
        { QStringLiteral("browser-ios-listed-again-after-uploads"), { 1000, 700 },
            iosListedAgainAfterUploads },
        { QStringLiteral("browser-ios-delete-answer-on-gone-entries"), { 1000, 640 },
            iosDeleteAnswerOnGoneEntries },
        { QStringLiteral("browser-ios-new-folder-answer-after-leaving-german"), { 1000, 640 },
            iosNewFolderAnswerAfterLeaving },
        { QStringLiteral("browser-ios-drop-on-folder"), { 1000, 640 }, iosDropOnFolder },
        { QStringLiteral("browser-ios-drop-on-folder-dark"), { 1000, 640 }, iosDropOnFolder,
            Picture::Theme::dark },
        { QStringLiteral("browser-ios-loading"), { 1000, 640 },
            // An iOS device without an app connects nothing: the pane stays loading.
            [](PictureStudio& studio) {
                // No app and no path are given, and the test is true at once.
                auto scene = std::make_shared<IOSBrowserScene>(studio);
                FileBrowserView& view = scene->open(std::nullopt, std::nullopt);
                return PictureScene { &view, scene, [] { return true; } };
            } },
        { QStringLiteral("browser-ios-error"), { 1000, 640 },
            [](PictureStudio& studio) {
                // This bundle was never added to houseArrest, and no start path is given.
                return iosBrowser(
                    studio, AppInfo { "com.example.removed", "Removed App", true, false }, std::nullopt);
            } },
        { QStringLiteral("browser-ios-error-german"), { 1000, 640 },
            [](PictureStudio& studio) {
                studio.setLanguage(AppLanguage::de);
                return iosBrowser(
                    studio, AppInfo { "com.example.removed", "Removed App", true, false }, std::nullopt);
            } },
        { QStringLiteral("browser-ios-empty-folder"), { 1000, 640 },
            [](PictureStudio& studio) {
                return iosBrowser(studio, journal, QStringLiteral("/Documents/Empty"));
            } },
        { QStringLiteral("browser-ios-no-search-results"), { 1000, 640 },
            [](PictureStudio& studio) {
                return iosBrowser(studio, journal, QStringLiteral("/Documents"), [](IOSBrowserScene& scene) {
                    // Set on every poll; no entry of /Documents matches the text.
                    scene.view->viewModel().setSearchText(QStringLiteral("invoice"));
                    return true;
                });
            } },
        { QStringLiteral("browser-ios-empty-folder-spaces-filter"), { 1000, 640 },
            // Chosen on the untrimmed text: spaces alone show the no-results state, quoted.
            [](PictureStudio& studio) {
                return iosBrowser(
                    studio, journal, QStringLiteral("/Documents/Empty"), [](IOSBrowserScene& scene) {
                        // Three spaces, set on every poll.
                        scene.view->viewModel().setSearchText(QStringLiteral("   "));
                        return true;
                    });
            } },
        { QStringLiteral("browser-android-listing"), { 1000, 640 },
            [](PictureStudio&) { return androidBrowser(true); } },
        { QStringLiteral("browser-android-grid"), { 1000, 640 },
            [](PictureStudio&) {
                return androidBrowser(true, {}, [](FileBrowserView& view) {
                    FileBrowserViewModel& model = view.viewModel();
                    model.setViewMode(ViewMode::grid);
                    // Every poll sets grid mode again and selects the entry named DCIM by its id.
                    for (const FileItem& item : model.filteredItems()) {
                        if (item.name == QLatin1String("DCIM"))
                            model.setSelectedItems({ item.id() });
                    }
                });
            } },
        { QStringLiteral("browser-android-listing-german-bundled-icons"), { 1000, 640 },
            [](PictureStudio& studio) {
                studio.setLanguage(AppLanguage::de);
                studio.useBundledIconsOnly();
                return androidBrowser(true);
            } },
        { QStringLiteral("browser-android-no-storage"), { 1000, 640 },
            [](PictureStudio&) { return androidBrowser(false); } },
        { QStringLiteral("browser-android-no-storage-dark"), { 1000, 640 },
            [](PictureStudio&) { return androidBrowser(false); }, Picture::Theme::dark },
        { QStringLiteral("browser-android-locked"), { 700, 720 },
            // A locked phone shows the guide though it offers its storage.
            [](PictureStudio&) {
                // isLocked is set on the device after pixel(true), so the storage and volume are
                // still present.
                return androidBrowser(true, [](DeviceInfo& device) { device.isLocked = true; });
            } },

    });

} // namespace
