// The sidebar while the device manager rescans on its timer, as it does every moment the window is
// shown: what stays on screen keeps its widgets, and with them the user's focus, open menu or popover,
// pending click and drag.

#include "DeviceListViewTestSupport.h"

#include "ViewModels/Sidebar/FavoriteReorder.h"
#include "Views/Sidebar/FavoriteRow.h"
#include "Views/Sidebar/FavoritesSection.h"
#include "Views/Sidebar/StorageInfoButton.h"
#include "Views/Sidebar/StorageUsageBar.h"
#include "Fixtures/EventWait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <chrono>

using namespace DeviceSidebarTesting;

namespace {

class DeviceListViewRescanTest : public DeviceListViewTest {
protected:
    // Short, so that the tests see many rescans; they wait for the rescans, never for the time.
    DeviceListViewRescanTest()
    {
        listRefreshInterval = std::chrono::milliseconds(20);
        asksTheToolForTurboMode = false;
    }

    void TearDown() override
    {
        manager->stopListening();
        DeviceListViewTest::TearDown();
    }

    // As a shown window does: a rescan with fresh details at once and another when usbmuxd tells of
    // the attached iPhone (each drops the storage figures and fetches them again), then one on every
    // tick. Once both have started their fetches and the list is back to what the devices tell, only
    // the ticks are left.
    void listen()
    {
        const QList<DeviceInfo> complete = manager->devices();
        const qsizetype fetchesBefore = iosFetchesSoFar().size();
        manager->startListening();
        ASSERT_TRUE(waitUntil([&] { return iosFetchesSoFar().size() >= fetchesBefore + 2 && manager->devices() == complete; }));
        settle();
    }

    // Until count more rescans have ended and the sidebar has handled what they published. A rescan
    // starts only once the one before has been applied, so the one after the last is the sign.
    [[nodiscard]] bool rescans(int count)
    {
        const int target = scans + count + 1;
        const bool ended = waitUntil([&] { return scans >= target; });
        settle();
        return ended;
    }

    // New figures for the iPhone's storage and the Turbo phone's battery, fetched as the storage timer
    // does.
    void changeFigures(qint64 iPhoneFreeBytes, int turboBattery)
    {
        QVariantMap diskUsage = SimulatedDeviceProfile::defaultDiskUsage();
        diskUsage.insert(QStringLiteral("AmountDataAvailable"), qulonglong(iPhoneFreeBytes));
        simulator.setDiskUsage(iPhoneUdid, diskUsage);
        setAndroidDetails(turboPhoneUdid, { turboBattery, { phoneInternalVolume, sdCardVolume } });
        manager->refreshStorageInfo();
        ASSERT_TRUE(waitUntil([&] {
                return iPhone().freeStorageBytes == iPhoneFreeBytes
                    && turboPhone().batteryLevel == turboBattery;
            }));
        settle();
        ASSERT_EQ(rowOf(turboPhoneUdid)->findChild<QLabel*>("batteryLevel")->text(),
            QString::number(turboBattery) + u'%');
    }

    QList<QPointer<QWidget>> sidebarItems() const
    {
        QList<QPointer<QWidget>> items;
        for (QWidget* widget : all<QWidget>()) {
            if (qobject_cast<DeviceRow*>(widget) || qobject_cast<FavoriteRow*>(widget)
                || qobject_cast<StorageUsageBar*>(widget) || qobject_cast<FavoritesSection*>(widget)
                || widget->objectName() == QLatin1String("shortcutButton"))
                items.append(widget);
        }
        return items;
    }
};

TEST_F(DeviceListViewRescanTest, RescansThatFindNothingNewChangeNothing)
{
    loadDevices();
    addFavorite(turboPhoneUdid, "Camera", "/sdcard/DCIM/Camera");
    addFavorite(turboPhoneUdid, "Music", "/sdcard/Music");
    model->selectDevice(turboPhone());
    listen();
    const QList<QPointer<QWidget>> before = sidebarItems();
    ASSERT_EQ(before.size(), 4 + 2 + 1 + 2 + 6);
    DeviceRow* focused = rowOf(mtpPhoneUdid);
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(view->focusWidget(), focused);
    QSignalSpy changes(model.get(), &DeviceSidebarModel::contentChanged);

    ASSERT_TRUE(rescans(5));

    EXPECT_EQ(changes.size(), 0) << "the same devices, states and favourites";
    EXPECT_EQ(sidebarItems(), before) << "the same widgets";
    EXPECT_EQ(view->focusWidget(), focused) << "the focus stays";
}

TEST_F(DeviceListViewRescanTest, AFavoritesMenuStaysOpenAcrossRescansAndDoesWhatIsChosen)
{
    loadDevices();
    addFavorite(turboPhoneUdid, "Camera", "/sdcard/DCIM/Camera");
    addFavorite(turboPhoneUdid, "Music", "/sdcard/Music");
    model->selectDevice(turboPhone());
    listen();
    QPointer<FavoriteRow> row = all<FavoriteRow>().value(0);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->favorite().name, "Camera");

