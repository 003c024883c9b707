/*
 * Checks the sync manifest's encoder and decoder: a manifest holds hosts by key, and each host
 * holds folder paths, a last-synced time and a map of file entries. Encoding returns empty when
 * any date cannot be written in the whole-second UTC form; otherwise it writes indented JSON with
 * members sorted at every level, so equal values give equal bytes. Decoding throws a decoding
 * error on any missing, mistyped or malformed member but ignores unknown members. The helpers
 * splice fragments into one minimal host, so each failure case differs from valid input by a
 * single edit.
 */
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SyncPrinting.h"
#include "Models/Sync/SyncManifest.h"
#include "Platform/JSONDecodingError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Builds a UTC time; milliseconds default to zero, so most fixtures already match what a decode
// yields.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// A host with fixed device and folder values and no files; only its name varies.
SyncHostEntry hostEntry(const QString& macName)
{
    SyncHostEntry entry;
    entry.macName = macName;
    entry.deviceUDID = QStringLiteral("00008030-001A2B3C4D5E802E");
    entry.remoteFolderPath = QStringLiteral("/Documents");
    entry.localFolderPath = QStringLiteral("/home/anna/Documents");
    entry.lastSynced = utc(2024, 3, 5, 12, 30, 15);
    return entry;
}

// Host keys and file paths are inserted out of sorted order, so the expected text shows that the
// encoder sorts them; one size exceeds the signed 32-bit range and must stay whole.
SyncManifest sampleManifest()
{
    SyncHostEntry anna = hostEntry(QStringLiteral("anna-laptop"));
    anna.files.insert(QStringLiteral("notes/b.txt"), SyncFileEntry { 12, utc(2024, 3, 1, 8, 0, 0) });
    anna.files.insert(QStringLiteral("a.txt"), SyncFileEntry { 3'000'000'000, utc(2023, 12, 31, 23, 59, 59) });
    SyncManifest manifest;
    manifest.version = 1;
    manifest.hosts.insert(QStringLiteral("F1E2D3C4-0000-4000-8000-000000000002"), anna);
    manifest.hosts.insert(QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001"), hostEntry(QStringLiteral("desk")));
    return manifest;
}

// The sample as the encoder writes it: members sorted at every level, dates without fraction.
const char* const sampleText = R"({
    "hosts": {
        "0A1B2C3D-0000-4000-8000-000000000001": {
            "deviceUDID": "00008030-001A2B3C4D5E802E",
            "files": {
            },
            "lastSynced": "2024-03-05T12:30:15Z",
            "localFolderPath": "/home/anna/Documents",
            "macName": "desk",
            "remoteFolderPath": "/Documents"
        },
        "F1E2D3C4-0000-4000-8000-000000000002": {
            "deviceUDID": "00008030-001A2B3C4D5E802E",
            "files": {
                "a.txt": {
                    "modifiedDate": "2023-12-31T23:59:59Z",
                    "size": 3000000000
                },
                "notes/b.txt": {
                    "modifiedDate": "2024-03-01T08:00:00Z",
                    "size": 12
                }
            },
            "lastSynced": "2024-03-05T12:30:15Z",
            "localFolderPath": "/home/anna/Documents",
            "macName": "anna-laptop",
            "remoteFolderPath": "/Documents"
        }
    },
    "version": 1
}
)";

// A valid compact host with no files; failure cases remove or replace one fragment of it.
const char* const minimalHost = R"({"deviceUDID":"D","files":{},"lastSynced":"2024-03-05T12:30:15Z",
    "localFolderPath":"/l","macName":"m","remoteFolderPath":"/r"})";

// Wraps a host under key H; the version is spliced in raw so tests can write non-integer or text
// versions.
QByteArray manifestWithHost(const QByteArray& host, const QByteArray& version = "1")
{
    return "{\"hosts\":{\"H\":" + host + "},\"version\":" + version + "}";
}

// Places one file entry under a.txt inside an otherwise valid host.
QByteArray hostWithFile(const QByteArray& file)
{
    return R"({"deviceUDID":"D","files":{"a.txt":)" + file
        + R"(},"lastSynced":"2024-03-05T12:30:15Z","localFolderPath":"/l","macName":"m","remoteFolderPath":"/r"})";
}

