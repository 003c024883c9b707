// Uploads over MTP to names the phone's folder holds already. A phone makes no second object of such a
// name, so a file there is replaced by way of a hidden temporary (and stays as it was when the new one
// does not arrive), a folder there takes in a folder upload's contents, and a file is not put in place
// of a folder.

#include "DeviceFileServiceTransferTestSupport.h"

using namespace DeviceFileServiceTesting;

namespace {

// Checks what MTP uploads do when the phone's DCIM already holds the name they use. A file is
// replaced in one session, with the last byte report whole. A failed or cancelled replace leaves
// the old file and no temporary. A file upload onto a folder fails. A folder upload merges into
// the folder of its name, and createFolder takes a folder that is there as made. Each test starts
// from the fixture's one phone holding a.jpg=old and b.jpg=bb in DCIM. The failure cases use a
// second service whose mock transports move 64 bytes at a time, so a stop can come before the
// whole file is sent.
class DeviceFileServiceMTPUploadOntoTakenNamesTest : public TransferFixture {
protected:
    DeviceFileServiceMTPUploadOntoTakenNamesTest()
    {
        // Drops any other simulated phones so the service finds only this one, under the serial
        // PHONE0001.
        phones.clear();
        phones["PHONE0001"] = &phone;
        phone.addFile(storage, dcim, "a.jpg", toBytes("old"));
        phone.addFile(storage, dcim, "b.jpg", toBytes("bb"));
    }

