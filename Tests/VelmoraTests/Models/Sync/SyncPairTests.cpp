/*
 * Checks a sync pair's JSON form and its display helpers. A pair encodes to an object, or to
 * nothing when its date cannot be written, and a list encodes compactly; decoding throws a
 * decoding error that carries the coding path of the member that failed. Required members must be
 * present and typed, while optional members may be missing or null and then take the defaults of a
 * new pair, though a present value of the wrong type still fails. A status is one member named
 * after its case with an object as payload, and the last tests cover Android detection, mode
 * labels and the remote path text.
 */
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SyncPrinting.h"
#include "Models/Sync/SyncPair.h"
#include "Platform/JSONDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Encoding writes the id back in this upper-case form without braces.
const QUuid sampleId = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
// 2024-03-05 12:30:15.250 UTC is 731_334_615.25 seconds after 2001-01-01 00:00:00 UTC.
const QDateTime sampleDate = QDateTime(QDate(2024, 3, 5), QTime(12, 30, 15, 250), Qt::UTC);

// Sets only the required members and leaves every optional one at its default, so it equals what
// the required-members JSON decodes to.
SyncPair samplePair()
{
    SyncPair pair;
    pair.id = sampleId;
    pair.deviceUDID = QStringLiteral("00008030-001A2B3C4D5E802E");
    pair.deviceName = QStringLiteral("Anna's iPhone");
    pair.appBundleID = QStringLiteral("com.example.notes");
    pair.appName = QStringLiteral("Notes");
    pair.remoteFolderPath = QStringLiteral("/Documents/Drafts");
    pair.localFolderPath = QStringLiteral("/home/anna/Drafts");
    return pair;
}

// The seven required members, as another writer of the list would give them.
QJsonObject requiredMembers()
{
    // The slashes are escaped as some JSON writers do; the parser reads them as plain slashes.
    return QJsonDocument::fromJson(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF",
        "deviceUDID":"00008030-001A2B3C4D5E802E","deviceName":"Anna's iPhone",
        "appBundleID":"com.example.notes","appName":"Notes","remoteFolderPath":"\/Documents\/Drafts",
        "localFolderPath":"\/home\/anna\/Drafts","syncMode":"Bi-directional"})")
        .object();
}

// Takes the object by value, so each call returns an edited copy and leaves its base unchanged.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

QJsonObject without(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

// Returns the document's object or array; any other input ends up as an empty array.
QJsonValue parsed(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Every progress member set to a non-default value.
QJsonObject fullProgress()
{
    return parsed(R"({"totalFiles":5,"completedFiles":2,"totalBytes":1000,"completedBytes":400,
        "currentFileBytes":10,"currentFileName":"a.txt","stage":"Copying files…"})")
        .toObject();
}

} // namespace

TEST(SyncPairTests, aNewPairHasTheDefaultsOfTheStoredForm)
{
    // These are the defaults a decode supplies for missing optional members.
    const SyncPair pair;
    EXPECT_EQ(pair.syncMode, SyncMode::biDirectional);
    EXPECT_TRUE(pair.deleteSyncEnabled);
    EXPECT_FALSE(pair.moveFilesEnabled);
    EXPECT_EQ(pair.lastSyncedAt, std::nullopt);
    EXPECT_EQ(pair.status, SyncStatus::idle());
    EXPECT_EQ(pair.progress, SyncProgress {});
}

TEST(SyncPairTests, encodesEveryMemberAndLeavesAnAbsentDateOut)
{
    SyncPair pair = samplePair();
    pair.syncMode = SyncMode::toMac;
    pair.moveFilesEnabled = true;
    // Dereferenced directly, as every date in this pair is writable.
    const QJsonObject json = *pair.toJson();

    const QStringList keys = json.keys();
    // lastSyncedAt is left out of the keys while it is unset, rather than written as null.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
        (QSet<QString> { "id", "deviceUDID", "deviceName", "appBundleID", "appName", "remoteFolderPath",
            "localFolderPath", "syncMode", "deleteSyncEnabled", "moveFilesEnabled", "status", "progress" }));
    EXPECT_EQ(json.value(u"id").toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(json.value(u"syncMode").toString(), QStringLiteral("To Mac"));
    EXPECT_EQ(json.value(u"deleteSyncEnabled"), QJsonValue(true));
    EXPECT_EQ(json.value(u"moveFilesEnabled"), QJsonValue(true));
    // Even an idle status and an empty progress are written in full.
    EXPECT_EQ(json.value(u"status"), parsed(R"({"idle":{}})"));
    EXPECT_EQ(json.value(u"progress"), parsed(R"({"totalFiles":0,"completedFiles":0,"totalBytes":0,
        "completedBytes":0,"currentFileBytes":0,"currentFileName":"","stage":""})"));

    pair.lastSyncedAt = sampleDate;
    ASSERT_TRUE(pair.toJson()->value(u"lastSyncedAt").isDouble());
    // The date is a count of seconds with milliseconds as the fraction: 250 ms appears as .25.
    EXPECT_DOUBLE_EQ(pair.toJson()->value(u"lastSyncedAt").toDouble(), 731'334'615.25);
}