// QByteArray::replace changes every occurrence, so a fragment must be unique in the text to alter
// just one member.
QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    return text.replace(from, to);
}

} // namespace

TEST(SyncManifestTests, encodesPrettySortedTextWithWholeSecondDates)
{
    // Encoding yields an optional; an empty one would mean some date could not be written.
    const auto bytes = sampleManifest().encode();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray(sampleText));
}

TEST(SyncManifestTests, writtenTwiceFromTheSameValuesTheBytesAreTheSame)
{
    SyncManifest manifest = sampleManifest();
    SyncHostEntry& entry = manifest.hosts[QStringLiteral("F1E2D3C4-0000-4000-8000-000000000002")];
    // Adds 500 files so the byte comparison covers a large file map.
    for (int index = 0; index < 500; ++index)
        entry.files.insert(QStringLiteral("many/%1.jpg").arg(index), SyncFileEntry { index, utc(2024, 1, 1, 0, 0, 0) });
    // A copy built in another order holds the same values.
    SyncManifest rebuilt;
    rebuilt.version = manifest.version;
    const QStringList keys = manifest.hosts.keys();
    // The rebuilt copy inserts hosts in reverse key order; equal bytes show that output order
    // depends on values alone, not on insertion.
    for (auto key = keys.crbegin(); key != keys.crend(); ++key)
        rebuilt.hosts.insert(*key, manifest.hosts.value(*key));

    EXPECT_EQ(manifest.encode(), rebuilt.encode());
}

TEST(SyncManifestTests, readsBackWhatItWroteByteForByte)
{
    const QByteArray bytes = *sampleManifest().encode();
    // decode reports failure by throwing a decoding error rather than returning an optional.
    const SyncManifest read = SyncManifest::decode(bytes);
    EXPECT_EQ(read, sampleManifest());
    // Re-encoding the decoded value reproduces the exact bytes.
    EXPECT_EQ(read.encode(), bytes);
}

TEST(SyncManifestTests, keepsLargeSizesAndAnyPathOrHostText)
{
    SyncManifest manifest;
    // Quotes and accented letters in a host name, an empty host key and a character outside the
    // basic plane must all survive escaping.
    SyncHostEntry entry = hostEntry(QStringLiteral("Anna \"the\" Laptop \u00e9"));
    // A size of 2^62 checks a value far beyond 32 bits.
    entry.files.insert(QStringLiteral("Caf\u00e9.txt"), SyncFileEntry { 4'611'686'018'427'387'904, utc(2024, 1, 1, 0, 0, 0) });
    // The precomposed and decomposed spellings of the same name must stay two separate keys.
    entry.files.insert(QStringLiteral("Cafe\u0301.txt"), SyncFileEntry { 0, utc(1970, 1, 1, 0, 0, 0) });
    // Year 1 and tab and newline characters inside a path must round-trip too.
    entry.files.insert(QStringLiteral("tab\there/new\nline.txt"), SyncFileEntry { 1, utc(1, 1, 1, 0, 0, 0) });
    manifest.hosts.insert(QString(), entry);
    manifest.hosts.insert(QStringLiteral("\U0001F600"), hostEntry(QString()));
    manifest.version = 7;

    const SyncManifest read = SyncManifest::decode(*manifest.encode());
    EXPECT_EQ(read, manifest);
    // Three files prove that the two spellings of the accented name were not merged on reading.
    EXPECT_EQ(read.hosts.value(QString()).files.size(), 3);
}

