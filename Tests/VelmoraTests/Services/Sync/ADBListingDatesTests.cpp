// Every place that reads a listing of the phone through the adb tool (the browser's listing, the sync
// scan, and the backend's look at one file, which serves a copy's last look and its date read-back)
// gives a file the date the phone keeps for it, whatever the time zones of the phone and of this
// computer: toybox's ls prints local times of the phone's zone.

#include "AndroidSyncBackendTestSupport.h"

#include "Fixtures/ComputerTimeZone.h"
#include "Fixtures/FakeADB.h"

using namespace AndroidSyncBackendTesting;
using namespace DeviceFileServiceTesting;

namespace {

class ADBListingDatesTest : public AndroidSyncBackendFixture {
protected:
    void SetUp() override
    {
        AndroidSyncBackendFixture::SetUp();
        ASSERT_TRUE(fake.isValid());
        phones.clear(); // MTP reaches no phone: every listing goes through the tool
        ASSERT_TRUE(fake.writeFile("Pair/summer.txt", "summer"));
        ASSERT_TRUE(fake.writeFile("Pair/winter.txt", "winter"));
        date("Pair/summer.txt", summer);
        date("Pair/winter.txt", winter);
    }

    void date(const QString& relativePath, const QDateTime& modified)
    {
        QFile file(fake.storageFilePath(relativePath));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // "<name> <date in UTC>" for each file as the place reads it, sorted.
    static QString dated(const QString& name, const std::optional<QDateTime>& date)
    {
        return name + ' ' + (date ? date->toUTC().toString(Qt::ISODate) : QStringLiteral("(none)"));
    }
    QStringList browserDates()
    {
        QStringList dates;
        for (const FileItem& item : off([&] { return service.listDirectory("/sdcard/Pair", turbo); }))
            dates.append(dated(item.name, item.modifiedDate));
        dates.sort();
        return dates;
    }
    QStringList scanDates()
    {
        QStringList dates;
        const SyncFileMap files = off([&] { return backend.scanDirectory("/sdcard/Pair"); });
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            dates.append(dated(file.key(), file.value().modifiedDate));
        dates.sort();
        return dates;
    }
    QStringList fileEntryDates()
    {
        QStringList dates;
        for (const QString name : { "summer.txt", "winter.txt" }) {
            const std::optional<SyncFileEntry> entry
                = off([&] { return backend.fileEntry("/sdcard/Pair/" + name); });
            dates.append(dated(name, entry ? std::optional(entry->modifiedDate) : std::nullopt));
        }
        return dates;
    }
    QStringList expected() const { return { dated("summer.txt", summer), dated("winter.txt", winter) }; }

    // On whole minutes, as ls prints them; one in summer time, one in winter time.
    const QDateTime summer = QDateTime(QDate(2024, 7, 1), QTime(8, 30), Qt::UTC);
    const QDateTime winter = QDateTime(QDate(2024, 1, 15), QTime(23, 45), Qt::UTC);
    FakeADB fake;
    DeviceFileService service { dependencies(ADBToolLocator(QStringList { fake.adbPath() })) };
    const DeviceInfo turbo = androidDevice(ProtocolMode::adbTurbo);
    AndroidSyncBackend backend { turbo, service, privateRoot() };
};

TEST_F(ADBListingDatesTest, EveryListingReadsThePhonesDatesWhateverEitherSidesZone)
{
    const struct {
        const char* name;
        const char* phoneZone;
        const char* computerZone;
    } cases[] = {
        { "both in UTC", "UTC0", "UTC0" },
        { "both east of UTC", "<+09>-9", "<+09>-9" },
        { "the phone east, the computer west", "<+09>-9", "<-05>5" },
        { "the phone west, the computer east", "<-05>5", "<+09>-9" },
        { "the phone with summer time", "CET-1CEST,M3.5.0,M10.5.0/3", "UTC0" },
        { "the computer with summer time", "UTC0", "EST5EDT,M3.2.0,M11.1.0" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake.setPhoneTimeZone(row.phoneZone);
        const ComputerTimeZone computer(row.computerZone);
        EXPECT_EQ(browserDates(), expected());
        EXPECT_EQ(scanDates(), expected());
        EXPECT_EQ(fileEntryDates(), expected());
    }
}

TEST_F(ADBListingDatesTest, ListingsReadTheSameAfterEitherSideChangesZone)
{
    fake.setPhoneTimeZone("<+01>-1");
    ComputerTimeZone computer("<+01>-1");
    EXPECT_EQ(scanDates(), expected());

    fake.setPhoneTimeZone("<+09>-9"); // the phone follows the network's zone
    EXPECT_EQ(scanDates(), expected());
    EXPECT_EQ(fileEntryDates(), expected());

    computer.change("<+09>-9"); // and so does this computer, while the application runs
    EXPECT_EQ(scanDates(), expected());
    EXPECT_EQ(browserDates(), expected());
}

} // namespace