TEST(SyncPairTests, encodesEachStatusAsOneMemberNamedAfterItsCase)
{
    const struct {
        SyncStatus status;
        const char* json;
    } cases[] = {
        { SyncStatus::idle(), R"({"idle":{}})" },
        { SyncStatus::syncing(QStringLiteral("Scanning folders…")),
            R"({"syncing":{"progressMessage":"Scanning folders…"}})" },
        { SyncStatus::completed(), R"({"completed":{}})" },
        { SyncStatus::error(QStringLiteral("Device disconnected")), R"({"error":{"_0":"Device disconnected"}})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Cases without payload write an empty object, syncing names its message, and error puts
        // its text under _0.
        EXPECT_EQ(QJsonValue(c.status.toJson()), parsed(c.json));
        EXPECT_EQ(SyncStatus::fromJson(parsed(c.json)), c.status);
    }
}

TEST(SyncPairTests, everyPairComesBackFromItsStoredList)
{
    SyncPair first = samplePair();
    first.lastSyncedAt = sampleDate;
    first.status = SyncStatus::error(QStringLiteral("Device disconnected"));
    SyncPair second = samplePair();
    second.id = QUuid::createUuid();
    second.appBundleID = SyncPair::deviceStorageBundleID;
    second.syncMode = SyncMode::toiPhone;
    second.deleteSyncEnabled = false;
    second.status = SyncStatus::syncing(QString());
    // Progress built from the full JSON, so the round trip covers every progress member.
    second.progress = SyncProgress::fromJson(fullProgress());

    const auto bytes = SyncPair::encodeList({ first, second });
    ASSERT_TRUE(bytes);
    // The list is written compactly with no line breaks.
    EXPECT_FALSE(bytes->contains('\n'));
    EXPECT_EQ(SyncPair::decodeList(*bytes), (QList<SyncPair> { first, second }));
    EXPECT_EQ(SyncPair::decodeList("[]"), QList<SyncPair> {});
}

TEST(SyncPairTests, anInvalidDateCannotBeEncoded)
{
    SyncPair pair = samplePair();
    // A present but invalid date makes toJson empty, and one such pair makes the whole list empty.
    pair.lastSyncedAt = QDateTime();
    EXPECT_EQ(pair.toJson(), std::nullopt);
    EXPECT_EQ(SyncPair::encodeList({ samplePair(), pair }), std::nullopt);
}

TEST(SyncPairTests, readsMissingAndNullOptionalMembersAsANewPairHasThem)
{
    const QStringList optionalKeys { "deleteSyncEnabled", "moveFilesEnabled", "lastSyncedAt", "status", "progress" };
    QJsonObject nulls = requiredMembers();
    // Every optional member is set to null to show that null reads the same as missing.
    for (const QString& key : optionalKeys)
        nulls.insert(key, QJsonValue::Null);

    for (const QJsonObject& json : { requiredMembers(), nulls }) {
        const SyncPair pair = SyncPair::fromJson(json);
        EXPECT_EQ(pair, samplePair());
        EXPECT_TRUE(pair.deleteSyncEnabled);
        EXPECT_FALSE(pair.moveFilesEnabled);
        EXPECT_EQ(pair.lastSyncedAt, std::nullopt);
        EXPECT_EQ(pair.status, SyncStatus::idle());
        EXPECT_EQ(pair.progress, SyncProgress {});
    }
}

TEST(SyncPairTests, tolerantReadingTable)
{
    const struct {
        const char* name;
        QJsonObject json;
        std::function<void(SyncPair&)> expectedChange;
    } cases[] = {
        { "unknown members are ignored", with(requiredMembers(), "color", "blue"), [](SyncPair&) {} },
        { "a lower-case id", with(requiredMembers(), "id", "6f9619ff-8b86-d011-b42d-00c04fc964ff"),
            [](SyncPair&) {} },
        { "deletion sync off", with(requiredMembers(), "deleteSyncEnabled", false),
            [](SyncPair& pair) { pair.deleteSyncEnabled = false; } },
        { "move on", with(requiredMembers(), "moveFilesEnabled", true),
            [](SyncPair& pair) { pair.moveFilesEnabled = true; } },
        { "each mode by its raw value", with(requiredMembers(), "syncMode", "To iPhone"),
            [](SyncPair& pair) { pair.syncMode = SyncMode::toiPhone; } },
        { "a date in whole seconds", with(requiredMembers(), "lastSyncedAt", 731'334'615),
            [](SyncPair& pair) { pair.lastSyncedAt = sampleDate.addMSecs(-250); } },
        { "a date with a fraction", with(requiredMembers(), "lastSyncedAt", 731'334'615.25),
            [](SyncPair& pair) { pair.lastSyncedAt = sampleDate; } },
        { "a status with an unrelated extra member",
            with(requiredMembers(), "status", parsed(R"({"idle":{},"paused":{}})")), [](SyncPair&) {} },
        { "an error status", with(requiredMembers(), "status", parsed(R"({"error":{"_0":"Disk full"}})")),
            [](SyncPair& pair) { pair.status = SyncStatus::error(QStringLiteral("Disk full")); } },
        { "a completed status with extra inner members",
            with(requiredMembers(), "status", parsed(R"({"completed":{"at":1}})")),
            [](SyncPair& pair) { pair.status = SyncStatus::completed(); } },
        { "a whole progress", with(requiredMembers(), "progress", fullProgress()),
            [](SyncPair& pair) { pair.progress = SyncProgress::fromJson(fullProgress()); } },
        { "whole numbers written with a fraction of zero",
            with(requiredMembers(), "progress", with(fullProgress(), "totalBytes", 1000.0)),
            [](SyncPair& pair) { pair.progress = SyncProgress::fromJson(fullProgress()); } },
    };
    // Each row starts from the sample pair and applies the change its JSON implies; a lower-case
    // id reads to the same UUID, whole and fractional seconds are both accepted, and an unknown
    // status key beside one known case or extra inner members are ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncPair expected = samplePair();
        c.expectedChange(expected);
        EXPECT_EQ(SyncPair::fromJson(c.json), expected);
    }
    // Progress members map in brace order: total files, completed files, total bytes, completed
    // bytes, current file bytes, file name and stage.
    EXPECT_EQ(SyncPair::fromJson(with(requiredMembers(), "progress", fullProgress())).progress,
        (SyncProgress { 5, 2, 1000, 400, 10, QStringLiteral("a.txt"), QStringLiteral("Copying files…") }));
}