    bool rescanned = false;
    bool openAfterRescans = false;
    bool rowKeptWhileOpen = false;
    QTimer::singleShot(0, view.get(), [&] {
        const QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Rescans that find new battery figures too, while the menu waits for the user.
        setAndroidDetails(turboPhoneUdid, { 16, { phoneInternalVolume, sdCardVolume } });
        manager->refreshStorageInfo();
        rescanned = rescans(4);
        openAfterRescans = menu && menu->isVisible();
        if (menu && !menu->actions().isEmpty()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
            // The choice took the favourite away: the row waits for its menu to end before it goes.
            QCoreApplication::processEvents();
            rowKeptWhileOpen = !row.isNull();
        }
        // Whatever happened, the menu's loop ends here.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(12, 8), row->mapToGlobal(QPoint(12, 8)));
    QCoreApplication::sendEvent(row, &request);

    EXPECT_TRUE(rescanned);
    EXPECT_TRUE(openAfterRescans);
    EXPECT_TRUE(rowKeptWhileOpen);
    EXPECT_EQ(namesOf(model->favorites()), QStringList({ "Music" }));
    EXPECT_TRUE(waitUntil([&] { return row.isNull(); })) << "gone once its menu has ended";
    settle();
    ASSERT_EQ(all<FavoriteRow>().size(), 1);
    EXPECT_EQ(all<FavoriteRow>()[0]->favorite().name, "Music");
}

TEST_F(DeviceListViewRescanTest, NewFiguresAreShownInTheRowsTheUserIsUsing)
{
    loadDevices();
    addFavorite(iPhoneUdid, "Reports", "/Documents/Reports", "com.example.notes", "Notes");
    model->selectDevice(iPhone());
    listen();
    QPointer<DeviceRow> iPhoneRow = rowOf(iPhoneUdid);
    QPointer<DeviceRow> turboRow = rowOf(turboPhoneUdid);
    QPointer<FavoriteRow> favorite = all<FavoriteRow>().value(0);
    ASSERT_TRUE(iPhoneRow && turboRow && favorite);
    const QString summaryBefore = iPhoneRow->findChild<QLabel*>("storageSummary")->text();

    // The storage popover of the iPhone's row stays open.
    QPointer<StorageInfoButton> info = iPhoneRow->findChild<StorageInfoButton*>();
    ASSERT_TRUE(info);
    info->click();
    ASSERT_TRUE(info->isPopoverShown());
    changeFigures(50'000'000'000, 40);
    ASSERT_TRUE(rescans(2));
    EXPECT_TRUE(info && info->isPopoverShown());
    EXPECT_NE(iPhoneRow->findChild<QLabel*>("storageSummary")->text(), summaryBefore)
        << "the figures are the new ones";
    if (info)
        info->popover()->close();

    // A drag of files keeps its highlight over the favourite.
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(adb.writeScratchFile("report.pdf", "pdf")) });
    QDragEnterEvent enter(QPoint(10, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(favorite, &enter);
    ASSERT_TRUE(favorite->isDropTargeted());
    changeFigures(40'000'000'000, 41);
    ASSERT_TRUE(rescans(2));
    ASSERT_TRUE(favorite);
    EXPECT_TRUE(favorite->isDropTargeted());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(favorite, &leave);

    // A click whose release comes after the change is still a click.
    QSignalSpy opened(model.get(), &DeviceSidebarModel::favoriteOpened);
    QTest::mousePress(favorite, Qt::LeftButton, {}, QPoint(12, 8));
    changeFigures(30'000'000'000, 42);
    ASSERT_TRUE(favorite);
    QTest::mouseRelease(favorite, Qt::LeftButton, {}, QPoint(12, 8));
    EXPECT_EQ(opened.size(), 1);

    EXPECT_EQ(rowOf(iPhoneUdid), iPhoneRow.data());
    EXPECT_EQ(rowOf(turboPhoneUdid), turboRow.data());
}

TEST_F(DeviceListViewRescanTest, ReorderingByDragWorksEveryTimeWhileRescansRun)
{
    loadDevices();
    for (const char* name : { "A", "B", "C" })
        addFavorite(turboPhoneUdid, name, QStringLiteral("/sdcard/") + name);
    model->selectDevice(turboPhone());
    listen();

    // Each drag takes the last favourite to the top, with rescans while it hovers.
    const QStringList orders[] = { { "C", "A", "B" }, { "B", "C", "A" }, { "A", "B", "C" } };
    for (const QStringList& expected : orders) {
        SCOPED_TRACE(expected.join(QString()).toStdString());
        QPointer<FavoritesSection> section = view->findChild<FavoritesSection*>();
        ASSERT_TRUE(section);
        const std::unique_ptr<QMimeData> dragged(FavoriteReorder::makeMimeData({ turboPhoneUdid, 2 }));
        const QPoint top(10, section->rows()[0]->geometry().top() + 1);
        QDragEnterEvent enter(top, Qt::MoveAction, dragged.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(section, &enter);
        ASSERT_TRUE(enter.isAccepted());

        ASSERT_TRUE(rescans(3));
        ASSERT_TRUE(section) << "the drag's target is still there";
        QDropEvent drop(QPointF(top), Qt::MoveAction, dragged.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(section, &drop);
        EXPECT_TRUE(drop.isAccepted());
        settle();
        EXPECT_EQ(namesOf(model->favorites()), expected);
        QStringList shown;
        for (const FavoriteRow* row : section->rows())
            shown.append(row->favorite().name);
        EXPECT_EQ(shown, expected);
        for (int offset = 0; offset < section->rows().size(); ++offset)
            EXPECT_EQ(section->rows()[offset]->offset(), offset);
    }
}

} // namespace
