// The grid mode and the empty states of the browser pane, offscreen, over an app container of the
// simulated iPhone: the grid shows the list's entries and selection, clicks by its own rules, offers a
// menu per tile, drags tiles out and takes drops on folder tiles as the list does, keeps the selection
// in view across a switch of views; the no-results and empty-folder states appear exactly when they
// should.

#include "BrowserViewTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/FilePromiseMimeData.h"
#include "Views/Browser/EntryDragHandler.h"
#include "Views/Browser/EntryDropHandler.h"
#include "Views/Browser/FileGridView.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace BrowserViewTesting;

namespace {

QStringList labelsOf(const QMenu& menu)
{
    QStringList labels;
    for (QAction* entry : menu.actions())
        labels.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
    return labels;
}

QString labelText(const QWidget& page, const char* name)
{
    const auto* label = page.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Sends a drag of mimeData over pos of target, and drops it there unless told not to; whether the
// drop was taken.
bool dropOn(QWidget* target, QPoint pos, const QMimeData& mimeData, bool release = true)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, actions, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!release)
        return move.isAccepted();
    QDropEvent drop(pos, actions, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The content page on show.
QWidget& shownPage(FileBrowserView& view)
{
    return *view.findChild<QStackedWidget*>("browserContent")->currentWidget();
}

class FileGridViewTest : public ::testing::Test {
protected:
    FileGridViewTest()
    {
        device.container->writeFile("/Documents/a.txt", "aaa");
        device.container->writeFile("/Documents/b.txt", "bb");
        device.container->writeFile("/Documents/big.bin", QByteArray(70'000, 'x'));
        device.container->writeFile("/Documents/c.txt", "c");
        device.container->writeFile("/Documents/Trips/x.txt", "x");
        device.container->makeFolder("/Documents/Empty");
        phone.udid = SimulatedAppDevice::udid;
        phone.deviceName = QStringLiteral("Ana's iPhone");
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
        browser.reset();
        QCoreApplication::processEvents();
    }

    // The pane at path, listed.
    FileBrowserView& openAt(const QString& path)
    {
        FileBrowserController::Inputs inputs;
        inputs.device = phone;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
        inputs.initialPath = path;
        browser = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment { nullptr, nullptr, &favorites }, transfers, panels);
        browser->resize(900, 700);
        browser->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
        EXPECT_TRUE(waitUntil(
            [&] { return browser->viewModel().currentPath() == path && !browser->viewModel().isLoading(); }));
        return *browser;
    }
    FileGridView& showGrid(FileBrowserView& view)
    {
        view.viewModel().setViewMode(ViewMode::grid);
        EXPECT_EQ(view.currentContentName(), "fileGridView");
        return *view.gridView();
    }
    QString idOf(FileBrowserView& view, const QString& name)
    {
        for (const FileItem& item : view.viewModel().filteredItems()) {
            if (item.name == name)
                return item.id();
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }
    QPoint tileOf(FileBrowserView& view, const QString& name)
    {
        return view.gridView()->tileRectOf(idOf(view, name)).center();
    }
    void clickTile(FileBrowserView& view, const QString& name, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.gridView()->viewport(), Qt::LeftButton, modifiers, tileOf(view, name));
    }
    QSet<QString> ids(FileBrowserView& view, const QStringList& names)
    {
        QSet<QString> result;
        for (const QString& name : names)
            result.insert(idOf(view, name));
        return result;
    }
    // The entries the view's own selection marks, by name.
    static QSet<QString> markedIn(const QAbstractItemView& listing)
    {
        QSet<QString> names;
        for (const QModelIndex& index : listing.selectionModel()->selectedIndexes()) {
            if (index.column() == 0)
                names.insert(index.data().toString());
        }
        return names;
    }

    SimulatedAppDevice device;
    DeviceInfo phone;
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    FavoritesManager favorites { *settings };
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    QTemporaryDir local;
    std::unique_ptr<FileBrowserView> browser;
};

TEST_F(FileGridViewTest, TheGridShowsTheListsEntriesAndSelectsByItsOwnRules)
{
    FileBrowserView& view = openAt("/Documents");
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    clickRow(view, "b.txt");
    // The path bar's switch shows the grid.
    auto* gridMode = view.findChild<QAbstractButton*>("breadcrumbGridMode");
    ASSERT_NE(gridMode, nullptr);
    gridMode->click();
    ASSERT_EQ(view.currentContentName(), "fileGridView");
    FileGridView& grid = *view.gridView();

    // Every entry of the list has its tile, in the list's order, left to right.
    EXPECT_EQ(grid.model(), view.tableView()->model());
    EXPECT_EQ(rowNames(view), QStringList({ "Empty", "Trips", "a.txt", "b.txt", "big.bin", "c.txt" }));
    int previousLeft = -1;
    for (const QString& name : rowNames(view)) {
        const QRect tile = grid.tileRectOf(idOf(view, name));
        EXPECT_TRUE(grid.viewport()->rect().contains(tile)) << name.toStdString();
        EXPECT_GT(tile.left(), previousLeft) << "one row at this width";
        EXPECT_GE(tile.width(), FileGridLayout::minimumColumnWidth);
        EXPECT_LE(tile.width(), FileGridLayout::maximumColumnWidth);
        previousLeft = tile.left();
    }
    EXPECT_EQ(markedIn(grid), QSet<QString>({ "b.txt" }));

    clickTile(view, "a.txt");
    clickTile(view, "c.txt", Qt::ShiftModifier);
    EXPECT_EQ(view.viewModel().selectedItems(), ids(view, { "a.txt", "b.txt", "big.bin", "c.txt" }));
    EXPECT_EQ(grid.anchor(), idOf(view, "a.txt"));
    clickTile(view, "b.txt", Qt::ControlModifier);
    EXPECT_EQ(markedIn(grid), QSet<QString>({ "a.txt", "big.bin", "c.txt" }));

    // The list shows the same selection; back in the grid, the grid starts without an anchor.
    view.viewModel().setViewMode(ViewMode::list);
    EXPECT_EQ(view.currentContentName(), "fileTableView");
    EXPECT_EQ(markedIn(*view.tableView()), QSet<QString>({ "a.txt", "big.bin", "c.txt" }));
    showGrid(view);
    EXPECT_EQ(markedIn(grid), QSet<QString>({ "a.txt", "big.bin", "c.txt" }));
    EXPECT_EQ(grid.anchor(), std::nullopt);
    clickTile(view, "Trips", Qt::ShiftModifier);
    EXPECT_EQ(view.viewModel().selectedItems(), ids(view, { "Trips" }));

    // A click between the tiles selects nothing and changes nothing.
    const QRect last = grid.tileRectOf(idOf(view, "c.txt"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(last.right() + 40, last.bottom() + 40));
    EXPECT_EQ(view.viewModel().selectedItems(), ids(view, { "Trips" }));

    // Typed letters jump by type-ahead.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_C);
    EXPECT_EQ(view.viewModel().selectedItems(), ids(view, { "c.txt" }));

    // A double click opens a file's preview, and a folder, recorded in the history.
    QSignalSpy previews(&view.controller(), &FileBrowserController::previewRequested);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, tileOf(view, "a.txt"));
    ASSERT_EQ(previews.count(), 1);
    EXPECT_EQ(previews.at(0).at(0).value<FileItem>().name, "a.txt");
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, tileOf(view, "Trips"));
    ASSERT_TRUE(waitUntil([&] { return rowNames(view) == QStringList({ "x.txt" }); }));
    EXPECT_EQ(view.viewModel().history(), QStringList({ "/Documents", "/Documents/Trips" }));
    EXPECT_EQ(view.currentContentName(), "fileGridView");
}

TEST_F(FileGridViewTest, ATilesMenuActsOnThatEntryAlone)
{
    FileBrowserView& view = openAt("/Documents");
    FileGridView& grid = showGrid(view);
    FileBrowserController& controller = view.controller();
    QSignalSpy deletion(&controller, &FileBrowserController::deleteConfirmationRequested);
    QSignalSpy previews(&controller, &FileBrowserController::previewRequested);
    QSignalSpy renames(&controller, &FileBrowserController::renameRequested);
    clickTile(view, "b.txt");

    QMenu* menu = grid.openContextMenu(tileOf(view, "Trips"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(labelsOf(*menu),
        QStringList({ "Open Folder", "Add to Favorites", "Download", QStringLiteral("Rename\u2026"), "-",
            "Delete" }));
    menu->actions().at(1)->trigger();
    menu->close();
    EXPECT_TRUE(
        favorites.isFavorite(SimulatedAppDevice::udid, "/Documents/Trips", SimulatedAppDevice::bundleId));
    menu = grid.openContextMenu(tileOf(view, "Trips"));
    EXPECT_EQ(menu->actions().at(1)->text(), "Remove from Favorites");
    menu->close();

    // A right click selects nothing: the menu is the file's, the selection stays.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, tileOf(view, "a.txt"));
    EXPECT_EQ(view.viewModel().selectedItems(), ids(view, { "b.txt" }));
    menu = grid.openContextMenu(tileOf(view, "a.txt"));
    EXPECT_EQ(labelsOf(*menu),
        QStringList({ "Quick Look", "Download", QStringLiteral("Rename\u2026"), "-", "Delete" }));
    menu->actions().at(0)->trigger();
    menu->close();
    ASSERT_EQ(previews.count(), 1);
    EXPECT_EQ(previews.at(0).at(0).value<FileItem>().name, "a.txt");
    menu = grid.openContextMenu(tileOf(view, "a.txt"));
    menu->actions().at(2)->trigger();
    menu->close();
    ASSERT_EQ(renames.count(), 1);
    EXPECT_EQ(renames.at(0).at(0).value<FileItem>().name, "a.txt");

    // Delete on an unselected entry makes it the whole selection, then asks.
    menu = grid.openContextMenu(tileOf(view, "a.txt"));
    menu->actions().last()->trigger();
    menu->close();
    EXPECT_EQ(view.viewModel().selectedItems(), ids(view, { "a.txt" }));
    EXPECT_EQ(deletion.count(), 1);

    // Download takes that entry alone, though another is selected.
    panels.downloadFolder = local.path();
    menu = grid.openContextMenu(tileOf(view, "c.txt"));
    menu->actions().at(1)->trigger();
    menu->close();
    ASSERT_EQ(transfers.jobs().size(), 1);
    ASSERT_TRUE(waitUntilEnded(transfers));
    QFile downloaded(local.filePath("c.txt"));
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), "c");

    // No menu between the tiles; Open Folder opens.
    const QRect last = grid.tileRectOf(idOf(view, "c.txt"));
    EXPECT_EQ(grid.openContextMenu(QPoint(last.right() + 40, last.bottom() + 40)), nullptr);
    menu = grid.openContextMenu(tileOf(view, "Trips"));
    menu->actions().at(0)->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return view.viewModel().currentPath() == "/Documents/Trips"; }));
    EXPECT_EQ(view.viewModel().history(), QStringList({ "/Documents", "/Documents/Trips" }));
}