    // A service whose transports move 64 bytes at a time, so that an upload can be stopped midway.
    DeviceFileService& chunkedService()
    {
        // Built on first use and kept in m_chunked, so every case of a loop goes through the same
        // service.
        if (!m_chunked) {
            DeviceFileService::Dependencies chunked = transferDependencies();
            chunked.transportFactory
                = [make = std::move(chunked.transportFactory)](const DeviceInfo& device) {
                      std::shared_ptr<MTPTransportProtocol> transport = make(device);
                      // dynamic_pointer_cast gives null for a transport that is not a
                      // MockMTPTransport, and that transport is returned without a chunk size.
                      if (auto mock = std::dynamic_pointer_cast<MockMTPTransport>(transport))
                          mock->setChunkSize(64);
                      return transport;
                  };
            m_chunked = std::make_unique<DeviceFileService>(std::move(chunked));
        }
        return *m_chunked;
    }

private:
    std::unique_ptr<DeviceFileService> m_chunked;
};

TEST_F(DeviceFileServiceMTPUploadOntoTakenNamesTest, AFileOfTheNameIsReplaced)
{
    const QString path = localFile("a.jpg", "new bytes");
    ByteReports reports;
    EXPECT_EQ(descriptionOf(
                  failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", mtp, reports.callback()); })),
        "(no failure)");

    EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=new bytes", "b.jpg=bb" }));
    ASSERT_FALSE(reports.reports().empty());
    // "new bytes" is 9 bytes, so a last report of (9, 9) means the whole file was reported sent.
    EXPECT_EQ(reports.reports().back(), ByteReports::Report(9, 9));
    EXPECT_FALSE(phone.isSessionOpen());
    // The whole replace ran over a single transport, and its session was closed by the end.
    EXPECT_EQ(transportsMade, 1) << "one session";
}

TEST_F(DeviceFileServiceMTPUploadOntoTakenNamesTest, ThePhonesFileStaysWhenTheNewOneDoesNotTakeItsPlace)
{
    const struct {
        const char* name;
        std::function<void()> setUp;
        bool stopMidway;
        QString description;
    } cases[] = {
        { "the upload is cancelled midway", [] {}, true, "(cancelled)" },
        { "the phone refuses the new object's bytes",
            [&] { phone.injectFault(MTPOperationCode::sendObject, Fault::errorResponse); }, false,
            "MTP Transport error: SendObject failed: 0x2002" },
        { "the phone's file cannot be moved aside",
            [&] { phone.injectFault(MTPOperationCode::setObjectPropValue, Fault::errorResponse); }, false,
            "MTP Transport error: RenameObject failed: 0x2002" },
    };
    // 1000 bytes at 64 a time take 16 chunks, so a stop asked for at the first report with sent >
    // 0 comes well before the end.
    const QString path = localFile("a.jpg", pattern(1000));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.setUp();
        // A new stop_source for each row, so the stop asked for in the cancelled row does not
        // reach the rows after it.
        std::stop_source stop;
        const std::exception_ptr failure = failureOf([&] {
            chunkedService().uploadFile(
                path, "/sdcard/DCIM", mtp,
                [&](qint64 sent, qint64) {
                    // The callback only asks for the stop; the upload learns of it through the
                    // token passed as the last argument.
                    if (row.stopMidway && sent > 0)
                        stop.request_stop();
                },
                stop.get_token());
        });
        // A cancellation is turned into the fixed text "(cancelled)" so that all three rows can be
        // checked by one comparison.
        EXPECT_EQ(isCancellation(failure) ? QStringLiteral("(cancelled)") : descriptionOf(failure),
            row.description);
        EXPECT_EQ(phoneTree(dcim), QStringList({ "a.jpg=old", "b.jpg=bb" })) << "no temporary either";
        EXPECT_TRUE(allTransportsReleased());
    }
}

TEST_F(DeviceFileServiceMTPUploadOntoTakenNamesTest, AFileIsNotPutInPlaceOfAFolder)
{
    // The name Notes is taken by a folder holding x.txt, not by a file.
    phone.addFile(storage, phone.addFolder(storage, dcim, "Notes"), "x.txt", toBytes("x"));
    const QString path = localFile("Notes", "a file");

    EXPECT_EQ(descriptionOf(failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", mtp); })),
        "File I/O error: Cannot replace the folder /sdcard/DCIM/Notes with a file");
    EXPECT_EQ(phoneTree(dcim), QStringList({ "Notes/", "Notes/x.txt=x", "a.jpg=old", "b.jpg=bb" }));
}

TEST_F(DeviceFileServiceMTPUploadOntoTakenNamesTest, AFolderUploadGoesIntoTheFolderOfItsName)
{
    // Trip already holds a.txt and sub/kept.txt; the upload brings a new a.txt, sub/b.txt and a
    // folder more that the phone lacks.
    const std::uint32_t trip = phone.addFolder(storage, dcim, "Trip");
    phone.addFile(storage, trip, "a.txt", toBytes("old a"));
    phone.addFile(storage, phone.addFolder(storage, trip, "sub"), "kept.txt", toBytes("kept"));
    localFile("Trip/a.txt", "new a");
    localFile("Trip/sub/b.txt", "b");
    localFile("Trip/more/c.txt", "c");

    EXPECT_EQ(descriptionOf(failureOf([&] {
        service().uploadDirectory(local.filePath("Trip"), "/sdcard/DCIM", mtp, FolderReports().callback());
    })),
        "(no failure)");
    // Merge traced: a.txt gets the new bytes, sub gains b.txt while kept.txt stays, more is made
    // with c.txt, and a.jpg and b.jpg are untouched.
    EXPECT_EQ(phoneTree(dcim),
        QStringList({ "Trip/", "Trip/a.txt=new a", "Trip/more/", "Trip/more/c.txt=c", "Trip/sub/",
            "Trip/sub/b.txt=b", "Trip/sub/kept.txt=kept", "a.jpg=old", "b.jpg=bb" }));
}

TEST_F(DeviceFileServiceMTPUploadOntoTakenNamesTest, AFolderAskedForIsThereWhenTheNameHoldsOne)
{
    // A file, not a folder, named Camera sits where the second createFolder asks for a folder.
    phone.addFile(storage, dcim, "Camera", toBytes("a file"));
    // "mkdir -p": a folder that is there counts as made; a file of the name does not.
    EXPECT_EQ(failureOf([&] { service().createFolder("DCIM", "/", mtp); }), nullptr);
    // The file of the name is not taken for the folder: the phone's refusal of CreateFolder comes
    // back as the failure.
    EXPECT_EQ(descriptionOf(failureOf([&] { service().createFolder("Camera", "/sdcard/DCIM", mtp); })),
        "MTP Transport error: CreateFolder failed: 0x2002");
    // DCIM is not made twice and Camera is still a file.
    EXPECT_EQ(phoneTree(), QStringList({ "DCIM/", "DCIM/Camera=a file", "DCIM/a.jpg=old", "DCIM/b.jpg=bb" }));
}

} // namespace
