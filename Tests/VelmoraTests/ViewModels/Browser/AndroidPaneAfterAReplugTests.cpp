// A browser pane on a phone over MTP whose entries were listed before the phone was unplugged and
// plugged in again: the phone then hands out its handles in another order, and what the user does with
// a shown entry (delete, rename, download, preview) still reaches that entry and no other.

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace DeviceFileServiceTesting;
using FileBrowserTesting::namesOf;

namespace {

class AndroidPaneAfterAReplugTest : public ServiceFixture {
protected:
    AndroidPaneAfterAReplugTest()
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        const std::uint32_t dcim = phone.addFolder(storage, root, "DCIM");
        phone.addFolder(storage, root, "Music");
        // a keeps a.jpg's handle, which after the replug belongs to b.jpg. Four A bytes against
        // six B bytes let each check tell the files apart by content.
        a = phone.addFile(storage, dcim, "a.jpg", bytes(4, 'A'));
        phone.addFile(storage, dcim, "b.jpg", bytes(6, 'B'));
    }

    // The pane opens on /sdcard/DCIM through the fixture's service, with printed lines collected
    // so a failing preview can show them.
    void SetUp() override
    {
        ASSERT_TRUE(local.isValid());
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = &service;
        browsing.printLine = [this](const QString& line) { printed.append(line); };
        browsing.privateRoot = privateRoot.filePath("pane");
        FileBrowserController::Inputs inputs;
        inputs.device = mtp;
        inputs.initialAndroidPath = QStringLiteral("/sdcard/DCIM");
        controller = std::make_unique<FileBrowserController>(
            inputs, FileBrowserController::Environment {}, transfers, browsing);
    }

    // Order matters: transfers must be idle before the controller goes, and queued events run
    // after it is destroyed. Only then come the checks that all transports were released and that
    // the simulated phone recorded no violations.
    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
        controller.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // The pane shows DCIM; then the phone is unplugged and plugged in again, and gives the shown a.jpg's
    // handle to b.jpg.
    void showDCIMThenPlugInAgain()
    {
        const QFuture<void> connecting = controller->initializeConnection();
        ASSERT_TRUE(waitUntil([&] { return connecting.isFinished(); }));
        ASSERT_EQ(namesOf(pane().filteredItems()), QStringList({ "a.jpg", "b.jpg" }));
        // The check below makes sure each test runs after the handle held in a has come to name
        // b.jpg.
        phone.plugInAgain();
        ASSERT_EQ(phone.object(a)->name, "b.jpg");
    }

    FileBrowserViewModel& pane() { return controller->viewModel(); }
    // The entry as the pane still lists it from before the replug; the pane is not reloaded in
    // between.
    FileItem shown(const QString& name) const
    {
        return FileBrowserTesting::shownItem(controller->viewModel(), name);
    }
    template <typename T> static bool settle(const QFuture<T>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    // Looks the file up by its current path on the phone, not by handle, and returns "(missing)"
    // when nothing is there, so expectations compare names with bytes.
    QByteArray phoneFile(const std::string& path) const
    {
        const std::optional<std::uint32_t> handle = phone.find(storage, path);
        if (!handle)
            return "(missing)";
        const std::vector<std::uint8_t> content = phone.object(*handle)->content;
        return QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size()));
    }
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Members are destroyed in reverse order, so the controller goes before the transfers and the
    // service it was given. The transfer backend wraps the same service the pane browses.
    DeviceFileService service { dependencies() };
    TransferViewModel transfers { std::make_shared<DeviceFileTransferBackend>(service) };
    std::unique_ptr<FileBrowserController> controller;
    QTemporaryDir local;
    QStringList printed;
    std::uint32_t storage = 0, a = 0;
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
};

// Deleting the listed a.jpg must remove a.jpg, even though its old handle now names b.jpg, and
// must leave b.jpg's six bytes and its row in place.
TEST_F(AndroidPaneAfterAReplugTest, DeletingTheShownFileDeletesThatFile)
{
    showDCIMThenPlugInAgain();
    pane().setSelectedItems({ shown("a.jpg").id() });
    ASSERT_TRUE(settle(pane().deleteItems(pane().selectedItems())));

    EXPECT_EQ(pane().operationFailures(), QStringList());
    EXPECT_EQ(phoneFile("DCIM/a.jpg"), "(missing)");
    EXPECT_EQ(phoneFile("DCIM/b.jpg"), "BBBBBB");
    EXPECT_EQ(namesOf(pane().filteredItems()), QStringList({ "b.jpg" }));
}

// The renamed file keeps a.jpg's bytes under c.jpg, and the list shows b.jpg and c.jpg in name
// order.
TEST_F(AndroidPaneAfterAReplugTest, RenamingTheShownFileRenamesThatFile)
{
    showDCIMThenPlugInAgain();
    ASSERT_TRUE(settle(pane().renameItem(shown("a.jpg"), "c.jpg")));

    EXPECT_EQ(pane().operationFailures(), QStringList());
    EXPECT_EQ(phoneFile("DCIM/c.jpg"), "AAAA");
    EXPECT_EQ(phoneFile("DCIM/b.jpg"), "BBBBBB");
    EXPECT_EQ(namesOf(pane().filteredItems()), QStringList({ "b.jpg", "c.jpg" }));
}

TEST_F(AndroidPaneAfterAReplugTest, DownloadingTheShownFileSavesThatFilesBytes)
{
    showDCIMThenPlugInAgain();
    const QList<QUuid> jobs = controller->download({ shown("a.jpg").id() }, local.path());
    ASSERT_EQ(jobs.size(), 1);
    // Waiting for completed or failed lets a failure end the wait, and the next check then prints
    // its error.
    ASSERT_TRUE(waitUntil([&] {
        const TransferJob::TransferStatus status = transfers.job(jobs[0]).value_or(TransferJob()).status;
        return status == TransferJob::TransferStatus::completed
            || status == TransferJob::TransferStatus::failed;
    }));

    const TransferJob row = *transfers.job(jobs[0]);
    EXPECT_EQ(row.status, TransferJob::TransferStatus::completed) << row.error.value_or("").toStdString();
    // The saved file takes the listed name and a.jpg's four bytes.
    EXPECT_EQ(contentOf(local.filePath("a.jpg")), "AAAA");
    EXPECT_EQ(phoneFile("DCIM/b.jpg"), "BBBBBB");
}

TEST_F(AndroidPaneAfterAReplugTest, ThePreviewOfTheShownFileIsThatFile)
{
    showDCIMThenPlugInAgain();
    // The preview must resolve to a local copy holding a.jpg's bytes; on failure the printed lines
    // explain why.
    const QFuture<std::optional<QString>> preview = pane().cacheFileForPreview(shown("a.jpg"));
    ASSERT_TRUE(settle(preview));

    ASSERT_TRUE(preview.result()) << printed.join('\n').toStdString();
    EXPECT_EQ(contentOf(*preview.result()), "AAAA");
}

} // namespace
