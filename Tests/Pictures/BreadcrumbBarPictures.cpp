// The path bar of a browser pane and its filter field, on their own: an iPhone app's folder with the
// way back to the apps, a favourite folder, a filter typed, a crumb under a drop, a narrow pane.

#include "PictureRegistry.h"
#include "PictureStudio.h"

#include "Fixtures/SimulatedAFCServer.h"
#include "Fixtures/SimulatedHouseArrestService.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/FavoritesManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Browser/BreadcrumbItemView.h"
#include "Views/Browser/SearchField.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// The same identifier goes to attachIOSDevice, to the favourite, to the bar's DeviceInfo and to
// viewModel.connect, so all of them name the one simulated iPhone.
const QString iPhoneUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");
// Used both for addApp on the house_arrest service and for connect and the favourite, so the pane
// reaches the container the files are written into.
const QString appBundleId = QStringLiteral("com.example.journal");

// With the defaults a picture shows the bar on /Documents/Trips/Iceland, not a favourite, nothing
// typed and no drop; isReady skips the filter and drop steps when their strings are empty.
struct BarOptions {
    QString folder = QStringLiteral("/Documents/Trips/Iceland");
    bool favorite = false;
    QString filter;
    // The crumb of this folder has a drop of files hovering over it.
    QString dropTarget;
};

// One pane on the simulated iPhone's app and its path bar; the bar goes first.
struct BarScene {
    // Shared with houseArrest through addApp, so the files breadcrumbBar writes here are the ones
    // the pane lists.
    std::shared_ptr<SimulatedAFCServer> container = std::make_shared<SimulatedAFCServer>();
    std::unique_ptr<SimulatedHouseArrestService> houseArrest;
    TemporarySettings settingsFile;
    // Members are built in declaration order, so settings opens only after settingsFile exists,
    // and favorites, declared next, gets a live *settings.
    std::unique_ptr<QSettings> settings = settingsFile.open();
    FavoritesManager favorites { *settings };
    FileBrowserViewModel viewModel;
    TransferViewModel transfers;
    QMimeData hoveringFiles;
    // Holds the future from viewModel.connect; isReady does nothing until it has finished.
    QFuture<void> connecting;
    bool openedFolder = false;
    bool dropShown = false;
    // Being the last member it is destroyed first, while viewModel, favorites and transfers, which
    // it was built over, still exist.
    std::unique_ptr<BreadcrumbBar> bar;
};

