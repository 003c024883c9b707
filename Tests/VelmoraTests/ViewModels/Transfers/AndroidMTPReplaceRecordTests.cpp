// An upload row of the transfer queue over MTP onto a name the phone holds, cut off when the phone is
// unplugged right after it renamed its file aside: the photo is left under a hidden name, and the replace
// recorded. The record is settled on its own phone only: once that phone is plugged in again, the photo
// has its name back and no hidden copy stays, also when the upload named the folder in other letters,
// and when another phone that reports the same serial number was plugged in first (cheap phones all
// report 0123456789ABCDEF) or the folder was renamed meanwhile; the other phone is left untouched, and a
// record whose copies are not found stays for the next time, until they have been missed for weeks.

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferPrinting.h"
#include "Services/Android/MTPReplaceRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace DeviceFileServiceTesting;

namespace {

const QString sharedSerial = QStringLiteral("0123456789ABCDEF");

class AndroidMTPReplaceRecordTest : public AndroidTransferQueueFixture {
protected:
    void SetUp() override
    {
        AndroidTransferQueueFixture::SetUp();
        phones[sharedSerial] = &phone;
        phone.addFile(storage, dcim, "a.jpg", toBytes("old"));
        phone.addFile(storage, dcim, "b.jpg", toBytes("jpeg"));
        otherStorage = other.addStorage("Internal shared storage", 32'000'000'000, 1'000'000);
        otherDCIM = other.addFolder(otherStorage, root, "DCIM");
        other.addFile(otherStorage, otherDCIM, "a.jpg", toBytes("theirs"));
    }

    // The upload of a new a.jpg into folderPath, cut off once the phone renamed its a.jpg aside.
    void uploadCutOffAfterTheRenameAside(const QString& folderPath = "/sdcard/DCIM")
    {
        phone.injectFaultAfter(MTPOperationCode::setObjectPropValue, 0, Fault::unpluggedAfterActing);
        const QUuid id
            = viewModel->enqueueUpload(localFile("a.jpg", "newer"), folderPath, nullptr, true, device);
        ASSERT_TRUE(waitUntilEnded(id));
        ASSERT_EQ(jobOf(id).status, Status::failed);
        ASSERT_EQ(recordFiles().size(), 1);
        ASSERT_FALSE(phone.find(storage, "DCIM/a.jpg")); // only under hidden names
    }

    // The phone that answers the serial number now, seen as the browser sees it, by a listing.
    void connect(SimulatedMTPResponder& responder, const std::string& attachedAs = {})
    {
        phones[sharedSerial] = &responder;
        attachment = attachedAs;
        offMainThread([&] { return service().listDirectory("/sdcard", device); });
    }

    // Where the service keeps its replace records: the state folder, which a restart keeps.
    QString recordFolder() const
    {
        return stateRoot.filePath(QStringLiteral("service/") + DeviceFileService::replaceRecordFolderName);
    }

    QStringList recordFiles() const
    {
        return QDir(recordFolder())
            .entryList({ QStringLiteral("*") + MTPReplaceRecord::suffix }, QDir::Files);
    }

    // The replace record's member, rewritten as the test says.
    void rewriteRecord(const QString& member, const QJsonValue& value) const
    {
        const QString path = recordFolder() + QLatin1Char('/') + recordFiles().value(0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        object.insert(member, value);
        ASSERT_TRUE(file.resize(0));
        ASSERT_GT(file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)), 0);
    }

    QStringList otherTree() const
    {
        QStringList entries;
        for (const std::uint32_t child : other.children(otherStorage, otherDCIM)) {
            const auto object = other.object(child);
            entries.append(QString::fromStdString(object->name) + "="
                + QByteArray(reinterpret_cast<const char*>(object->content.data()),
                    qsizetype(object->content.size())));
        }
        entries.sort();
        return entries;
    }