TEST_F(FileGridViewTest, TilesDragTheirEntriesAndFolderTilesTakeDrops)
{
    FileBrowserView& view = openAt("/Documents");
    FileGridView& grid = showGrid(view);
    ASSERT_NE(grid.dragHandler(), nullptr);
    std::unique_ptr<FilePromiseMimeData> dragged;
    grid.dragHandler()->setDragRunner([&](QWidget&, std::unique_ptr<QMimeData> mimeData, const QPixmap&) {
        dragged.reset(qobject_cast<FilePromiseMimeData*>(mimeData.release()));
    });
    const auto dragFrom = [&](const QString& name) {
        dragged.reset();
        const QPoint start = tileOf(view, name);
        sendMouse(grid.viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(grid.viewport(), QEvent::MouseMove, start + QPoint(10, 0), Qt::LeftButton);
        sendMouse(grid.viewport(), QEvent::MouseButtonRelease, start + QPoint(10, 0), Qt::NoButton);
        return dragged ? dragged->itemIds() : QStringList();
    };

    // A selected tile drags the selection in grid order, which stays whole; another tile drags itself.
    clickTile(view, "c.txt");
    clickTile(view, "a.txt", Qt::ControlModifier);
    EXPECT_EQ(dragFrom("c.txt"), QStringList({ "/Documents/a.txt", "/Documents/c.txt" }));
    EXPECT_EQ(view.viewModel().selectedItems(), ids(view, { "a.txt", "c.txt" }));
    EXPECT_EQ(dragFrom("b.txt"), QStringList({ "/Documents/b.txt" }));
    EXPECT_EQ(view.viewModel().selectedItems(), ids(view, { "b.txt" }));
    EXPECT_TRUE(transfers.jobs().isEmpty()) << "nothing is fetched before a receiver asks";

    // Local files over a folder tile outline it and go into it; between the tiles, into the folder shown.
    const QString file = local.filePath("one.txt");
    QFile one(file);
    ASSERT_TRUE(one.open(QIODevice::WriteOnly));
    one.write("one");
    one.close();
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(file) });
    EXPECT_TRUE(dropOn(grid.viewport(), tileOf(view, "Trips"), files, false));
    EXPECT_EQ(grid.dropHandler()->targetedFolderId(), idOf(view, "Trips"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(grid.viewport(), &leave);
    EXPECT_EQ(grid.dropHandler()->targetedFolderId(), std::nullopt);
    EXPECT_TRUE(dropOn(grid.viewport(), tileOf(view, "Trips"), files));
    const QRect last = grid.tileRectOf(idOf(view, "c.txt"));
    EXPECT_TRUE(dropOn(grid.viewport(), QPoint(last.right() + 40, last.bottom() + 40), files));
    ASSERT_EQ(transfers.jobs().size(), 2);
    EXPECT_EQ(transfers.jobs().at(0).destinationPath, "/Documents/Trips/one.txt");
    EXPECT_EQ(transfers.jobs().at(1).destinationPath, "/Documents/one.txt");
    ASSERT_TRUE(waitUntilEnded(transfers));

    // The browser's own drag onto a folder tile moves what it carries.
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel().isLoading(); }));
    EXPECT_EQ(dragFrom("a.txt"), QStringList({ "/Documents/a.txt" }));
    EXPECT_TRUE(dropOn(grid.viewport(), tileOf(view, "Empty"), *dragged));
    ASSERT_TRUE(waitUntil([&] { return device.container->exists("/Documents/Empty/a.txt"); }));
    ASSERT_TRUE(waitUntil([&] { return !rowNames(view).contains("a.txt"); }));
}

