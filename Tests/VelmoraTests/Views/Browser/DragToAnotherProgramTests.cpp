// Entries dragged out of the browser onto another program, on a real X display: the browser's window
// (drag-out-source) and the receiving program (drop-receiver, which takes a drop as a file manager does
// and asks once for the file list) each run in a process of their own, and the pointer and keyboard are
// moved through the X server's test extension, as a mouse and a keyboard move them. Files come from the
// simulated iPhone, the fake adb tool and the simulated MTP phone; the application quits, or its last
// window closes, while the receiver waits for a file.
//
// The display is the virtual X server that scripts/test.sh starts; without one these tests are skipped.

#include "Fixtures/TalkingProcess.h"
#include "Fixtures/VirtualDisplay.h"
#include "VelmoraTests/Services/Sync/SyncRunTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

using namespace SyncRunTesting;

namespace {

// Where the receiver's window is: right of the source's window, which the application opens at the
// screen's top left at 1200 by 800 (the screen is 1920 by 1080).
const QPoint receiverCorner(1300, 100);
const QSize receiverSize(400, 400);

// Every entry below folder as "<relative path>/" for folders and "<relative path>=<size>:<hash>" for
// files, sorted.
QStringList treeOf(const QString& folder)
{
    QStringList entries;
    const QDir root(folder);
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        const QString relative = root.relativeFilePath(entry.filePath());
        if (entry.isDir()) {
            entries.append(relative + '/');
            continue;
        }
        QFile file(entry.filePath());
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        entries.append(QStringLiteral("%1=%2:%3").arg(relative).arg(bytes.size()).arg(qHash(bytes)));
    }
    entries.sort();
    return entries;
}

// The files anywhere below folder, by relative path.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files.append(QDir(folder).relativeFilePath(walk.next()));
    return files;
}

