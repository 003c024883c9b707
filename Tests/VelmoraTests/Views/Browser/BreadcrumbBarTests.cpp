// The path bar as a widget, offscreen, over a pane of the simulated iPhone: what it shows and what its
// buttons, crumbs, menus, field and drops do, and that a crumb outlives its own drop and menu.

#include "BrowserPaneFixture.h"

#include "Fixtures/EventWait.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/BrowserDragSource.h"
#include "Views/Browser/BreadcrumbBar.h"
#include "Views/Browser/BreadcrumbItemView.h"
#include "Views/Browser/SearchField.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <utility>

namespace {

// Files another program promised: asking for their URLs first runs whileFetching, as the wait for
// promised files runs the event loop until they have arrived.
class PromisedFiles : public QMimeData {
public:
    // The files this data promises, reported as a list of URLs under the text/uri-list type.
    QList<QUrl> files;
    // Mutable because retrieveData is const, yet it has to be cleared after it has run.
    mutable std::function<void()> whileFetching;

    // Only text/uri-list is offered, so the receiver treats this data as files and nothing else.
    QStringList formats() const override { return { uriList() }; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == uriList(); }

protected:
    // Answers only for text/uri-list, returning the URLs as a QVariantList; any other type gets an
    // empty value.
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (mimeType != uriList())
            return {};
        // std::exchange empties the member before the old function is called, so the hook runs at
        // most once even if the callback or a later read asks for the URLs again.
        if (whileFetching)
            std::exchange(whileFetching, {})();
        QVariantList urls;
        for (const QUrl& file : files)
            urls.append(file);
        return urls;
    }

private:
    static QString uriList() { return QStringLiteral("text/uri-list"); }
};

class BreadcrumbBarTest : public BrowserPaneFixture {
protected:
    void SetUp() override
    {
        // The bar is built over the fixture's view model, favourites store and transfers.
        bar = std::make_unique<BreadcrumbBar>(*viewModel, &favorites, transfers.get());
        bar->setOnNavigate([this](const QString& path) { viewModel->navigateTo(path, true); });
        bar->setLocation(iPhone(), journal());
        // Moves are recorded as "ids -> path" instead of being carried out, so drop tests can
        // check exactly what would be moved and where.
        bar->setMoveItemsAction([this](const QStringList& ids, const QString& path) {
            moves.append(ids.join(',') + " -> " + path);
        });
        bar->resize(900, 34);
        bar->show();
        // Waiting for exposure gives the offscreen bar real geometry before a test measures or
        // clicks it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    void TearDown() override
    {
        // The bar goes before the fixture's own teardown because it was built over the fixture's
        // view model, favourites and transfers.
        bar.reset();
        BrowserPaneFixture::TearDown();
    }

    // Finds a part of the bar by its object name, as a tool button unless another type is asked
    // for; a missing part gives nullptr.
    template <typename T = QToolButton> T* part(const char* objectName) const
    {
        return bar->findChild<T*>(QString::fromLatin1(objectName));
    }
    // The crumbs' texts in order, with "*" after the current one.
    QStringList crumbs() const
    {
        QStringList shown;
        for (const BreadcrumbItemView* crumb : bar->crumbViews())
            shown.append(crumb->text() + (crumb->isCurrent() ? "*" : ""));
        return shown;
    }
    // The crumb for a path, or nullptr when the trail shows no crumb for it.
    BreadcrumbItemView* crumbAt(const QString& path) const
    {
        for (BreadcrumbItemView* crumb : bar->crumbViews()) {
            if (crumb->path() == path)
                return crumb;
        }
        return nullptr;
    }
    // True once the view model shows the path and has finished loading it, so the crumbs and
    // buttons have caught up.
    bool waitForFolder(const QString& path) const
    {
        return waitUntil([&] { return viewModel->currentPath() == path && !viewModel->isLoading(); });
    }

    std::unique_ptr<BreadcrumbBar> bar;
    QStringList moves;
};

} // namespace

TEST_F(BreadcrumbBarTest, ShowsTheCrumbsOfTheFolderOnScreen)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents", "/Documents/Trips" }));
    EXPECT_EQ(crumbs(), QStringList({ "Journal", "Documents", "Trips*" }));
    // Three crumbs are divided by two separators.
    EXPECT_EQ(bar->findChildren<QWidget*>("breadcrumbSeparator").size(), 2);
    // The bar keeps the height it was resized to in SetUp.
    EXPECT_EQ(bar->height(), 34);
}