TEST_F(FileGridViewTest, SwitchingViewsKeepsTheSameEntriesInView)
{
    for (int index = 0; index < 300; ++index)
        device.container->writeFile(
            QStringLiteral("/Many/file%1.txt").arg(index, 3, 10, QLatin1Char('0')), "x");
    FileBrowserView& view = openAt("/Many");
    ASSERT_TRUE(waitForContent(view, "fileTableView"));
    FileTableView& table = *view.tableView();
    FileGridView& grid = *view.gridView();
    const auto gridShows = [&](const QString& name) {
        return grid.viewport()->rect().intersects(grid.tileRectOf(idOf(view, name)));
    };
    const auto tableShows = [&](const QString& name) {
        const int row = view.listModel().rowOf(idOf(view, name));
        return table.viewport()->rect().intersects(table.visualRect(view.listModel().index(row, 0)));
    };

    // The selection far down the list is in view in the grid, and again in the list.
    view.viewModel().setSelectedItems(ids(view, { "file250.txt" }));
    EXPECT_TRUE(tableShows("file250.txt"));
    showGrid(view);
    EXPECT_TRUE(gridShows("file250.txt"));
    EXPECT_FALSE(gridShows("file000.txt"));
    grid.verticalScrollBar()->setValue(0);
    view.viewModel().setViewMode(ViewMode::list);
    EXPECT_TRUE(tableShows("file250.txt"));

    // Without a selection, the entry at the list's top is in view in the grid.
    view.viewModel().setSelectedItems({});
    table.scrollTo(view.listModel().index(view.listModel().rowOf(idOf(view, "file120.txt")), 0),
        QAbstractItemView::PositionAtTop);
    showGrid(view);
    EXPECT_TRUE(gridShows("file120.txt"));
    EXPECT_FALSE(gridShows("file000.txt"));
    // Selecting an entry out of view scrolls to it; clearing the selection scrolls nowhere.
    view.viewModel().setSelectedItems(ids(view, { "file010.txt" }));
    EXPECT_TRUE(gridShows("file010.txt"));
    const int position = grid.verticalScrollBar()->value();
    view.viewModel().setSelectedItems({});
    EXPECT_EQ(grid.verticalScrollBar()->value(), position);
}