TEST(SyncManifestTests, aFractionOfASecondIsNotWritten)
{
    SyncManifest manifest;
    SyncHostEntry entry = hostEntry(QStringLiteral("desk"));
    // The 999 ms are dropped, not rounded up, so the written time keeps second 15.
    entry.lastSynced = utc(2024, 3, 5, 12, 30, 15, 999);
    entry.files.insert(QStringLiteral("a.txt"), SyncFileEntry { 1, utc(2024, 3, 1, 8, 0, 0, 500) });
    manifest.hosts.insert(QStringLiteral("H"), entry);

    const QByteArray bytes = *manifest.encode();
    EXPECT_TRUE(bytes.contains("\"2024-03-05T12:30:15Z\""));
    EXPECT_TRUE(bytes.contains("\"2024-03-01T08:00:00Z\""));
    const SyncHostEntry read = SyncManifest::decode(bytes).hosts.value(QStringLiteral("H"));
    EXPECT_EQ(read.lastSynced, utc(2024, 3, 5, 12, 30, 15));
    EXPECT_EQ(read.files.value(QStringLiteral("a.txt")).modifiedDate, utc(2024, 3, 1, 8, 0, 0));
    // Because the fractions are lost, the decoded manifest no longer equals the one encoded.
    EXPECT_NE(SyncManifest::decode(bytes), manifest);
}