TEST_F(BreadcrumbBarTest, BackForwardAndCrumbClicksNavigate)
{
    ASSERT_TRUE(connectToApp());
    EXPECT_FALSE(part("breadcrumbBackButton")->isEnabled());
    EXPECT_FALSE(part("breadcrumbForwardButton")->isEnabled());
    ASSERT_TRUE(open({ "/Documents", "/Documents/Trips" }));
    EXPECT_TRUE(part("breadcrumbBackButton")->isEnabled());

    part("breadcrumbBackButton")->click();
    ASSERT_TRUE(waitForFolder("/Documents"));
    EXPECT_TRUE(part("breadcrumbForwardButton")->isEnabled());
    part("breadcrumbForwardButton")->click();
    ASSERT_TRUE(waitForFolder("/Documents/Trips"));
    EXPECT_FALSE(part("breadcrumbForwardButton")->isEnabled());

    // A click on the root crumb navigates there and leaves that crumb as the only one, and the
    // current one.
    QTest::mouseClick(crumbAt("/"), Qt::LeftButton);
    ASSERT_TRUE(waitForFolder("/"));
    EXPECT_EQ(crumbs(), QStringList({ "Journal*" }));
}

TEST_F(BreadcrumbBarTest, ClickingTheCurrentCrumbClearsTheFilter)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents" }));
    // Typing into the field writes through to the view model, and only one entry of the folder
    // matches what was typed.
    QTest::keyClicks(bar->filterField(), "b.t");
    EXPECT_EQ(viewModel->searchText(), "b.t");
    ASSERT_EQ(viewModel->filteredItems().size(), 1);

    QTest::mouseClick(crumbAt("/Documents"), Qt::LeftButton);
    EXPECT_EQ(viewModel->searchText(), QString());
    EXPECT_EQ(bar->filterField()->text(), QString());
}

TEST_F(BreadcrumbBarTest, TheFilterFieldFollowsTheViewModelBothWays)
{
    ASSERT_TRUE(connectToApp());
    // The placeholder and width are the field's English defaults.
    EXPECT_EQ(bar->filterField()->placeholderText(), "Filter...");
    EXPECT_EQ(bar->filterField()->width(), 140);
    QTest::keyClicks(bar->filterField(), "read");
    EXPECT_EQ(viewModel->searchText(), "read");
    // Down in the field selects the first entry that matches the filter.
    QTest::keyClick(bar->filterField(), Qt::Key_Down);
    EXPECT_EQ(viewModel->selectedItems(), QSet<QString>({ "/readme.txt" }));

    // The other way round: text set in the view model shows up in the field.
    viewModel->setSearchText("Inb");
    EXPECT_EQ(bar->filterField()->text(), "Inb");
    // Escape clears the filter in the view model.
    QTest::keyClick(bar->filterField(), Qt::Key_Escape);
    EXPECT_EQ(viewModel->searchText(), QString());
}

