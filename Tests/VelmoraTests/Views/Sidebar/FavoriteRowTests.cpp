/*
 * Exercises the sidebar FavoriteRow: its name and app-name labels, how it reacts to drags of local
 * files, of reorder data and of browser file promises, whether it takes drops, click and keyboard
 * activation, and its one-item context menu. Drags are delivered by sending synthetic enter, move,
 * leave and drop events straight to the row. The context menu runs its own event loop, so work
 * inside it is scheduled with zero-delay timers that find the menu as the active popup. All rows
 * share one FavoriteDropHandler that has no queue.
 */
#include "ViewModels/Sidebar/FavoriteDropHandler.h"
#include "ViewModels/Sidebar/FavoriteReorder.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Browser/FilePromiseMimeData.h"
#include "Views/Sidebar/FavoriteRow.h"
#include "Views/Components/SymbolView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A favourite of device P1 for the camera folder; appName stays unset unless given, and the first
// test expects an empty string to count as no app name.
DeviceFavorite favorite(const std::optional<QString>& appName = std::nullopt)
{
    DeviceFavorite result;
    result.id = QUuid::createUuid();
    result.deviceUDID = QStringLiteral("P1");
    result.name = QStringLiteral("Camera");
    result.path = QStringLiteral("/sdcard/DCIM/Camera");
    result.appName = appName;
    return result;
}

// An Android device whose udid matches the favourite's deviceUDID.
DeviceInfo phone()
{
    DeviceInfo info;
    info.udid = QStringLiteral("P1");
    info.platform = DevicePlatform::android;
    return info;
}

class FavoriteRowTest : public testing::Test {
protected:
    // No queue: drops are taken and nothing is queued (the queueing is the handler's, tested there).
    FavoriteDropHandler handler { nullptr };
};

// Sends a drag event of the given type at (10, 5), offering copy and move; any type other than
// DragEnter or Drop becomes a DragLeave, which carries no data.
void sendDrag(QWidget& target, const QMimeData& mimeData, QEvent::Type type)
{
    const QPoint at(10, 5);
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, &mimeData, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&target, &event);
    } else if (type == QEvent::Drop) {
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mimeData, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&target, &event);
    } else {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(&target, &event);
    }
}

TEST_F(FavoriteRowTest, NameAndAppNameLines)
{
    const FavoriteRow plain(favorite(), phone(), 0, handler);
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("favoriteName"))->text(), "Camera");
    EXPECT_FALSE(plain.findChild<QLabel*>(QStringLiteral("favoriteAppName")));
    EXPECT_FALSE(FavoriteRow(favorite(QString()), phone(), 0, handler)
                     .findChild<QLabel*>(QStringLiteral("favoriteAppName")))
        << "an empty app name shows a single line";
    // Markup in the app name shows literally and is kept whole in the tooltip.
    const FavoriteRow withApp(favorite(QStringLiteral("<b>Notes</b>")), phone(), 0, handler);
    const auto* app = withApp.findChild<QLabel*>(QStringLiteral("favoriteAppName"));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->textFormat(), Qt::PlainText);
    EXPECT_EQ(app->toolTip(), "<b>Notes</b>");
}

TEST_F(FavoriteRowTest, FilesHoveringHighlightTheRowAndOtherDragsDoNot)
{
    FavoriteRow row(favorite(), phone(), 0, handler);
    const auto* symbol = row.findChild<SymbolView*>(QStringLiteral("favoriteSymbol"));
    QMimeData text;
    text.setText(QStringLiteral("just text"));
    // Plain text carries no URLs, so the row is not targeted.
    sendDrag(row, text, QEvent::DragEnter);
    EXPECT_FALSE(row.isDropTargeted());

    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile("/tmp/a.jpg") });
    sendDrag(row, files, QEvent::DragEnter);
    EXPECT_TRUE(row.isDropTargeted());
    // While targeted, the folder symbol gains a plus badge; leaving restores folder.fill.
    EXPECT_EQ(symbol->symbolName(), "folder.badge.plus");
    sendDrag(row, files, QEvent::DragLeave);
    EXPECT_FALSE(row.isDropTargeted());
    EXPECT_EQ(symbol->symbolName(), "folder.fill");

    // A favourite being reordered is for the section, not for the row.
    const std::unique_ptr<QMimeData> reorder(FavoriteReorder::makeMimeData({ "P1", 1 }));
    sendDrag(row, *reorder, QEvent::DragEnter);
    EXPECT_FALSE(row.isDropTargeted());
}