// The content folder, the receiver on the display, and the source the test starts; Param tells the rows.
template <typename Param> class DragToAnotherProgramFixture : public ::testing::TestWithParam<Param> {
protected:
    // The phone's folder: three files, a folder with subfolders, and a file big enough to be held midway.
    DragToAnotherProgramFixture()
    {
        write("a.txt", pattern(3000, 'a'));
        write("b.txt", pattern(70'000, 'b'));
        write("c.txt", pattern(1'500'000, 'c'));
        write("Album/cover.jpg", pattern(40'000, 'k'));
        write("Album/Trip/day1.jpg", pattern(250'000, 'd'));
        write("Album/Trip/Night/moon.jpg", pattern(9000, 'm'));
        write("big.bin", pattern(3 * 1024 * 1024, 'z'));
        QDir().mkpath(receiverFolder());
        QDir().mkpath(m_folders.filePath("tmp"));
        // A runtime folder must be the user's alone.
        QDir().mkpath(m_folders.filePath("runtime"));
        QFile::setPermissions(
            m_folders.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void SetUp() override
    {
        if (!m_display)
            GTEST_SKIP() << "no virtual X display: scripts/test.sh starts one and names it in "
                         << VirtualDisplay::variable;
        ASSERT_TRUE(startReceiver());
    }

    QString contentFolder() const { return m_folders.filePath("content"); }
    QString receiverFolder() const { return m_folders.filePath("received"); }
    // Where the source makes a folder for each drag's files.
    QString dragsFolder() const
    {
        return m_folders.filePath(QStringLiteral("tmp/velmora-%1/VelmoraDrags").arg(::getuid()));
    }

    bool startReceiver()
    {
        m_receiver = std::make_unique<TalkingProcess>(QStringLiteral(VELMORA_DROP_RECEIVER_PROGRAM),
            QStringList { "--folder", receiverFolder(), "--geometry",
                QStringLiteral("%1,%2,%3,%4")
                    .arg(receiverCorner.x())
                    .arg(receiverCorner.y())
                    .arg(receiverSize.width())
                    .arg(receiverSize.height()) },
            m_display->environment());
        const bool ready = m_receiver->waitForLine("ready ").has_value();
        EXPECT_TRUE(ready) << "the receiver said: " << m_receiver->lines().join(" | ").toStdString();
        return ready;
    }

    // The source, its window shown with the phone's folder listed.
    bool startSource(const QStringList& arguments)
    {
        QProcessEnvironment environment = m_display->environment();
        // The source's private, state and settings folders are the test's.
        environment.insert("TMPDIR", m_folders.filePath("tmp"));
        environment.insert("XDG_STATE_HOME", m_folders.filePath("state"));
        environment.insert("XDG_CONFIG_HOME", m_folders.filePath("config"));
        environment.insert("XDG_RUNTIME_DIR", m_folders.filePath("runtime"));
        m_source = std::make_unique<TalkingProcess>(QStringLiteral(VELMORA_DRAG_OUT_SOURCE_PROGRAM),
            QStringList { "--content", contentFolder() } + arguments, environment);
        const bool ready = m_source->waitForLine("ready").has_value();
        EXPECT_TRUE(ready) << "the source said: " << m_source->lines().join(" | ").toStdString();
        return ready;
    }

    // Presses the entry's row, drags it onto the receiver's window and, once the receiver has told the
    // source that it takes the drop, lets go: the drop.
    void dragOntoReceiver(const QString& name)
    {
        const std::optional<QString> said = m_source->waitForLine("entry " + name + ' ');
        ASSERT_TRUE(said);
        const QStringList parts = said->split(' ');
        const int x = parts.at(parts.size() - 2).toInt();
        const int y = parts.last().toInt();
        const QPoint target = receiverCorner + QPoint(receiverSize.width() / 2, receiverSize.height() / 2);
        ASSERT_TRUE(m_display->input({ "mousemove", QString::number(x), QString::number(y), "mousedown", "1",
            "mousemove", QString::number(x + 12), QString::number(y), "mousemove",
            QString::number(target.x()), QString::number(target.y()) }));
        ASSERT_TRUE(m_receiver->waitForLine("status accept"))
            << "the receiver said: " << m_receiver->lines().join(" | ").toStdString();
        ASSERT_TRUE(m_display->input({ "mouseup", "1" }));
    }

    // The receiver has taken the files and finished the drop; what it listed, in the order of the list.
    QStringList receivedItems()
    {
        if (!m_receiver->waitForLine("finished")) {
            ADD_FAILURE() << "the receiver said: " << m_receiver->lines().join(" | ").toStdString();
            return {};
        }
        QStringList items;
        for (const QString& line : m_receiver->lines()) {
            if (line.startsWith("item "))
                items.append(QFileInfo(line.mid(5)).fileName());
        }
        return items;
    }

    // The last state the source told for the job of that entry, once its queue's work has ended.
    QString finalStateOf(const QString& name)
    {
        if (!m_source->waitForLine("idle"))
            return QStringLiteral("(the queue's work did not end)");
        return m_source->lastLine("job " + name + ' ')
            .value_or("job " + name + " (none)")
            .mid(5 + name.size());
    }

    void write(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = contentFolder() + '/' + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir m_folders;
    std::optional<VirtualDisplay> m_display = VirtualDisplay::given();
    std::unique_ptr<TalkingProcess> m_receiver;
    std::unique_ptr<TalkingProcess> m_source;
};

// ---- Files reach the receiver ----

class DragToAnotherProgramOnADisplayTest : public DragToAnotherProgramFixture<Peer> {
protected:
    static QString peerArgument()
    {
        switch (GetParam()) {
        case Peer::iOS:
            return QStringLiteral("ios");
        case Peer::adb:
            return QStringLiteral("adb");
        case Peer::mtp:
            return QStringLiteral("mtp");
        }
        return {};
    }
};

TEST_P(DragToAnotherProgramOnADisplayTest, ThreeSelectedFilesArriveWhole)
{
    ASSERT_TRUE(startSource({ "--peer", peerArgument(), "--select", "a.txt,b.txt,c.txt" }));

    dragOntoReceiver("b.txt");

    EXPECT_EQ(receivedItems(), QStringList({ "a.txt", "b.txt", "c.txt" }));
    const QStringList sent = treeOf(contentFolder()).filter(QRegularExpression("^[abc]\\.txt="));
    EXPECT_EQ(treeOf(receiverFolder()), sent);
    for (const QString& name : { "a.txt", "b.txt", "c.txt" })
        EXPECT_EQ(finalStateOf(name), "Completed") << name.toStdString();
}

TEST_P(DragToAnotherProgramOnADisplayTest, AFolderArrivesWithItsSubfolders)
{
    ASSERT_TRUE(startSource({ "--peer", peerArgument() }));

    dragOntoReceiver("Album");

    EXPECT_EQ(receivedItems(), QStringList({ "Album" }));
    EXPECT_EQ(treeOf(receiverFolder() + "/Album"), treeOf(contentFolder() + "/Album"));
    EXPECT_EQ(finalStateOf("Album"), "Completed");
}

// A receiver waits only so long for the files; when it gives up it finishes its drop, and the platform
// lets go of the drag: the download it asked for would reach nobody.
TEST_P(DragToAnotherProgramOnADisplayTest, AReceiverThatGivesUpStopsTheDownloadAndNothingOfItStays)
{
    ASSERT_TRUE(startSource({ "--peer", peerArgument(), "--hold", "big.bin" }));
    dragOntoReceiver("big.bin");
    ASSERT_TRUE(m_receiver->waitForLine("asked"));
    ASSERT_TRUE(m_source->waitForLine("holding"));
    ASSERT_TRUE(m_source->waitForLine("job big.bin In Progress"));

    m_receiver->say("give-up");
    ASSERT_TRUE(m_receiver->waitForLine("gave-up"));
    ASSERT_TRUE(m_source->waitForLine("job big.bin Cancelled"))
        << "the source said: " << m_source->lines().join(" | ").toStdString();
    // The simulated phones hold their answer until released, as a phone streams on until the client
    // stops reading; the held adb tool is ended by the stop itself.
    if (GetParam() != Peer::adb)
        m_source->say("release");

    EXPECT_EQ(finalStateOf("big.bin"), "Cancelled");
    EXPECT_EQ(filesBelow(dragsFolder()), QStringList());
    EXPECT_EQ(treeOf(dragsFolder()), QStringList()) << "the drag's own folder goes too";
    EXPECT_EQ(treeOf(receiverFolder()), QStringList());
}

// The pane that began the drag goes (the user opens another app) while the receiver waits for its file.
TEST_P(DragToAnotherProgramOnADisplayTest, AFileStillArrivesWhenItsPaneGoesMeanwhile)
{
    ASSERT_TRUE(startSource({ "--peer", peerArgument(), "--hold", "big.bin" }));
    dragOntoReceiver("big.bin");
    ASSERT_TRUE(m_receiver->waitForLine("asked"));
    ASSERT_TRUE(m_source->waitForLine("holding"));

    m_source->say("close-pane");
    ASSERT_TRUE(m_source->waitForLine("pane closed"));
    m_source->say("release");

    EXPECT_EQ(receivedItems(), QStringList({ "big.bin" }));
    EXPECT_EQ(treeOf(receiverFolder()), treeOf(contentFolder()).filter(QRegularExpression("^big\\.bin=")));
    EXPECT_EQ(finalStateOf("big.bin"), "Completed");
}

INSTANTIATE_TEST_SUITE_P(Peers, DragToAnotherProgramOnADisplayTest, allPeers(), peerTestName);

// ---- The application ends while a receiver waits ----

// How the user ends the application.
enum class Ending { ctrlQ, lastWindowClosed };

void PrintTo(Ending ending, std::ostream* out)
{
    *out << (ending == Ending::ctrlQ ? "CtrlQ" : "LastWindowClosed");
}

using QuitWhileAReceiverWaitsOnADisplayTest = DragToAnotherProgramFixture<Ending>;

TEST_P(QuitWhileAReceiverWaitsOnADisplayTest, TheApplicationEndsWithStatusZeroAndLeavesNoPartOfTheDownload)
{
    ASSERT_TRUE(startSource(
        { "--application", "--settings", m_folders.filePath("settings.ini"), "--hold", "big.bin" }));
    const std::optional<QString> window = m_source->waitForLine("window ");
    ASSERT_TRUE(window);
    const QString windowId = window->mid(7);
    dragOntoReceiver("big.bin");
    ASSERT_TRUE(m_receiver->waitForLine("asked"));
    ASSERT_TRUE(m_source->waitForLine("holding"));
    ASSERT_TRUE(m_source->waitForLine("job big.bin In Progress"));

    if (GetParam() == Ending::ctrlQ) {
        // The main window gets the keyboard, as a click on it gives it.
        ASSERT_TRUE(m_display->input({ "windowfocus", "--sync", windowId }));
        ASSERT_TRUE(m_display->input({ "key", "ctrl+q" }));
    } else {
        ASSERT_TRUE(m_display->askToClose(windowId.toUInt()));
    }

    ASSERT_TRUE(m_source->waitForEnd());
    EXPECT_EQ(m_source->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_source->exitCode(), 0);
    // What the download wrote so far went with it.
    EXPECT_EQ(filesBelow(dragsFolder()), QStringList());
    EXPECT_EQ(treeOf(receiverFolder()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Endings, QuitWhileAReceiverWaitsOnADisplayTest,
    ::testing::Values(Ending::ctrlQ, Ending::lastWindowClosed));

} // namespace