TEST_F(BreadcrumbBarTest, ReturnInTheFilterFieldSubmits)
{
    int submitted = 0;
    bar->setOnSubmitFilter([&] { ++submitted; });
    // Return submits even when the field is empty.
    QTest::keyClick(bar->filterField(), Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
}

TEST_F(BreadcrumbBarTest, TheAppsButtonShowsOnlyWithItsAction)
{
    EXPECT_TRUE(part("breadcrumbAppsButton")->isHidden());
    int backToApps = 0;
    bar->setOnBackToApps([&] { ++backToApps; });
    EXPECT_FALSE(part("breadcrumbAppsButton")->isHidden());
    EXPECT_FALSE(part<QWidget>("breadcrumbAppsDivider")->isHidden());
    EXPECT_EQ(part("breadcrumbAppsButton")->text(), "Apps");
    EXPECT_EQ(part("breadcrumbAppsButton")->toolTip(), "Back to Apps List");
    // The chevron and the grid of apps side by side, before the text.
    EXPECT_EQ(part("breadcrumbAppsButton")->property("symbolNames").toStringList(),
        QStringList({ "chevron.left", "square.grid.2x2" }));
    const QSize iconSize = part("breadcrumbAppsButton")->iconSize();
    // The width is at least twice the height, which leaves room for the two symbols side by side;
    // with a height of 16 the width must be 32 or more.
    EXPECT_GT(iconSize.width(), 2 * iconSize.height() - 1);
    EXPECT_FALSE(part("breadcrumbAppsButton")->icon().isNull());
    part("breadcrumbAppsButton")->click();
    EXPECT_EQ(backToApps, 1);
}

TEST_F(BreadcrumbBarTest, TheStarTogglesTheFolderOnScreen)
{
    ASSERT_TRUE(connectToApp() && open({ "/Inbox" }));
    QToolButton* star = part("breadcrumbFavoriteStar");
    EXPECT_FALSE(star->isHidden());
    EXPECT_EQ(star->toolTip(), "Add to Favorites");
    star->click();
    ASSERT_EQ(favorites.favorites().size(), 1);
    EXPECT_EQ(favorites.favorites()[0].path, "/Inbox");
    EXPECT_EQ(favorites.favorites()[0].name, "Inbox");
    EXPECT_EQ(star->toolTip(), "Remove from Favorites");
    star->click();
    EXPECT_TRUE(favorites.favorites().isEmpty());

    // Without a device the bar has no place to store favourites, so the star hides.
    bar->setLocation(std::nullopt, std::nullopt);
    EXPECT_TRUE(star->isHidden());
}

TEST_F(BreadcrumbBarTest, ACrumbsMenuTogglesItsFolder)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents" }));
    // createContextMenu hands over a menu that the test owns and deletes through the unique_ptr.
    std::unique_ptr<QMenu> menu(crumbAt("/")->createContextMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Add to Favorites");
    menu->actions()[0]->trigger();
    ASSERT_EQ(favorites.favorites().size(), 1);
    EXPECT_EQ(favorites.favorites()[0].name, "Journal");
    EXPECT_EQ(favorites.favorites()[0].path, "/");
    // The star is the folder on screen's, which is another folder.
    EXPECT_EQ(part("breadcrumbFavoriteStar")->toolTip(), "Add to Favorites");

    menu.reset(crumbAt("/")->createContextMenu());
    EXPECT_EQ(menu->actions()[0]->text(), "Remove from Favorites");

    bar->setLocation(std::nullopt, std::nullopt);
    menu.reset(crumbAt("/")->createContextMenu());
    // Without a device the crumb's menu has no actions.
    EXPECT_TRUE(menu->isEmpty());
}

TEST_F(BreadcrumbBarTest, TheViewModeSwitchFollowsAndWritesTheViewModel)
{
    EXPECT_TRUE(part("breadcrumbListMode")->isChecked());
    part("breadcrumbGridMode")->click();
    EXPECT_EQ(viewModel->viewMode(), ViewMode::grid);
    viewModel->setViewMode(ViewMode::list);
    EXPECT_TRUE(part("breadcrumbListMode")->isChecked());
    EXPECT_FALSE(part("breadcrumbGridMode")->isChecked());
    EXPECT_EQ(part<QWidget>("breadcrumbViewMode")->accessibleName(), "View Mode");
}

TEST_F(BreadcrumbBarTest, ADragOfThePanesEntriesHighlightsAnotherCrumbAndMovesThemThere)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents" }));
    BreadcrumbItemView* root = crumbAt("/");
    // A drag of one of this pane's own entries, tied to its view model and the device's udid.
    const BrowserDragMimeData drag(viewModel.get(), SimulatedAppDevice::udid, { "/Documents/b.txt" });
    const QPoint centre = root->rect().center();

    QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(root, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Entries of the same pane are moved, not copied, even though copying is offered too.
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    EXPECT_TRUE(root->isTargeted());

    QDropEvent drop(centre, Qt::CopyAction | Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(root, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop clears the highlight that the enter event set.
    EXPECT_FALSE(root->isTargeted());
    // The move goes through the bar's move action with the dragged id and the crumb's path.
    EXPECT_EQ(moves, QStringList({ "/Documents/b.txt -> /" }));
}

TEST_F(BreadcrumbBarTest, TheCurrentCrumbRefusesThePanesOwnDrag)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents" }));
    BreadcrumbItemView* current = crumbAt("/Documents");
    const BrowserDragMimeData drag(viewModel.get(), SimulatedAppDevice::udid, { "/Documents/b.txt" });
    QDragEnterEvent enter(
        current->rect().center(), Qt::CopyAction | Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(current, &enter);
    // The dragged entry already lives in the current folder, so its crumb refuses the drag and
    // shows no highlight.
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(current->isTargeted());
}

TEST_F(BreadcrumbBarTest, FilesDroppedOnACrumbAreUploadedThere)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents/Trips" }));
    QTemporaryDir folder;
    QFile file(folder.filePath("photo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A small real file stands in for an upload from the computer.
    file.write("jpeg");
    file.close();
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(file.fileName()) });
    BreadcrumbItemView* documents = crumbAt("/Documents");

    QDragEnterEvent enter(documents->rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(documents, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Files from outside the pane are copied onto the device.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(documents->rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(documents, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The upload lands in the crumb's folder, not in the folder on screen.
    ASSERT_TRUE(waitUntil([&] { return device.container->exists("/Documents/photo.jpg"); }));
    // An upload never goes through the move action.
    EXPECT_TRUE(moves.isEmpty());
}

TEST_F(BreadcrumbBarTest, ATrailWiderThanTheBarScrollsAndKeepsTheFolderOnScreenInSight)
{
    // A narrow bar makes the trail wider than the space it has, so it must scroll.
    bar->resize(420, 34);
    ASSERT_TRUE(connectToApp() && open({ "/Documents", "/Documents/Trips" }));
    // Waits until the last crumb, the folder on screen, has scrolled into sight.
    ASSERT_TRUE(waitUntil([&] {
        const BreadcrumbItemView* current = bar->crumbViews().constLast();
        return current->isVisible() && !current->visibleRegion().isEmpty();
    }));
    for (const BreadcrumbItemView* crumb : bar->crumbViews())
        EXPECT_GE(crumb->width(), crumb->sizeHint().width()) << crumb->text().toStdString();
    // The root crumb went out of sight to the left.
    EXPECT_TRUE(bar->crumbViews().constFirst()->visibleRegion().isEmpty());
}

TEST_F(BreadcrumbBarTest, TextsFollowTheInterfaceLanguage)
{
    LanguageManager& language = LanguageManager::shared();
    const AppLanguage before = language.selectedLanguage();
    // The apps button is shown so that its tooltip can be checked in German too.
    bar->setOnBackToApps([] {});
    language.setSelectedLanguage(AppLanguage::de);
    EXPECT_EQ(bar->filterField()->placeholderText(), "Filtern...");
    EXPECT_EQ(part("breadcrumbFavoriteStar")->toolTip(), "Zu Favoriten hinzufügen");
    // A fixed text in every language.
    EXPECT_EQ(part("breadcrumbAppsButton")->toolTip(), "Back to Apps List");
    // Restoring the language keeps the other tests in English and checks that the texts switch
    // back.
    language.setSelectedLanguage(before);
    EXPECT_EQ(bar->filterField()->placeholderText(), "Filter...");
}

TEST_F(BreadcrumbBarTest, ADragOutOfTheListingOntoACrumbMovesExactlyItsEntries)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents" }));
    // A bar as the browser pane has it: the view model's own move.
    BreadcrumbBar paneBar(*viewModel, &favorites, transfers.get());
    paneBar.resize(900, 34);
    paneBar.show();
    // The selection is another entry than the dragged one, so the test proves that the move takes
    // the drag's entries and not the selection.
    viewModel->setSelectedItems({ "/Documents/Trips" });
    QList<FileItem> dragged;
    for (const FileItem& item : viewModel->filteredItems()) {
        if (item.name == "b.txt")
            dragged.append(item);
    }
    ASSERT_EQ(dragged.size(), 1);
    // The drag the listing itself builds for its entries, with file promises for other programs.
    const std::unique_ptr<FilePromiseMimeData> drag
        = BrowserDragSource::mimeData(dragged, *viewModel, *transfers);
    BreadcrumbItemView* root = paneBar.crumbViews().constFirst();
    ASSERT_EQ(root->path(), "/");

    QDragEnterEvent enter(
        root->rect().center(), Qt::CopyAction | Qt::MoveAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(root, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(
        root->rect().center(), Qt::CopyAction | Qt::MoveAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(root, &drop);
    EXPECT_TRUE(drop.isAccepted());

    // The view model's own move carries b.txt to the root, and Trips with its contents stays where
    // it was.
    ASSERT_TRUE(waitUntil([&] { return device.container->exists("/b.txt"); }));
    EXPECT_FALSE(device.container->exists("/Documents/b.txt"));
    EXPECT_TRUE(device.container->exists("/Documents/Trips/a.txt"));
    // Nothing was fetched for the file manager: the promises were never asked for.
    EXPECT_TRUE(transfers->jobs().isEmpty());
}

TEST_F(BreadcrumbBarTest, ACrumbStaysWhileItsDropWaitsForPromisedFilesAndTheTrailFollowsAfter)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents/Trips" }));
    QTemporaryDir folder;
    QFile file(folder.filePath("photo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    PromisedFiles files;
    files.files = { QUrl::fromLocalFile(file.fileName()) };
    // A QPointer turns null once the crumb is deleted, so the test can tell whether the crumb
    // survived.
    const QPointer<BreadcrumbItemView> documents = crumbAt("/Documents");
    ASSERT_NE(documents, nullptr);
    bool crumbStayed = false;
    // The hook runs inside the drop, while it reads the promised URLs; opening another folder
    // there would rebuild the trail.
    files.whileFetching = [&] {
        // Another folder is listed while the files arrive.
        ASSERT_TRUE(open({ "/Inbox" }));
        crumbStayed = !documents.isNull();
    };

    QDragEnterEvent enter(documents->rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(documents, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(documents->rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(documents, &drop);
    // The crumb that takes the drop must not be deleted while its drop is still running.
    EXPECT_TRUE(crumbStayed);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(waitUntil([&] { return device.container->exists("/Documents/photo.jpg"); }));
    // Once the drop has returned the trail shows the folder on screen.
    EXPECT_TRUE(waitUntil([&] { return crumbs() == QStringList({ "Journal", "Inbox*" }); }));
    // Once the drop is over the old crumb is deleted with the rest of the previous trail.
    EXPECT_TRUE(documents.isNull());
}

TEST_F(BreadcrumbBarTest, APaneThatGoesWhileADropWaitsForPromisedFilesUploadsNothing)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents/Trips" }));
    PromisedFiles files;
    // The test program's own file is a local file that is certain to exist.
    files.files = { QUrl::fromLocalFile(QCoreApplication::applicationFilePath()) };
    files.whileFetching = [&] {
        // The phone is unplugged while the files arrive: the pane goes with its bar.
        bar.reset();
        viewModel.reset();
    };
    BreadcrumbItemView* documents = crumbAt("/Documents");
    ASSERT_NE(documents, nullptr);

    QDragEnterEvent enter(documents->rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(documents, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(documents->rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(documents, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Events are processed so that any work left over from the drop runs before the check.
    QCoreApplication::processEvents();
    // No transfer job was created once the pane had gone.
    EXPECT_TRUE(transfers->jobs().isEmpty());
}

TEST_F(BreadcrumbBarTest, ACrumbStaysWhileItsMenuIsOpen)
{
    ASSERT_TRUE(connectToApp() && open({ "/Documents/Trips" }));
    const QPointer<BreadcrumbItemView> documents = crumbAt("/Documents");
    ASSERT_NE(documents, nullptr);
    // A mouse context-menu request at the crumb's centre, with its global position mapped from the
    // crumb.
    QContextMenuEvent request(QContextMenuEvent::Mouse, documents->rect().center(),
        documents->mapToGlobal(documents->rect().center()));
    QCoreApplication::sendEvent(documents, &request);
    // The menu is a child of the crumb, so it can be found there while it is open.
    QMenu* menu = documents->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));

    // Opening another folder while the menu is open would normally rebuild the trail.
    ASSERT_TRUE(open({ "/Inbox" }));
    EXPECT_FALSE(documents.isNull());
    EXPECT_TRUE(menu->isVisible());

    // Closing the menu lets the trail catch up with the folder on screen and delete the old crumb.
    menu->hide();
    EXPECT_TRUE(waitUntil([&] { return crumbs() == QStringList({ "Journal", "Inbox*" }); }));
    EXPECT_TRUE(documents.isNull());
}