// Polled until it returns true, moving one stage per call: wait for the connection, ask once for
// the folder and return false, wait until the view model has stopped loading at exactly that
// folder, then apply the filter and, once, the drop.
bool isReady(BarScene& scene, const BarOptions& options)
{
    if (!scene.connecting.isFinished())
        return false;
    if (!scene.openedFolder) {
        // openedFolder keeps later polls from asking again while the listing loads.
        scene.viewModel.navigateTo(options.folder, true);
        scene.openedFolder = true;
        return false;
    }
    // A finished load at another path also counts as not ready.
    if (scene.viewModel.isLoading() || scene.viewModel.currentPath() != options.folder)
        return false;
    if (!options.filter.isEmpty())
        scene.viewModel.setSearchText(options.filter);
    if (!options.dropTarget.isEmpty() && !scene.dropShown) {
        // A drag enter carrying hoveringFiles goes to the centre of each crumb whose path equals
        // dropTarget; if none matches, nothing is sent but the scene still becomes ready.
        for (BreadcrumbItemView* crumb : scene.bar->crumbViews()) {
            if (crumb->path() != options.dropTarget)
                continue;
            QDragEnterEvent enter(
                crumb->rect().center(), Qt::CopyAction, &scene.hoveringFiles, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(crumb, &enter);
        }
        // Set after the loop so later polls do not send the enter again.
        scene.dropShown = true;
    }
    return true;
}

// Returns the bar as the widget, the scene as its owner and isReady as the readiness test; options
// is copied into that test.
PictureScene breadcrumbBar(PictureStudio& studio, BarOptions options)
{
    // The device is attached before the house_arrest service is built from studio.devices().ios().
    studio.attachIOSDevice(SimulatedDeviceProfile::withUdid(iPhoneUdid));
    auto scene = std::make_shared<BarScene>();
    scene->houseArrest = std::make_unique<SimulatedHouseArrestService>(studio.devices().ios());
    scene->houseArrest->addApp(appBundleId, scene->container);
    // The default folder exists on the container only through these two files written under it.
    scene->container->writeFile(QStringLiteral("/Documents/Trips/Iceland/glacier.jpg"), "jpeg");
    scene->container->writeFile(QStringLiteral("/Documents/Trips/Iceland/route.gpx"), "gpx");
    scene->hoveringFiles.setUrls({ QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/aurora.jpg")) });

    DeviceInfo iPhone;
    iPhone.udid = iPhoneUdid;
    iPhone.deviceName = QStringLiteral("Test iPhone");
    const AppInfo journal { appBundleId, QStringLiteral("Journal"), true, true };
    // The favourite is stored before the bar is constructed, under the same device, folder and app
    // as the pane.
    if (options.favorite)
        scene->favorites.addFavorite(
            iPhoneUdid, QStringLiteral("Iceland"), options.folder, appBundleId, journal.displayName);

    scene->bar = std::make_unique<BreadcrumbBar>(scene->viewModel, &scene->favorites, &scene->transfers);
    scene->bar->setLocation(iPhone, journal);
    // An empty callback for going back to the apps.
    scene->bar->setOnBackToApps([] {});
    // connect is started last, after the bar has been built over the view model.
    scene->connecting = scene->viewModel.connect(iPhoneUdid, appBundleId, journal.displayName, iPhone, {});
    // The test keeps only a raw pointer to the scene; the shared_ptr in the owner slot keeps that
    // pointer valid.
    return { scene->bar.get(), scene, [scene = scene.get(), options] { return isReady(*scene, options); } };
}

PictureScene filterFields()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    // Both fields get the same placeholder; only the second has text, and both are fixed at 140
    // wide in a column with no owner or readiness test.
    auto* empty = new SearchField(QStringLiteral("Filter..."), {});
    auto* typed = new SearchField(QStringLiteral("Filter..."), {});
    typed->setText(QStringLiteral("iceland"));
    for (SearchField* field : { empty, typed }) {
        field->setFixedWidth(140);
        layout->addWidget(field);
    }
    return { column, nullptr, nullptr };
}

const PictureGroup group(QStringLiteral("breadcrumb-bar"),
    {
        { QStringLiteral("breadcrumb-bar-iphone-app"), { 900, 34 },
            [](PictureStudio& studio) { return breadcrumbBar(studio, {}); } },
        { QStringLiteral("breadcrumb-bar-favorite-filtered"), { 900, 34 },
            [](PictureStudio& studio) {
                return breadcrumbBar(studio, { .favorite = true, .filter = QStringLiteral("jpg") });
            } },
        { QStringLiteral("breadcrumb-bar-drop-on-crumb"), { 900, 34 },
            [](PictureStudio& studio) {
                // /Documents is an ancestor of the default folder, so the bar has a crumb with
                // that path to receive the drop.
                return breadcrumbBar(studio, { .dropTarget = QStringLiteral("/Documents") });
            } },
        { QStringLiteral("breadcrumb-bar-narrow"), { 560, 34 },
            [](PictureStudio& studio) { return breadcrumbBar(studio, {}); } },
        { QStringLiteral("breadcrumb-bar-dark"), { 900, 34 },
            [](PictureStudio& studio) {
                return breadcrumbBar(
                    studio, { .favorite = true, .dropTarget = QStringLiteral("/Documents") });
            },
            Picture::Theme::dark },
        { QStringLiteral("breadcrumb-bar-german"), { 900, 34 },
            [](PictureStudio& studio) {
                // The language is set before breadcrumbBar builds any widget.
                studio.setLanguage(AppLanguage::de);
                return breadcrumbBar(studio, {});
            } },
        { QStringLiteral("search-field"), { 180, 80 }, [](PictureStudio&) { return filterFields(); } },
    });

} // namespace