TEST(SyncPairTests, strictReadingTable)
{
    const struct {
        const char* name;
        QJsonValue json;
        QStringList failurePath;
    } cases[] = {
        { "not an object", QJsonValue(42), {} },
        { "no id", without(requiredMembers(), "id"), {} },
        { "no deviceUDID", without(requiredMembers(), "deviceUDID"), {} },
        { "no deviceName", without(requiredMembers(), "deviceName"), {} },
        { "no appBundleID", without(requiredMembers(), "appBundleID"), {} },
        { "no appName", without(requiredMembers(), "appName"), {} },
        { "no remoteFolderPath", without(requiredMembers(), "remoteFolderPath"), {} },
        { "no localFolderPath", without(requiredMembers(), "localFolderPath"), {} },
        { "no syncMode", without(requiredMembers(), "syncMode"), {} },
        { "a null required member", with(requiredMembers(), "appName", QJsonValue::Null), {} },
        { "an id that is no UUID", with(requiredMembers(), "id", "pair-1"), { "id" } },
        { "an id in braces", with(requiredMembers(), "id", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), { "id" } },
        { "a number for a text", with(requiredMembers(), "deviceName", 7), { "deviceName" } },
        { "an unknown mode", with(requiredMembers(), "syncMode", "Sideways"), { "syncMode" } },
        { "a mode in other letter case", with(requiredMembers(), "syncMode", "to mac"), { "syncMode" } },
        { "a text for an optional flag", with(requiredMembers(), "deleteSyncEnabled", "yes"),
            { "deleteSyncEnabled" } },
        { "a number for an optional flag", with(requiredMembers(), "moveFilesEnabled", 1), { "moveFilesEnabled" } },
        { "a text for the date", with(requiredMembers(), "lastSyncedAt", "2024-03-05T12:30:15Z"),
            { "lastSyncedAt" } },
        { "a date beyond any calendar", with(requiredMembers(), "lastSyncedAt", 1e300), { "lastSyncedAt" } },
        { "a text for the status", with(requiredMembers(), "status", "idle"), { "status" } },
        { "a status case that is no object", with(requiredMembers(), "status", parsed(R"({"idle":true})")),
            { "status", "idle" } },
        { "syncing without its message", with(requiredMembers(), "status", parsed(R"({"syncing":{}})")),
            { "status", "syncing" } },
        { "an error without its text", with(requiredMembers(), "status", parsed(R"({"error":{"text":"x"}})")),
            { "status", "error" } },
        { "a progress without its stage", with(requiredMembers(), "progress", without(fullProgress(), "stage")),
            { "progress" } },
        { "a progress with a fraction of a file",
            with(requiredMembers(), "progress", with(fullProgress(), "totalFiles", 1.5)),
            { "progress", "totalFiles" } },
        { "a progress count beyond 64 bits",
            with(requiredMembers(), "progress", with(fullProgress(), "totalBytes", 1e19)),
            { "progress", "totalBytes" } },
        { "a progress with a text for a number",
            with(requiredMembers(), "progress", with(fullProgress(), "completedBytes", "400")),
            { "progress", "completedBytes" } },
        { "a null progress member", with(requiredMembers(), "progress", with(fullProgress(), "stage", QJsonValue::Null)),
            { "progress" } },
    };
    // The path names the member whose type or value was wrong, one level deeper for status cases
    // and progress numbers; a missing or null required member or a non-object leaves it empty, and
    // a progress missing or nulling a member reports only progress.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SyncPair::fromJson(c.json);
            ADD_FAILURE() << "read a pair";
        } catch (const JSONDecodingError& error) {
            EXPECT_EQ(error.codingPath(), c.failurePath);
            // The description is never empty, so a log always has text to show.
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
}