TEST_F(FavoriteRowTest, ADropEndsTheHighlightAndIsTaken)
{
    FavoriteRow row(favorite(), phone(), 0, handler);
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile("/tmp/a.jpg") });
    sendDrag(row, files, QEvent::DragEnter);
    // Only CopyAction is offered here; the row accepts the drop, keeps copy as the action and ends
    // its highlight.
    QDropEvent drop(QPointF(10, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&row, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_FALSE(row.isDropTargeted());
}

TEST_F(FavoriteRowTest, ClickOpensAndTheMenuRemoves)
{
    FavoriteRow row(favorite(), phone(), 0, handler);
    row.resize(200, 30);
    QSignalSpy clicks(&row, &FavoriteRow::clicked);
    QSignalSpy removals(&row, &FavoriteRow::removeRequested);
    // A mouse click and, once the row has focus, Return and Space each emit clicked.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks.size(), 1);
    row.setFocus();
    QTest::keyClick(&row, Qt::Key_Return);
    QTest::keyClick(&row, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 3) << "Return and Space choose it too";

    // The context menu holds the one item; choosing it asks for the removal.
    QStringList offered;
    bool busyWhileOpen = false;
    // Runs once the menu's own loop is spinning: it records whether the row reports busy, collects
    // the offered texts, triggers the first action and closes the popup so that sendEvent can
    // return.
    QTimer::singleShot(0, &row, [&] {
        busyWhileOpen = row.isBusy();
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions())
                offered.append(action->text());
            if (!menu->actions().isEmpty())
                menu->actions()[0]->trigger();
        }
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    // Delivered synchronously, so sendEvent returns only after the menu closes and the checks
    // below see its results.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 10), row.mapToGlobal(QPoint(20, 10)));
    QCoreApplication::sendEvent(&row, &request);
    EXPECT_EQ(offered, QStringList({ "Remove from Favorites" }));
    EXPECT_TRUE(busyWhileOpen);
    // The row is busy only while its menu is open.
    EXPECT_FALSE(row.isBusy());
    EXPECT_EQ(removals.size(), 1);
}

TEST_F(FavoriteRowTest, ARowWhoseWindowClosesWhileItsMenuIsOpenGoesAndTheMenuEnds)
{
    // A heap window deleted on close; the row is its child, so closing the window deletes the row
    // too.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* row = new FavoriteRow(favorite(), phone(), 0, handler, window);
    // QPointer turns null when the row is deleted, so the test can check that without touching
    // freed memory.
    const QPointer<FavoriteRow> watched(row);
    QPointer<QMenu> menu;
    // Queued on the row, it runs inside the menu's loop and closes the window from there.
    QTimer::singleShot(0, row, [&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The window goes in the menu's own event loop; the menu ends after it.
        QObject::connect(window, &QObject::destroyed, [&menu] {
            if (menu)
                menu->close();
        });
        window->close();
    });

    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 10), row->mapToGlobal(QPoint(20, 10)));
    QCoreApplication::sendEvent(row, &request);

    // The row was deleted along with its window.
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(menu.isNull()) << "the menu is deleted with its loop";
}

TEST_F(FavoriteRowTest, ADragOfBrowserEntriesIsNotOfferedAndFetchesNothing)
{
    FavoriteRow row(favorite(), phone(), 0, handler);
    FileItem photo;
    photo.name = QStringLiteral("photo.jpg");
    photo.path = QStringLiteral("/sdcard/DCIM/photo.jpg");
    // Counts calls to the callback that supplies the folder for the promised files.
    int fetches = 0;
    // Asking this drag for its URLs would make a folder for the promised files first.
    FilePromiseMimeData entries(nullptr, phone().udid,
        { FilePromisePayload(photo, true, nullptr, QPointer<TransferViewModel>(), phone()) },
        [&fetches]() -> QString {
            ++fetches;
            throw std::runtime_error("no folder in this test");
        });
    sendDrag(row, entries, QEvent::DragEnter);
    EXPECT_FALSE(row.isDropTargeted());
    // A move event with the same data is left unaccepted too.
    QDragMoveEvent move(QPoint(10, 5), Qt::CopyAction, &entries, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&row, &move);
    EXPECT_FALSE(move.isAccepted());
    sendDrag(row, entries, QEvent::Drop);
    // Neither the enter, the move nor the drop asked the promise data for its folder.
    EXPECT_EQ(fetches, 0);
}

} // namespace
