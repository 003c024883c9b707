// The browser pane over a phone in Turbo Mode, whose folder holds names that differ only in blanks at
// their ends: each row is its own file, and deleting, renaming, downloading or previewing a row acts on
// that file alone; a deletion that removed nothing shows as a failure.

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace DeviceFileServiceTesting;
using FileBrowserTesting::namesOf;

namespace {

using Status = TransferJob::TransferStatus;

class BrowserNamesWithBlankEndsTest : public TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        ASSERT_TRUE(fake.writeFile("Notes/notes.txt", "abc"));
        ASSERT_TRUE(fake.writeFile("Notes/notes.txt ", "abcde"));
        ASSERT_TRUE(fake.writeFile("Notes/ lead.txt", "lead"));
        transfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        controller.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        transfers.reset();
        EXPECT_TRUE(printed.isEmpty()) << printed.join('\n').toStdString();
        TransferFixture::TearDown();
    }

    // The pane on /sdcard/Notes of the phone in Turbo Mode, listed.
    FileBrowserViewModel& openNotes()
    {
        FileBrowserController::Inputs inputs;
        inputs.device = turbo;
        inputs.initialAndroidPath = QStringLiteral("/sdcard/Notes");
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = &service();
        browsing.printLine = [this](const QString& line) { printed.append(line); };
        controller = std::make_unique<FileBrowserController>(
            inputs, FileBrowserController::Environment {}, *transfers, browsing);
        EXPECT_TRUE(settle(controller->initializeConnection()));
        return controller->viewModel();
    }
    template <typename T> static bool settle(const QFuture<T>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    FileItem shown(const QString& name) const
    {
        return FileBrowserTesting::shownItem(controller->viewModel(), name);
    }
    QStringList shownNames() const
    {
        QStringList names = namesOf(controller->viewModel().filteredItems());
        names.sort();
        return names;
    }
    QByteArray phoneFile(const QString& relativePath) const
    {
        return contentOf(fake.storageFilePath(relativePath));
    }
    bool onPhone(const QString& relativePath) const
    {
        return QFileInfo(fake.storageFilePath(relativePath)).exists();
    }

    std::unique_ptr<TransferViewModel> transfers;
    std::unique_ptr<FileBrowserController> controller;
    QStringList printed;
};