TEST(SyncPairTests, aStatusNeedsExactlyOneKnownCase)
{
    // An empty status, one with only an unknown key, and one with two known keys all fail with the
    // same message.
    for (const char* json : { R"({})", R"({"paused":{}})", R"({"idle":{},"completed":{}})" }) {
        SCOPED_TRACE(json);
        try {
            // The second argument is the coding path so far, which the error carries unchanged.
            SyncStatus::fromJson(parsed(json), { "0", "status" });
            ADD_FAILURE() << "read a status";
        } catch (const JSONDecodingError& error) {
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
            EXPECT_EQ(error.codingPath(), (QStringList { "0", "status" }));
        }
    }
}

TEST(SyncPairTests, oneUnreadableElementFailsTheWholeList)
{
    // The second element lacks syncMode, so the error path is its index 1 and the description
    // names the member.
    QJsonArray array { *samplePair().toJson(), without(requiredMembers(), "syncMode") };
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    try {
        SyncPair::decodeList(bytes);
        ADD_FAILURE() << "read the list";
    } catch (const JSONDecodingError& error) {
        EXPECT_EQ(error.codingPath(), QStringList { "1" });
        EXPECT_TRUE(error.description().contains(u"syncMode"));
    }
    // Text that is not JSON, an object and empty bytes all fail, since the stored list must be a
    // JSON array.
    for (const QByteArray& notAList : { QByteArray("not json"), QByteArray("{}"), QByteArray() }) {
        SCOPED_TRACE(notAList.toStdString());
        EXPECT_THROW(SyncPair::decodeList(notAList), JSONDecodingError);
    }
}

TEST(SyncPairTests, theStoredCopyCarriesNoRunningState)
{
    SyncPair running = samplePair();
    running.status = SyncStatus::syncing(QStringLiteral("Scanning folders…"));
    running.progress = SyncProgress::fromJson(fullProgress());
    running.lastSyncedAt = sampleDate;

    SyncPair expected = running;
    expected.status = SyncStatus::idle();
    expected.progress = {};
    // storedCopy turns a syncing status into idle and always clears progress, while the date is
    // kept.
    EXPECT_EQ(running.storedCopy(), expected);

    // Final outcomes keep their status in the stored copy; only progress is cleared.
    for (const SyncStatus& outcome : { SyncStatus::idle(), SyncStatus::completed(),
             SyncStatus::error(QStringLiteral("Device disconnected")) }) {
        SCOPED_TRACE(outcome.label().toStdString());
        running.status = outcome;
        EXPECT_EQ(running.storedCopy().status, outcome);
        EXPECT_EQ(running.storedCopy().progress, SyncProgress {});
    }
}