TEST_F(FileGridViewTest, NoResultsAndEmptyFolderStatesAppearExactlyWhenTheyShould)
{
    LanguageManager& language = LanguageManager::shared();
    const AppLanguage before = language.selectedLanguage();
    language.setSelectedLanguage(AppLanguage::de);
    FileBrowserView& view = openAt("/Documents");
    FileBrowserViewModel& model = view.viewModel();
    showGrid(view);

    // A filter that hides every entry, quoted as typed; Clear Filter brings the entries back.
    model.setSearchText(QStringLiteral(" zzz"));
    ASSERT_EQ(view.currentContentName(), "noSearchResultsState");
    QWidget* page = &shownPage(view);
    EXPECT_EQ(labelText(*page, "noSearchResultsTitle"), "No Matching Files");
    EXPECT_EQ(labelText(*page, "noSearchResultsMessage"), "No files in this folder match \" zzz\".");
    QTest::mouseClick(page->findChild<QPushButton*>("clearFilterButton"), Qt::LeftButton);
    EXPECT_EQ(model.searchText(), "");
    EXPECT_EQ(view.currentContentName(), "fileGridView");
    EXPECT_EQ(rowNames(view).size(), 6);

    // An empty folder: the empty-folder state, but with a filter of spaces the no-results state.
    model.navigateTo("/Documents/Empty", true);
    ASSERT_TRUE(waitForContent(view, "emptyFolderState"));
    page = &shownPage(view);
    EXPECT_EQ(labelText(*page, "emptyFolderTitle"), "This folder is empty");
    EXPECT_EQ(labelText(*page, "emptyFolderMessage"), "Drag and drop files here to upload to your device.");
    model.setSearchText(QStringLiteral("  "));
    ASSERT_EQ(view.currentContentName(), "noSearchResultsState");
    page = &shownPage(view);
    EXPECT_EQ(labelText(*page, "noSearchResultsMessage"), "No files in this folder match \"  \".");
    model.setSearchText({});
    EXPECT_EQ(view.currentContentName(), "emptyFolderState");

    // An iOS device never shows the guide, even when its record offers no storage.
    EXPECT_FALSE(view.controller().isAndroid());
    EXPECT_NE(view.currentContentName(), "dataInaccessibleState");
    language.setSelectedLanguage(before);
}

} // namespace