    const DeviceInfo device = androidDevice(ProtocolMode::mtp, sharedSerial);
    SimulatedMTPResponder other;
    std::uint32_t otherStorage = 0, otherDCIM = 0;
};

TEST_F(AndroidMTPReplaceRecordTest, AReplugOfItsPhoneGivesThePhotoItsNameBack)
{
    uploadCutOffAfterTheRenameAside();
    phone.plugInAgain();
    connect(phone);

    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=old", "b.jpg=jpeg" }));
    EXPECT_EQ(recordFiles(), QStringList());
}

TEST_F(AndroidMTPReplaceRecordTest, AnotherPhoneOfTheSameSerialNumberLeavesTheRecordForItsOwnPhone)
{
    uploadCutOffAfterTheRenameAside();
    connect(other, "3.17");
    EXPECT_EQ(otherTree(), QStringList({ "a.jpg=theirs" }));
    EXPECT_EQ(recordFiles().size(), 1);
    // Plugged in again, it is not looked at again for the record.
    const std::size_t seen = other.commands().size();
    connect(other, "3.17");
    EXPECT_EQ(otherTree(), QStringList({ "a.jpg=theirs" }));
    EXPECT_EQ(recordFiles().size(), 1);
    EXPECT_LE(other.commands().size() - seen, std::size_t(12));

    phone.plugInAgain();
    connect(phone);
    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=old", "b.jpg=jpeg" }));
    EXPECT_EQ(recordFiles(), QStringList());
    EXPECT_EQ(otherTree(), QStringList({ "a.jpg=theirs" }));
}

// Both phones plugged in side by side, and its own phone shows nothing of the replace either (its folder
// renamed meanwhile): each phone is looked at for the record once on its attachment, however their
// sessions alternate, until its own phone is plugged in again with the folder back.
TEST_F(AndroidMTPReplaceRecordTest, PhonesSideBySideAreLookedAtForTheRecordOncePerAttachment)
{
    uploadCutOffAfterTheRenameAside();
    phone.renameObject(dcim, "Camera Roll");
    phone.plugInAgain();
    // Another address on the bus than the phone's, now and once the phone is plugged in again.
    for (int replug = 0; replug < 3; ++replug)
        other.plugInAgain();
    DeviceInfo own = device;
    own.usbLocation = QStringLiteral("1-2");
    DeviceInfo beside = device;
    beside.usbLocation = QStringLiteral("1-3");
    phones[own.attachedDeviceKey()] = &phone;
    phones[beside.attachedDeviceKey()] = &other;
    const auto storageLooks = [](const SimulatedMTPResponder& responder) {
        const std::vector<Command> commands = responder.commands();
        return std::count_if(commands.begin(), commands.end(), [](const Command& command) {
            return command.code == rawValue(MTPOperationCode::getStorageIDs);
        });
    };
    const auto ownBefore = storageLooks(phone);
    const auto besideBefore = storageLooks(other);

    for (int round = 0; round < 3; ++round) {
        for (const DeviceInfo& listed : { own, beside })
            offMainThread([&] { return service().listDirectory("/sdcard", listed); });
    }
    // Each listing reads the storages once; the look for the record once more, at the first session.
    EXPECT_EQ(storageLooks(phone) - ownBefore, 3 + 1);
    EXPECT_EQ(storageLooks(other) - besideBefore, 3 + 1);
    EXPECT_EQ(recordFiles().size(), 1);
    EXPECT_EQ(otherTree(), QStringList({ "a.jpg=theirs" }));

    phone.renameObject(dcim, "DCIM");
    phone.plugInAgain();
    offMainThread([&] { return service().listDirectory("/sdcard", own); });
    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=old", "b.jpg=jpeg" }));
    EXPECT_EQ(recordFiles(), QStringList());
}

TEST_F(AndroidMTPReplaceRecordTest, TheFolderIsFoundInAnyLetterCase)
{
    uploadCutOffAfterTheRenameAside("/sdcard/dcim");
    phone.plugInAgain();
    connect(phone);

    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=old", "b.jpg=jpeg" }));
    EXPECT_EQ(recordFiles(), QStringList());
}

TEST_F(AndroidMTPReplaceRecordTest, AFolderRenamedMeanwhileKeepsTheRecordUntilItsCopiesAreFound)
{
    uploadCutOffAfterTheRenameAside();
    phone.renameObject(dcim, "Camera Roll");
    phone.plugInAgain();
    connect(phone);
    EXPECT_EQ(recordFiles().size(), 1);

    phone.renameObject(dcim, "DCIM");
    phone.plugInAgain();
    connect(phone);
    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=old", "b.jpg=jpeg" }));
    EXPECT_EQ(recordFiles(), QStringList());
}

TEST_F(AndroidMTPReplaceRecordTest, ARecordWhoseCopiesWereMissedForWeeksGoes)
{
    uploadCutOffAfterTheRenameAside();
    connect(other, "3.17");
    ASSERT_EQ(recordFiles().size(), 1);

    // Missed not quite long enough: it stays.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 expiry = std::chrono::seconds(MTPReplaceRecord::expiry).count();
    rewriteRecord("missedSince", now.addSecs(-expiry + 3600).toSecsSinceEpoch());
    connect(other, "3.18");
    EXPECT_EQ(recordFiles().size(), 1);

    rewriteRecord("missedSince", now.addSecs(-expiry - 3600).toSecsSinceEpoch());
    connect(other, "3.19");
    EXPECT_EQ(recordFiles(), QStringList());
    EXPECT_EQ(otherTree(), QStringList({ "a.jpg=theirs" }));
}

} // namespace
