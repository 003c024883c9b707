// The preview window and its manager, offscreen: what it shows for a picture, a text and another file,
// the keys pressed in it, and its closing.

#include "Views/Preview/QuickLookPreviewManager.h"
#include "Views/Preview/QuickLookPreviewWindow.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder holding a picture, a text and a file of a third kind,
// plus a new manager.
class QuickLookPreviewManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Its 64 by 48 size is checked once it is previewed.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(folder.filePath("IMG_0001.png")));
        write("notes.txt", "Shopping list\nbread\n");
        write("setup.apk", QByteArray("PK\x03\x04", 4) + QByteArray(100, '\x02'));
    }

    // An ASSERT failing here only returns from this helper; the test goes on.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString path(const QString& name) const { return folder.filePath(name); }
    // Builds a key-press event and hands it straight to the manager; the result says whether the
    // manager took the key.
    bool pressInPanel(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return manager.handlePanelEvent(&event);
    }

    QTemporaryDir folder;
    QuickLookPreviewManager manager;
};

TEST_F(QuickLookPreviewManagerTest, NewManagerIsClosedWithoutItemsOrWindow)
{
    EXPECT_FALSE(manager.isOpen());
    EXPECT_EQ(manager.numberOfPreviewItems(), 0);
    EXPECT_EQ(manager.previewItem(0), std::nullopt);
    EXPECT_EQ(manager.window(), nullptr);
}

TEST_F(QuickLookPreviewManagerTest, ShowsAPictureATextOrTheFacts)
{
    struct Case {
        const char* name;
        const char* page;
    };
    // One manager serves all three rows, so later rows preview into the window already open.
    for (const Case& row : { Case { "IMG_0001.png", "quickLookImage" }, Case { "notes.txt", "quickLookText" },
             Case { "setup.apk", "quickLookFacts" } }) {
        SCOPED_TRACE(row.name);
        manager.preview(path(row.name));

        ASSERT_NE(manager.window(), nullptr);
        EXPECT_TRUE(manager.window()->isVisible());
        EXPECT_TRUE(manager.window()->windowFlags().testFlag(Qt::Tool));
        EXPECT_EQ(manager.window()->currentPageName(), row.page);
        EXPECT_EQ(manager.window()->windowTitle(), row.name);
    }
}

TEST_F(QuickLookPreviewManagerTest, PreviewWhileOpenShowsTheNewFileInTheSameWindow)
{
    manager.preview(path("notes.txt"));
    QuickLookPreviewWindow* window = manager.window();
    // Waits until the window is shown, so the second preview reaches a window that is already on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    manager.preview(path("IMG_0001.png"));

    EXPECT_EQ(manager.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(manager.isOpen());
    EXPECT_EQ(manager.currentPreviewURL(), path("IMG_0001.png"));
    // With a single item, index 5 still yields the current file.
    EXPECT_EQ(manager.numberOfPreviewItems(), 1);
    EXPECT_EQ(manager.previewItem(5), path("IMG_0001.png"));
    EXPECT_EQ(window->document().image.size(), QSize(64, 48));
}

TEST_F(QuickLookPreviewManagerTest, CloseWithoutAWindowMakesNone)
{
    // Closing before any preview leaves the window uncreated.
    manager.close();

    EXPECT_FALSE(manager.isOpen());
    EXPECT_EQ(manager.window(), nullptr);
}

TEST_F(QuickLookPreviewManagerTest, CloseHidesTheWindowAndForgetsTheFile)
{
    manager.preview(path("notes.txt"));
    manager.close();

    EXPECT_FALSE(manager.isOpen());
    EXPECT_EQ(manager.currentPreviewURL(), std::nullopt);
    // The window is kept but hidden.
    EXPECT_FALSE(manager.window()->isVisible());
}

TEST_F(QuickLookPreviewManagerTest, SpaceAndEscapeAskTheBrowserWhenItListens)
{
    for (const int key : { Qt::Key_Space, Qt::Key_Escape }) {
        int requests = 0;
        // The callback is replaced on each pass, so each key counts from zero.
        manager.setOnCloseRequested([&] { ++requests; });
        manager.preview(path("notes.txt"));

        EXPECT_TRUE(pressInPanel(key));
        EXPECT_EQ(requests, 1);
        // The browser closes its own way; until then the panel stays.
        EXPECT_TRUE(manager.isOpen());
    }
}

TEST_F(QuickLookPreviewManagerTest, SpaceAndEscapeCloseThePanelWhenNobodyListens)
{
    for (const int key : { Qt::Key_Space, Qt::Key_Escape }) {
        // On the second pass this reopens the panel that the first key closed.
        manager.preview(path("notes.txt"));

        EXPECT_TRUE(pressInPanel(key));
        EXPECT_FALSE(manager.isOpen());
        EXPECT_EQ(manager.currentPreviewURL(), std::nullopt);
    }
}

TEST_F(QuickLookPreviewManagerTest, ArrowsMoveTheSelectionAndAreAlwaysTaken)
{
    manager.preview(path("notes.txt"));
    // With no navigation callback set, Down is still taken and the panel stays open.
    EXPECT_TRUE(pressInPanel(Qt::Key_Down));
    EXPECT_TRUE(manager.isOpen());

    QList<int> steps;
    manager.setOnNavigateSelection([&](int step) { steps.append(step); });
    EXPECT_TRUE(pressInPanel(Qt::Key_Down));
    EXPECT_TRUE(pressInPanel(Qt::Key_Up));
    EXPECT_EQ(steps, QList<int>({ 1, -1 }));
}

TEST_F(QuickLookPreviewManagerTest, OtherKeysAndEventsAreLeftToTheWindow)
{
    manager.preview(path("notes.txt"));

    EXPECT_FALSE(pressInPanel(Qt::Key_Return));
    EXPECT_FALSE(pressInPanel(Qt::Key_A));
    // Only key presses are handled: a Space release is passed on.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    EXPECT_FALSE(manager.handlePanelEvent(&release));
    EXPECT_TRUE(manager.isOpen());
}

TEST_F(QuickLookPreviewManagerTest, KeysPressedInTheWindowReachTheManager)
{
    int requests = 0;
    manager.setOnCloseRequested([&] { ++requests; });
    manager.preview(path("IMG_0001.png"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.window()));

    // The key goes to the window, not to handlePanelEvent, and still reaches the manager's close
    // request.
    QTest::keyClick(manager.window(), Qt::Key_Space);
    EXPECT_EQ(requests, 1);
}

TEST_F(QuickLookPreviewManagerTest, UserClosingTheWindowClosesWithoutCallingBack)
{
    int requests = 0;
    manager.setOnCloseRequested([&] { ++requests; });
    manager.preview(path("notes.txt"));

    // Closing the window itself closes the manager without calling the browser back.
    manager.window()->close();

    EXPECT_FALSE(manager.isOpen());
    EXPECT_EQ(manager.currentPreviewURL(), std::nullopt);
    EXPECT_EQ(requests, 0);
}

} // namespace