TEST_F(BrowserNamesWithBlankEndsTest, EachRowIsItsOwnFile)
{
    FileBrowserViewModel& browser = openNotes();
    EXPECT_EQ(shownNames(), QStringList({ " lead.txt", "notes.txt", "notes.txt " }));
    EXPECT_EQ(shown("notes.txt ").path, "/sdcard/Notes/notes.txt ");
    EXPECT_EQ(shown("notes.txt ").size, 5);
    EXPECT_EQ(shown(" lead.txt").path, "/sdcard/Notes/ lead.txt");

    const QFuture<QList<FileItem>> deleting = browser.deleteItems({ shown("notes.txt ").id() });
    ASSERT_TRUE(settle(deleting));
    EXPECT_EQ(namesOf(deleting.result()), QStringList({ "notes.txt " }));
    EXPECT_EQ(browser.operationFailures(), QStringList());
    EXPECT_FALSE(onPhone("Notes/notes.txt "));
    EXPECT_EQ(phoneFile("Notes/notes.txt"), "abc");
    EXPECT_EQ(shownNames(), QStringList({ " lead.txt", "notes.txt" }));

    ASSERT_TRUE(settle(browser.renameItem(shown(" lead.txt"), "led.txt")));
    EXPECT_EQ(browser.operationFailures(), QStringList());
    EXPECT_EQ(phoneFile("Notes/led.txt"), "lead");
    EXPECT_FALSE(onPhone("Notes/ lead.txt"));
    EXPECT_EQ(phoneFile("Notes/notes.txt"), "abc");
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(BrowserNamesWithBlankEndsTest, ADownloadSavesTheBytesOfItsOwnRow)
{
    openNotes();
    const QString folder = local.filePath("downloads");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<QUuid> jobs
        = controller->download({ shown("notes.txt ").id(), shown(" lead.txt").id() }, folder);
    ASSERT_EQ(jobs.size(), 2);
    ASSERT_TRUE(waitUntil([&] {
        for (const TransferJob& job : transfers->jobs()) {
            if (job.status != Status::completed && job.status != Status::failed)
                return false;
        }
        return !transfers->isBusy();
    }));
    // The rows of the queue: each under its own name, each done.
    QStringList rows;
    for (const QUuid& id : jobs) {
        const TransferJob job = transfers->job(id).value_or(TransferJob());
        rows.append("[" + job.sourcePath + "] -> " + QDir(folder).relativeFilePath(job.destinationPath) + ": "
            + rawValue(job.status) + job.error.value_or(QString()));
    }
    rows.sort();
    EXPECT_EQ(rows,
        QStringList({ "[ lead.txt] ->  lead.txt: Completed", "[notes.txt ] -> notes.txt : Completed" }));
    EXPECT_EQ(treeOf(folder), QStringList({ " lead.txt=lead", "notes.txt =abcde" }));
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(BrowserNamesWithBlankEndsTest, APreviewCopiesItsOwnRow)
{
    openNotes();
    const StagedItem staged = service().stageItemForDrag(shown("notes.txt "), turbo);
    const QString path = offMainThread([&] { return staged.waitForFile(); });
    EXPECT_EQ(QFileInfo(path).fileName(), "notes.txt ");
    EXPECT_EQ(contentOf(path), "abcde");
}

// The row's file went from the phone after the folder was listed: with nothing else there, and with the
// name's twin still there. Nothing was deleted, and the pane says so.
TEST_F(BrowserNamesWithBlankEndsTest, ADeletionThatRemovedNothingIsAFailure)
{
    const struct {
        const char* name;
        QString twin; // a file left in the folder beside the gone one, empty for none
    } cases[] = {
        { "alone", QString() },
        { "beside its twin", QStringLiteral("only.txt") },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(fake.storageFilePath("Notes")).removeRecursively());
        ASSERT_TRUE(fake.writeFile("Notes/only.txt ", "gone"));
        if (!row.twin.isEmpty()) {
            ASSERT_TRUE(fake.writeFile("Notes/" + row.twin, "stays"));
        }
        FileBrowserViewModel& browser = openNotes();
        const FileItem item = shown("only.txt ");
        ASSERT_TRUE(QFile::remove(fake.storageFilePath("Notes/only.txt ")));

        const QFuture<QList<FileItem>> deleting = browser.deleteItems({ item.id() });
        ASSERT_TRUE(settle(deleting));
        EXPECT_EQ(deleting.result(), QList<FileItem>());
        EXPECT_EQ(browser.operationFailures(),
            QStringList(
                { "Failed to delete only.txt : File I/O error: Not found: /sdcard/Notes/only.txt " }));
        if (!row.twin.isEmpty()) {
            EXPECT_EQ(phoneFile("Notes/" + row.twin), "stays");
        }
        // The phone said that nothing was there: MTP was not asked to delete anything in its place.
        const std::vector<std::uint16_t> codes = commandCodes(phone);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), rawValue(MTPOperationCode::deleteObject)), 0);
    }
}

// A link whose target is gone is still there to delete, though nothing is where it leads.
TEST_F(BrowserNamesWithBlankEndsTest, ALinkThatLeadsNowhereIsDeleted)
{
    ASSERT_TRUE(QFile::link(fake.storageFilePath("Notes/gone"), fake.storageFilePath("Notes/latest ")));
    FileBrowserViewModel& browser = openNotes();
    const QFuture<QList<FileItem>> deleting = browser.deleteItems({ shown("latest ").id() });
    ASSERT_TRUE(settle(deleting));
    EXPECT_EQ(namesOf(deleting.result()), QStringList({ "latest /" }));
    EXPECT_EQ(browser.operationFailures(), QStringList());
    EXPECT_FALSE(QFileInfo(fake.storageFilePath("Notes/latest ")).isSymLink());
    EXPECT_EQ(shownNames(), QStringList({ " lead.txt", "notes.txt", "notes.txt " }));
}

// When the tool's removal fails, the phone is asked over MTP, which finds the row's file by its path as
// listed, not the file whose name lacks the blank.
TEST_F(BrowserNamesWithBlankEndsTest, ARemovalCarriedOnOverMTPTakesTheRowsOwnFile)
{
    const std::uint32_t notes = phone.addFolder(storage, root, "Notes");
    phone.addFile(storage, notes, "notes.txt", toBytes("abc"));
    phone.addFile(storage, notes, "notes.txt ", toBytes("abcde"));
    FileBrowserViewModel& browser = openNotes();
    fake.setResponse({ "shell", DeviceFileService::deleteCommandLine("/sdcard/Notes/notes.txt ") }, {}, 1);

    const QFuture<QList<FileItem>> deleting = browser.deleteItems({ shown("notes.txt ").id() });
    ASSERT_TRUE(settle(deleting));
    EXPECT_EQ(browser.operationFailures(), QStringList());
    EXPECT_FALSE(phone.find(storage, "Notes/notes.txt "));
    EXPECT_EQ(phoneContent("Notes/notes.txt"), "abc");
    EXPECT_EQ(transportsMade, 1);
}

} // namespace