TEST(SyncPairTests, isAndroidTable)
{
    const struct {
        const char* deviceName;
        const char* appBundleID;
        bool expected;
    } cases[] = {
        { "Anna's iPhone", "com.example.notes", false },
        { "Pixel 8", "device.storage", true },
        { "Pixel 8", "", true },
        { "Galaxy ANDROID phone", "com.example.notes", true },
        { "my android", "com.example.notes", true },
        { "Andro id", "com.example.notes", false },
        { "Anna's iPhone", "Device.Storage", false },
    };
    // A pair counts as Android when its bundle id is exactly device.storage or empty, or its
    // device name contains android in any letter case; the bundle id check is case-sensitive and
    // the name must hold the word unbroken.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.deviceName) + " / " + c.appBundleID);
        SyncPair pair = samplePair();
        pair.deviceName = QString::fromUtf8(c.deviceName);
        pair.appBundleID = QString::fromUtf8(c.appBundleID);
        EXPECT_EQ(pair.isAndroid(), c.expected);
        EXPECT_EQ(pair.deviceWord(), c.expected ? QStringLiteral("Android") : QStringLiteral("iPhone"));
    }
}

TEST(SyncPairTests, modeDisplayNameTable)
{
    const struct {
        SyncMode mode;
        bool move;
        bool android;
        const char* expected;
    } cases[] = {
        { SyncMode::biDirectional, false, false, "Bi-directional" },
        { SyncMode::biDirectional, true, true, "Bi-directional" },
        { SyncMode::toiPhone, false, false, "To iPhone" },
        { SyncMode::toiPhone, false, true, "To Android" },
        { SyncMode::toiPhone, true, false, "Move to iPhone" },
        { SyncMode::toiPhone, true, true, "Move to Android" },
        { SyncMode::toMac, false, true, "To Computer" },
        { SyncMode::toMac, true, false, "Move to Computer" },
    };
    // Bi-directional ignores both the move flag and the platform; the other modes prefix Move when
    // moving, name the device word for the device direction, and always say Computer for the
    // other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        SyncPair pair = samplePair();
        pair.syncMode = c.mode;
        pair.moveFilesEnabled = c.move;
        if (c.android)
            pair.appBundleID = SyncPair::deviceStorageBundleID;
        EXPECT_EQ(pair.modeDisplayName(), QString::fromUtf8(c.expected));
    }
}

TEST(SyncPairTests, displayRemotePathTable)
{
    const struct {
        const char* appBundleID;
        const char* appName;
        const char* remoteFolderPath;
        const char* expected;
    } cases[] = {
        { "com.example.photos", "Photos", "/DCIM/Camera", "Photos / Camera" },
        { "com.example.photos", "Photos", "/DCIM/Camera/", "Photos / Camera" },
        { "device.storage", "Internal Storage", "/DCIM/Camera", "Internal Storage: /DCIM/Camera" },
        { "com.example.photos", "Photos", "", "Photos (Root)" },
        { "com.example.photos", "Photos", "/", "Photos (Root)" },
        { "device.storage", "Internal Storage", "/", "Internal Storage (Root)" },
        { "com.example.photos", "Photos", "Inbox", "Photos / Inbox" },
        { "com.example.photos", "Photos", "//", "Photos / /" },
    };
    // App folders show the app name and the last path part, with a trailing slash ignored; device
    // storage shows its name and the full path; an empty or single-slash path reads as Root, while
    // two slashes leave a slash as the last part.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        SyncPair pair = samplePair();
        pair.appBundleID = QString::fromUtf8(c.appBundleID);
        pair.appName = QString::fromUtf8(c.appName);
        pair.remoteFolderPath = QString::fromUtf8(c.remoteFolderPath);
        EXPECT_EQ(pair.displayRemotePath(), QString::fromUtf8(c.expected));
    }
}

TEST(SyncPairTests, modesHaveTheirStoredRawValuesOnly)
{
    EXPECT_EQ(rawValue(SyncMode::biDirectional), QStringLiteral("Bi-directional"));
    EXPECT_EQ(rawValue(SyncMode::toiPhone), QStringLiteral("To iPhone"));
    EXPECT_EQ(rawValue(SyncMode::toMac), QStringLiteral("To Mac"));
    for (SyncMode mode : allSyncModes)
        EXPECT_EQ(syncModeFromRaw(rawValue(mode)), mode);
    // The display label To Computer is not a raw value, and parsing is case-sensitive.
    EXPECT_EQ(syncModeFromRaw(QStringLiteral("To Computer")), std::nullopt);
    EXPECT_EQ(syncModeFromRaw(QStringLiteral("bi-directional")), std::nullopt);
}
