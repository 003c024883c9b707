// Opening a folder by a double click, as the window system delivers one (press, release, press, double
// click, release), in the list and in the grid of a pane over the simulated iPhone: the folder opened
// leaves nothing selected behind it, so the toolbar's commands and the menus follow only what the
// listing shows selected.

#include "BrowserViewTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "ViewModels/Browser/FileListColumns.h"
#include "Views/Browser/FileGridView.h"

#include <QMenu>
#include <QWindow>

using namespace BrowserViewTesting;

namespace {

struct OpeningCase {
    const char* name;
    ViewMode mode;
    // The list's column the double click lands on; the grid has only its tiles.
    int column;
};

class FolderOpeningSelection : public ::testing::TestWithParam<OpeningCase> {
protected:
    FolderOpeningSelection()
    {
        device.container->writeFile("/Documents/a.txt", "a");
        device.container->writeFile("/Documents/b.txt", "b");
        device.container->writeFile("/readme.txt", "r");
        phone.udid = SimulatedAppDevice::udid;
    }

    void TearDown() override
    {
        browser.reset();
        QCoreApplication::processEvents();
    }

    FileBrowserView& openPane()
    {
        FileBrowserController::Inputs inputs;
        inputs.device = phone;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
        browser = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment {}, transfers, panels);
        browser->resize(900, 700);
        browser->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
        EXPECT_TRUE(waitUntil([&] { return rowNames(*browser).contains("Documents"); }));
        browser->viewModel().setViewMode(GetParam().mode);
        return *browser;
    }
    QAbstractItemView& listing(FileBrowserView& view) const
    {
        if (GetParam().mode == ViewMode::grid)
            return *view.gridView();
        return *view.tableView();
    }
    // Where the entry of that name is shown, in the listing's viewport.
    QPoint pointOf(FileBrowserView& view, const QString& name) const
    {
        if (GetParam().mode == ViewMode::grid) {
            const int row = rowNames(view).indexOf(name);
            return view.gridView()
                ->tileRectOf(
                    view.listModel().data(view.listModel().index(row, 0), FileListModel::idRole).toString())
                .center();
        }
        return cellOf(view, name, GetParam().column);
    }
    // The events of a user's double click, in the order the window system sends them.
    void doubleClick(FileBrowserView& view, const QString& name) const
    {
        QWidget* viewport = listing(view).viewport();
        const QPoint point = pointOf(view, name);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, point);
    }
    // The menu a right click on the entry opens, through the window as the window system hands it over.
    QStringList menuOf(FileBrowserView& view, const QString& name) const
    {
        QWidget* viewport = listing(view).viewport();
        const QPoint point = viewport->mapTo(&view, pointOf(view, name));
        QTest::mousePress(view.windowHandle(), Qt::RightButton, Qt::NoModifier, point);
        QStringList labels;
        for (QMenu* menu : listing(view).findChildren<QMenu*>()) {
            if (!menu->isVisible())
                continue;
            for (QAction* entry : menu->actions())
                labels.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
            menu->close();
        }
        QTest::mouseRelease(view.windowHandle(), Qt::RightButton, Qt::NoModifier, point);
        return labels;
    }

    SimulatedAppDevice device;
    DeviceInfo phone;
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    std::unique_ptr<FileBrowserView> browser;
};

TEST_P(FolderOpeningSelection, TheOpenedFolderLeavesNothingSelected)
{
    FileBrowserView& view = openPane();

    doubleClick(view, "Documents");
    ASSERT_TRUE(waitUntil([&] {
        return view.viewModel().currentPath() == "/Documents" && !view.viewModel().isLoading()
            && rowNames(view) == QStringList({ "a.txt", "b.txt" });
    }));

    EXPECT_TRUE(view.viewModel().selectedItems().isEmpty());
    EXPECT_TRUE(listing(view).selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(action(view, "renameAction")->isEnabled());
    EXPECT_FALSE(action(view, "downloadAction")->isEnabled());

    // A right click on one file offers that file's menu, not the menu of several entries.
    EXPECT_EQ(menuOf(view, "a.txt"),
        QStringList({ "Quick Look", "Download", QStringLiteral("Rename\u2026"), "-", "Delete" }));
}

INSTANTIATE_TEST_SUITE_P(Listings, FolderOpeningSelection,
    ::testing::Values(OpeningCase { "ListNameCell", ViewMode::list, FileListColumns::name },
        OpeningCase { "ListSizeCell", ViewMode::list, FileListColumns::size },
        OpeningCase { "Grid", ViewMode::grid, 0 }),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

} // namespace
