// Upload rows of the transfer queue whose names a phone's storage may or may not take for names its
// folder holds, through the fake adb tool and the simulated MTP phone, each playing a storage that folds
// ASCII letters only and one that folds case as Unicode does: names that no storage folds together are
// two; names that only some storages fold together are refused, naming both, wherever the route cannot
// ask the phone; two files of one folder on the computer that the phone holds as one name are not sent
// one over the other.

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/TransferPrinting.h"
#include "VelmoraTests/Services/Android/FoldingPhones.h"

using namespace DeviceFileServiceTesting;

namespace {

enum class Route { singleFile, folder };

class AndroidNameFoldingUploadRowsTest : public AndroidTransferQueueFixture,
                                         public ::testing::WithParamInterface<FoldingPhone> {
protected:
    void SetUp() override
    {
        AndroidTransferQueueFixture::SetUp();
        if (overTheTool()) {
            phones.clear(); // nothing goes over MTP behind the tool's back
            fake.setNameFolding(GetParam().folding);
            ASSERT_TRUE(fake.makeFolder("DCIM"));
        } else {
            phone.setNameFolding(GetParam().folding);
            trip = phone.addFolder(storage, dcim, "Trip");
        }
    }

    bool overTheTool() const { return GetParam().mode == ProtocolMode::adbTurbo; }
    const DeviceInfo& device() const { return overTheTool() ? turbo : mtp; }

    // A file of the phone's DCIM/Trip.
    void phoneFile(const QString& name, const QByteArray& content)
    {
        if (overTheTool())
            ASSERT_TRUE(fake.writeFile("DCIM/Trip/" + name, content));
        else
            phone.addFile(storage, trip, name.toStdString(), toBytes(content));
    }
    QStringList phoneDCIM() const
    {
        return overTheTool() ? treeOf(fake.storageFilePath("DCIM")) : phoneTree(dcim);
    }

    // The row that sends the local Trip/<name> into the phone's DCIM/Trip, as a file or in its folder.
    QUuid enqueue(Route route, const QString& name)
    {
        return route == Route::singleFile
            ? viewModel->enqueueUpload(
                local.filePath("Trip/" + name), "/sdcard/DCIM/Trip", nullptr, true, device())
            : viewModel->enqueueUpload(local.filePath("Trip"), "/sdcard/DCIM", nullptr, true, device());
    }

    bool settled()
    {
        if (!waitUntil([&] { return !viewModel->isBusy(); }))
            return false;
        QCoreApplication::processEvents();
        return fake.waitUntilPushesEnd();
    }

    std::uint32_t trip = 0;
};

TEST_P(AndroidNameFoldingUploadRowsTest, NamesNoStorageFoldsTogetherAreTwo)
{
    // A dotless ı has no folding in the kernel's tables: kisa.txt is not kısa.txt on any storage.
    localFile("Trip/kisa.txt", "new");
    phoneFile("k\u0131sa.txt", "earlier");
    for (const Route route : { Route::singleFile, Route::folder }) {
        SCOPED_TRACE(route == Route::singleFile ? "file" : "folder");
        const QUuid id = enqueue(route, "kisa.txt");
        ASSERT_TRUE(settled());

        EXPECT_EQ(jobOf(id).status, Status::completed) << jobOf(id).error.value_or("").toStdString();
        EXPECT_EQ(phoneDCIM(), QStringList({ "Trip/", "Trip/kisa.txt=new", "Trip/k\u0131sa.txt=earlier" }));
    }
}

TEST_P(AndroidNameFoldingUploadRowsTest, ANameSomeStoragesFoldIsRefusedNamingBothUnlessThePhoneTellsThemApart)
{
    localFile("Trip/Strasse.pdf", "new");
    phoneFile("Stra\u00DFe.pdf", "earlier");
    // Through the tool the phone's own look tells: a storage that folds ASCII letters only keeps the two
    // apart. Over MTP nothing tells which storage the phone has.
    const bool phoneKeepsThemApart = overTheTool() && GetParam().folding == NameFolding::asciiLetters;
    for (const Route route : { Route::singleFile, Route::folder }) {
        SCOPED_TRACE(route == Route::singleFile ? "file" : "folder");
        const QUuid id = enqueue(route, "Strasse.pdf");
        ASSERT_TRUE(settled());

        if (phoneKeepsThemApart) {
            EXPECT_EQ(jobOf(id).status, Status::completed) << jobOf(id).error.value_or("").toStdString();
            EXPECT_EQ(phoneDCIM(),
                QStringList({ "Trip/", "Trip/Strasse.pdf=new", "Trip/Stra\u00DFe.pdf=earlier" }));
            ASSERT_TRUE(QFile::remove(fake.storageFilePath("DCIM/Trip/Strasse.pdf")));
            continue;
        }
        EXPECT_EQ(jobOf(id).status, Status::failed);
        EXPECT_EQ(jobOf(id).error,
            "File I/O error: \"Strasse.pdf\" and \"Stra\u00DFe.pdf\" may be one name on the phone");
        EXPECT_EQ(phoneDCIM(), QStringList({ "Trip/", "Trip/Stra\u00DFe.pdf=earlier" }));
    }
}

TEST_P(AndroidNameFoldingUploadRowsTest, TwoComputerItemsOfOnePhoneNameFailTheFolderUploadAtTheSecond)
{
    const struct {
        const char* name;
        QStringList localFiles;
        QString error;
        QStringList onThePhone;
    } cases[] = {
        { "files", { "A.jpg", "a.jpg" },
            "File I/O error: \"a.jpg\" was not sent: it and \"A.jpg\" are one name on the phone",
            { "Trip/", "Trip/A.jpg=A.jpg" } },
        { "folders", { "Day/x.txt", "day/y.txt" },
            "File I/O error: \"day\" was not sent: it and \"Day\" are one name on the phone",
            { "Trip/", "Trip/Day/", "Trip/Day/x.txt=Day/x.txt" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QDir(local.filePath("Trip")).removeRecursively();
        for (const QString& file : row.localFiles)
            localFile("Trip/" + file, file.toUtf8());

        const QUuid id = enqueue(Route::folder, QString());
        ASSERT_TRUE(settled());

        EXPECT_EQ(jobOf(id).status, Status::failed);
        EXPECT_EQ(jobOf(id).error, row.error);
        EXPECT_EQ(phoneDCIM(), row.onThePhone);
        if (overTheTool()) {
            QDir(fake.storageFilePath("DCIM/Trip")).removeRecursively();
        } else {
            for (const std::uint32_t child : phone.children(storage, trip))
                phone.removeObject(child);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, AndroidNameFoldingUploadRowsTest, allFoldingPhones(), foldingPhoneTestName);

} // namespace
