// MTP uploads of a local file that is written while it is sent: the phone is held at the start of the
// object's data phase while the file changes, and the upload then fails saying so, leaving no object of
// it on the phone (and the phone's earlier file of the name as it was).

#include "DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"

#include <future>

using namespace DeviceFileServiceTesting;

namespace {

class DeviceFileServiceMTPUploadOfAChangingFileTest : public TransferFixture {
protected:
    // Uploads path into DCIM; change() runs while the phone holds the upload's SendObject, before any
    // of the object's bytes have been read.
    QString uploadChangedMidway(const QString& path, const std::function<void()>& change)
    {
        phone.holdCommand(
            [](const Command& command) { return command.code == rawValue(MTPOperationCode::sendObject); },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
        std::future<std::exception_ptr> upload = std::async(std::launch::async, [&]() -> std::exception_ptr {
            try {
                service().uploadFile(path, "/sdcard/DCIM", mtp);
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        });
        const bool ended = !waitUntil([&] {
            return phone.isHolding() || upload.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }) || !phone.isHolding();
        if (ended)
            ADD_FAILURE() << "the upload ended before its data phase";
        else
            change();
        phone.releaseHold();
        return descriptionOf(upload.get());
    }

    static void append(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot append to " << path.toStdString();
    }
};

TEST_F(DeviceFileServiceMTPUploadOfAChangingFileTest, AFileWrittenWhileItIsSentFailsAndLeavesNothing)
{
    const struct {
        const char* name;
        qsizetype startSize;
        std::function<void(const QString& path)> change;
    } cases[] = {
        { "grown from 3,000 to 3,500 bytes", 3000, [](const QString& path) { append(path, pattern(500)); } },
        { "cut short", 3000, [](const QString& path) { QFile::resize(path, 2000); } },
        { "rewritten with as many bytes and another date", 3000,
            [](const QString& path) {
                QFile file(path);
                if (!file.open(QIODevice::ReadWrite) || file.write(QByteArray(3000, 'z')) != 3000
                    || !file.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000, Qt::UTC),
                        QFileDevice::FileModificationTime))
                    ADD_FAILURE() << "cannot rewrite " << path.toStdString();
            } },
        { "empty, then written", 0, [](const QString& path) { append(path, "late"); } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = localFile("a.bin", pattern(row.startSize));
        EXPECT_EQ(uploadChangedMidway(path, [&] { row.change(path); }),
            "File I/O error: The file changed while it was being sent: " + path);
        EXPECT_EQ(phoneTree(dcim), QStringList()) << "no object of it, cut short or whole";
        EXPECT_TRUE(allTransportsReleased());
    }
}

TEST_F(DeviceFileServiceMTPUploadOfAChangingFileTest, ThePhonesFileOfTheNameStaysAsItWas)
{
    phone.addFile(storage, dcim, "a.bin", toBytes("earlier"));
    const QString path = localFile("a.bin", pattern(3000));

    EXPECT_EQ(uploadChangedMidway(path, [&] { append(path, pattern(500)); }),
        "File I/O error: The file changed while it was being sent: " + path);
    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.bin=earlier" }));
}

TEST_F(DeviceFileServiceMTPUploadOfAChangingFileTest, AFileLeftAloneArrivesWhole)
{
    const QString path = localFile("a.bin", pattern(3000));
    EXPECT_EQ(uploadChangedMidway(path, [] {}), "(no failure)");
    EXPECT_EQ(phoneContent("DCIM/a.bin"), pattern(3000));
}

} // namespace