TEST(SyncManifestTests, aDateOutsideTheFormCannotBeEncoded)
{
    // An invalid time, a five-digit year and a negative year all fall outside the written form.
    for (const QDateTime& date : { QDateTime(), utc(10000, 1, 1, 0, 0, 0), utc(-5, 1, 1, 0, 0, 0) }) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        SyncManifest manifest = sampleManifest();
        manifest.hosts[QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001")].files.insert(
            QStringLiteral("odd.bin"), SyncFileEntry { 1, date });
        // A bad date on one file alone fails the whole encode.
        EXPECT_EQ(manifest.encode(), std::nullopt);
        manifest.hosts[QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001")].lastSynced = date;
        manifest.hosts[QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001")].files.clear();
        // With the file removed, a bad last-synced time alone also fails it.
        EXPECT_EQ(manifest.encode(), std::nullopt);
    }
}

// Where a device keeps dates of its own, a host entry holds the device copy's date beside the
// computer's; the date member stays the computer copy's, and a reader that does not know the other
// member ignores it (see "unknown members at every level").
TEST(SyncManifestTests, theDeviceCopysOwnDateIsWrittenOnlyWhereItDiffers)
{
    // The computer time carries 400 ms, which encoding drops.
    const QDateTime computer = utc(2025, 3, 1, 10, 15, 37, 400);
    SyncHostEntry entry = hostEntry(QStringLiteral("desk"));
    entry.files.insert(
        QStringLiteral("cut.jpg"), SyncFileEntry { 5, computer }.withDeviceDate(utc(2025, 3, 1, 10, 15, 0)));
    entry.files.insert(QStringLiteral("same.jpg"),
        SyncFileEntry { 6, computer }.withDeviceDate(utc(2025, 3, 1, 10, 15, 37, 900)));
    entry.files.insert(QStringLiteral("plain.jpg"), SyncFileEntry { 7, computer });
    EXPECT_FALSE(entry.files.value(QStringLiteral("same.jpg")).deviceModifiedDate.isValid());
    SyncManifest manifest;
    manifest.hosts.insert(QStringLiteral("H"), entry);

    const QByteArray bytes = *manifest.encode();
    // The raw JSON is inspected apart from the decoder to see which members were actually written.
    const QJsonObject files = QJsonDocument::fromJson(bytes)["hosts"]["H"]["files"].toObject();
    // Only a differing device time is written, as its own member beside modifiedDate.
    EXPECT_EQ(files["cut.jpg"].toObject(),
        (QJsonObject { { "deviceModifiedDate", "2025-03-01T10:15:00Z" },
            { "modifiedDate", "2025-03-01T10:15:37Z" }, { "size", 5 } }));
    EXPECT_EQ(files["same.jpg"].toObject(),
        (QJsonObject { { "modifiedDate", "2025-03-01T10:15:37Z" }, { "size", 6 } }));
    EXPECT_EQ(files["plain.jpg"].toObject(),
        (QJsonObject { { "modifiedDate", "2025-03-01T10:15:37Z" }, { "size", 7 } }));

    const SyncFileMap read = SyncManifest::decode(bytes).hosts.value(QStringLiteral("H")).files;
    // Decoding restores the device time as the third field, with the computer time cut to whole
    // seconds.
    EXPECT_EQ(read.value(QStringLiteral("cut.jpg")),
        (SyncFileEntry { 5, utc(2025, 3, 1, 10, 15, 37), utc(2025, 3, 1, 10, 15, 0) }));
    EXPECT_EQ(read.value(QStringLiteral("cut.jpg")).deviceDate(), utc(2025, 3, 1, 10, 15, 0));
    // Without a stored device time, deviceDate() falls back to the computer time.
    EXPECT_EQ(read.value(QStringLiteral("plain.jpg")).deviceDate(), utc(2025, 3, 1, 10, 15, 37));
    EXPECT_EQ(SyncManifest::decode(bytes).encode(), bytes);
}

TEST(SyncManifestTests, readingTable)
{
    // Each row names its text and a function that fills an expected manifest whose version starts
    // at 1.
    const struct {
        const char* name;
        QByteArray text;
        std::function<void(SyncManifest&)> expected;
    } cases[] = {
        { "no hosts", R"({"hosts":{},"version":1})", [](SyncManifest&) {} },
        { "a host without files", manifestWithHost(minimalHost),
            [](SyncManifest& manifest) {
                // The host fields in brace order are name, device identifier, remote folder, local
                // folder, last synced time and files.
                manifest.hosts.insert(QStringLiteral("H"),
                    SyncHostEntry { "m", "D", "/r", "/l", utc(2024, 3, 5, 12, 30, 15), {} });
            } },
        { "unknown members at every level",
            R"({"extra":[1],"hosts":{"H":{"deviceUDID":"D","files":{"a.txt":{"modifiedDate":"2024-03-05T12:30:15Z","size":5,"hash":"x"}},"lastSynced":"2024-03-05T12:30:15Z","localFolderPath":"/l","macName":"m","remoteFolderPath":"/r","os":"linux"}},"version":1})",
            [](SyncManifest& manifest) {
                manifest.hosts.insert(QStringLiteral("H"),
                    SyncHostEntry { "m", "D", "/r", "/l", utc(2024, 3, 5, 12, 30, 15),
                        { { "a.txt", SyncFileEntry { 5, utc(2024, 3, 5, 12, 30, 15) } } } });
            } },
        { "a date with an offset", replaced(manifestWithHost(minimalHost), "12:30:15Z", "14:30:15+02:00"),
            [](SyncManifest& manifest) {
                // 14:30:15 at +02:00 is 12:30:15 UTC, so an offset is accepted and converted on
                // reading.
                manifest.hosts.insert(QStringLiteral("H"),
                    SyncHostEntry { "m", "D", "/r", "/l", utc(2024, 3, 5, 12, 30, 15), {} });
            } },
        { "a higher version", R"({"hosts":{},"version":3})", [](SyncManifest& manifest) { manifest.version = 3; } },
        { "a device copy's own date",
            manifestWithHost(hostWithFile(
                R"({"deviceModifiedDate":"2024-03-05T12:30:00Z","modifiedDate":"2024-03-05T12:30:15Z","size":5})")),
            [](SyncManifest& manifest) {
                // A device date in the text becomes the file entry's third field.
                manifest.hosts.insert(QStringLiteral("H"),
                    SyncHostEntry { "m", "D", "/r", "/l", utc(2024, 3, 5, 12, 30, 15),
                        { { "a.txt",
                            SyncFileEntry {
                                5, utc(2024, 3, 5, 12, 30, 15), utc(2024, 3, 5, 12, 30, 0) } } } });
            } },
        { "a null device date",
            manifestWithHost(hostWithFile(
                R"({"deviceModifiedDate":null,"modifiedDate":"2024-03-05T12:30:15Z","size":5})")),
            [](SyncManifest& manifest) {
                // A null device date reads as no device date.
                manifest.hosts.insert(QStringLiteral("H"),
                    SyncHostEntry { "m", "D", "/r", "/l", utc(2024, 3, 5, 12, 30, 15),
                        { { "a.txt", SyncFileEntry { 5, utc(2024, 3, 5, 12, 30, 15) } } } });
            } },
        { "a size written as a whole float", manifestWithHost(hostWithFile(R"({"modifiedDate":"2024-03-05T12:30:15Z","size":5.0})")),
            [](SyncManifest& manifest) {
                // A size of 5.0 has no fraction and is read as 5.
                manifest.hosts.insert(QStringLiteral("H"),
                    SyncHostEntry { "m", "D", "/r", "/l", utc(2024, 3, 5, 12, 30, 15),
                        { { "a.txt", SyncFileEntry { 5, utc(2024, 3, 5, 12, 30, 15) } } } });
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncManifest expected;
        expected.version = 1;
        c.expected(expected);
        // Catching the error turns a throw into a failure carrying its log text, so the remaining
        // rows still run.
        try {
            EXPECT_EQ(SyncManifest::decode(c.text), expected);
        } catch (const JSONDecodingError& error) {
            ADD_FAILURE() << error.logText().toStdString();
        }
    }
}

TEST(SyncManifestTests, anyReadingFailureTable)
{
    // A valid file entry that serves as the base for the fractional-date case.
    const QByteArray goodFile = R"({"modifiedDate":"2024-03-05T12:30:15Z","size":5})";
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        { "empty file", "" },
        { "not JSON", "{\"hosts\":" },
        { "a list", "[]" },
        { "no version", R"({"hosts":{}})" },
        { "no hosts", R"({"version":1})" },
        { "a fractional version", R"({"hosts":{},"version":1.5})" },
        { "a version beyond int", R"({"hosts":{},"version":4294967296})" },
        { "a text version", R"({"hosts":{},"version":"1"})" },
        { "hosts as a list", R"({"hosts":[],"version":1})" },
        { "a host that is no object", manifestWithHost("true") },
        { "a host without macName", manifestWithHost(replaced(minimalHost, "\"macName\":\"m\",", "")) },
        { "a host without files", manifestWithHost(replaced(minimalHost, "\"files\":{},", "")) },
        { "a host without lastSynced",
            manifestWithHost(replaced(minimalHost, "\"lastSynced\":\"2024-03-05T12:30:15Z\",", "")) },
        { "a null deviceUDID", manifestWithHost(replaced(minimalHost, "\"D\"", "null")) },
        { "a number for a folder", manifestWithHost(replaced(minimalHost, "\"/r\"", "5")) },
        { "a date with fractional seconds", manifestWithHost(replaced(minimalHost, "15Z", "15.250Z")) },
        { "a date in seconds", manifestWithHost(replaced(minimalHost, "\"2024-03-05T12:30:15Z\"", "731334615")) },
        { "a date without zone", manifestWithHost(replaced(minimalHost, "15Z", "15")) },
        { "a date with a space", manifestWithHost(replaced(minimalHost, "05T12", "05 12")) },
        { "a date that does not exist", manifestWithHost(replaced(minimalHost, "03-05", "02-30")) },
        { "a file without size", manifestWithHost(hostWithFile(R"({"modifiedDate":"2024-03-05T12:30:15Z"})")) },
        { "a file without date", manifestWithHost(hostWithFile(R"({"size":5})")) },
        { "a fractional size", manifestWithHost(hostWithFile(R"({"modifiedDate":"2024-03-05T12:30:15Z","size":5.5})")) },
        { "a text size", manifestWithHost(hostWithFile(R"({"modifiedDate":"2024-03-05T12:30:15Z","size":"5"})")) },
        { "a file date with fraction",
            manifestWithHost(hostWithFile(replaced(goodFile, "15Z", "15.5Z"))) },
        { "a file that is no object", manifestWithHost(hostWithFile("5")) },
        { "a device date with fraction",
            manifestWithHost(hostWithFile(
                R"({"deviceModifiedDate":"2024-03-05T12:30:00.5Z","modifiedDate":"2024-03-05T12:30:15Z","size":5})")) },
        { "a device date in seconds",
            manifestWithHost(hostWithFile(
                R"({"deviceModifiedDate":731334600,"modifiedDate":"2024-03-05T12:30:15Z","size":5})")) },
    };
    // Every row must throw a decoding error; unlike an offset, a fraction of a second, a number of
    // seconds, a missing zone or an impossible calendar day is rejected, as are non-whole or text
    // sizes and versions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SyncManifest::decode(c.text), JSONDecodingError);
    }
}
