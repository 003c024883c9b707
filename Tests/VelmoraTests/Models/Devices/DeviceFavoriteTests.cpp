/*
 * Checks DeviceFavorite's JSON form, whose dates are seconds from 2001-01-01 UTC and whose app
 * fields are left out when absent. It also checks the compact list encoding and its all-or-nothing
 * decoding, strict checks on each field's type, and equality and hashing over all seven fields.
 * Objects are built by editing one key of a known-valid object, so each rejection comes from that
 * one change.
 */
#include "Fixtures/DeviceFavoritePrinting.h"
#include "Fixtures/QtPrinters.h"
#include "Models/Devices/DeviceFavorite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QUuid sampleId = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));

// A favorite with no app fields, whose date carries 250 milliseconds so that fractional seconds
// are exercised.
DeviceFavorite sample()
{
    return DeviceFavorite { sampleId, QStringLiteral("00008030-001A2B3C4D5E802E"), QStringLiteral("Camera"),
        QStringLiteral("/DCIM/100APPLE"), std::nullopt, std::nullopt,
        QDateTime(QDate(2024, 3, 5), QTime(12, 30, 15, 250), Qt::UTC) };
}

DeviceFavorite sampleInApp()
{
    DeviceFavorite favorite = sample();
    favorite.appBundleId = QStringLiteral("com.example.notes");
    favorite.appName = QStringLiteral("Notes");
    favorite.path = QStringLiteral("/Documents/Drafts");
    return favorite;
}

// A valid stored object with an escaped slash in its path and a fractional date.
QJsonObject validObject()
{
    return QJsonDocument::fromJson(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","deviceUDID":"R58M123",
        "name":"Camera","path":"\/sdcard\/DCIM\/Camera","createdAt":731331015.25})")
        .object();
}

// Using a set makes key comparisons ignore the order of the object's keys.
QSet<QString> keysOf(const QJsonObject& object)
{
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

TEST(DeviceFavoriteTests, encodesTheStoredShapeWithoutAbsentAppFields)
{
    // Absent optional fields are left out of the object rather than written as null.
    const QJsonObject json = sample().toJson();
    EXPECT_EQ(keysOf(json),
        (QSet<QString> { QStringLiteral("id"), QStringLiteral("deviceUDID"), QStringLiteral("name"),
            QStringLiteral("path"), QStringLiteral("createdAt") }));
    EXPECT_EQ(json.value(u"id").toString(), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(json.value(u"deviceUDID").toString(), QStringLiteral("00008030-001A2B3C4D5E802E"));
    EXPECT_EQ(json.value(u"name").toString(), QStringLiteral("Camera"));
    EXPECT_EQ(json.value(u"path").toString(), QStringLiteral("/DCIM/100APPLE"));
    ASSERT_TRUE(json.value(u"createdAt").isDouble());
    // 2024-03-05 12:30:15.250 UTC is 731_334_615.25 seconds after 2001-01-01 00:00:00 UTC.
    EXPECT_DOUBLE_EQ(json.value(u"createdAt").toDouble(), 731'334'615.25);
}

TEST(DeviceFavoriteTests, encodesPresentAppFields)
{
    const QJsonObject json = sampleInApp().toJson();
    EXPECT_EQ(json.value(u"appBundleId").toString(), QStringLiteral("com.example.notes"));
    EXPECT_EQ(json.value(u"appName").toString(), QStringLiteral("Notes"));
    // The five base keys plus the two app fields make 7.
    EXPECT_EQ(keysOf(json).size(), 7);
}

TEST(DeviceFavoriteTests, datesCountFromTheReferenceDate)
{
    DeviceFavorite favorite = sample();
    const std::pair<QDateTime, double> cases[] = {
        { QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), 0.0 },
        { QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC), 1.5 },
        { QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), Qt::UTC), -1.0 },
        { QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC), -978'307'200.0 },
    };
    for (const auto& [date, seconds] : cases) {
        favorite.createdAt = date;
        EXPECT_DOUBLE_EQ(favorite.toJson().value(u"createdAt").toDouble(), seconds);
        // Decoding must give back the same date down to the millisecond.
        EXPECT_EQ(DeviceFavorite::fromJson(favorite.toJson())->createdAt, date);
    }
}

TEST(DeviceFavoriteTests, listRoundTripsInOrderAsCompactJson)
{
    DeviceFavorite second = sampleInApp();
    // A fresh id keeps the two list entries distinct.
    second.id = QUuid::createUuid();
    const QList<DeviceFavorite> favorites { sample(), second };

    const QByteArray encoded = DeviceFavorite::encodeList(favorites);
    EXPECT_FALSE(encoded.contains('\n'));
    // Compact output has no newlines and no space after a colon.
    EXPECT_FALSE(encoded.contains(": "));
    EXPECT_TRUE(encoded.startsWith('['));
    EXPECT_EQ(DeviceFavorite::decodeList(encoded), favorites);
    // "[]" decodes to an engaged empty list, which differs from the nullopt a failed decode
    // returns.
    EXPECT_EQ(DeviceFavorite::decodeList("[]"), QList<DeviceFavorite>());
}

TEST(DeviceFavoriteTests, decodesWhatTheOtherEncoderWrites)
{
    // Escaped slashes, keys in another order, an integral date and a lower-case UUID.
    const QByteArray stored = R"([{"path":"\/DCIM","createdAt":731331015,"name":"DCIM",)"
                              R"("id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","deviceUDID":"abc"}])";
    const auto decoded = DeviceFavorite::decodeList(stored);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1);
    const DeviceFavorite& favorite = decoded->first();
    EXPECT_EQ(favorite.id, sampleId);
    EXPECT_EQ(favorite.path, QStringLiteral("/DCIM"));
    // The integral date 731,331,015 plus the 978,307,200-second offset gives the Unix time.
    EXPECT_EQ(favorite.createdAt, QDateTime::fromSecsSinceEpoch(731'331'015 + 978'307'200, Qt::UTC));
    EXPECT_EQ(favorite.appBundleId, std::nullopt);
    EXPECT_EQ(favorite.appName, std::nullopt);
}

TEST(DeviceFavoriteTests, nullAppFieldsAreAbsentAndUnknownKeysIgnored)
{
    QJsonObject object = validObject();
    // A null app field counts the same as a missing one, and an unknown key such as colour is
    // ignored.
    object.insert(QStringLiteral("appBundleId"), QJsonValue::Null);
    object.insert(QStringLiteral("appName"), QJsonValue::Null);
    object.insert(QStringLiteral("colour"), QStringLiteral("blue"));
    const auto favorite = DeviceFavorite::fromJson(object);
    ASSERT_TRUE(favorite);
    EXPECT_EQ(favorite->appBundleId, std::nullopt);
    EXPECT_EQ(favorite->appName, std::nullopt);
    EXPECT_EQ(favorite->path, QStringLiteral("/sdcard/DCIM/Camera"));
}

TEST(DeviceFavoriteTests, anEmptyAppFieldIsPresent)
{
    QJsonObject object = validObject();
    // An empty string is kept as present, unlike null.
    object.insert(QStringLiteral("appBundleId"), QString());
    const auto favorite = DeviceFavorite::fromJson(object);
    ASSERT_TRUE(favorite);
    EXPECT_EQ(favorite->appBundleId, QString());
}

TEST(DeviceFavoriteTests, rejectsMissingOrMistypedFields)
{
    struct Case {
        const char* name;
        const char* key;
        QJsonValue value; // Undefined removes the key
    };
    // The id must be in the hyphenated form without braces, and a date of 1e300 seconds is too
    // large for any date.
    const Case cases[] = {
        { "no id", "id", QJsonValue::Undefined },
        { "no device", "deviceUDID", QJsonValue::Undefined },
        { "no name", "name", QJsonValue::Undefined },
        { "no path", "path", QJsonValue::Undefined },
        { "no date", "createdAt", QJsonValue::Undefined },
        { "null id", "id", QJsonValue::Null },
        { "null name", "name", QJsonValue::Null },
        { "null date", "createdAt", QJsonValue::Null },
        { "numeric device", "deviceUDID", 42 },
        { "boolean path", "path", true },
        { "array name", "name", QJsonArray { QStringLiteral("a") } },
        { "date as text", "createdAt", QStringLiteral("2024-03-05T12:30:15Z") },
        { "date as boolean", "createdAt", false },
        { "date beyond any calendar", "createdAt", 1e300 },
        { "id in braces", "id", QStringLiteral("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}") },
        { "id without hyphens", "id", QStringLiteral("E621E1F8C36C495A93FC0C247A3E6E5F") },
        { "id not hexadecimal", "id", QStringLiteral("G621E1F8-C36C-495A-93FC-0C247A3E6E5F") },
        { "id as number", "id", 5 },
        { "numeric app", "appBundleId", 1 },
        { "object app name", "appName", QJsonObject {} },
    };
    // The unmodified object must decode, so each failure below comes from its one change.
    ASSERT_TRUE(DeviceFavorite::fromJson(validObject()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject object = validObject();
        if (c.value.isUndefined())
            object.remove(QLatin1StringView(c.key));
        else
            object.insert(QLatin1StringView(c.key), c.value);
        EXPECT_EQ(DeviceFavorite::fromJson(object), std::nullopt);
    }
}

TEST(DeviceFavoriteTests, theNilUuidIsAValidId)
{
    QJsonObject object = validObject();
    object.insert(QStringLiteral("id"), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    const auto favorite = DeviceFavorite::fromJson(object);
    ASSERT_TRUE(favorite);
    EXPECT_TRUE(favorite->id.isNull());
}

TEST(DeviceFavoriteTests, aListDecodesWhollyOrNotAtAll)
{
    const QByteArray valid = QJsonDocument(validObject()).toJson(QJsonDocument::Compact);
    // A single bad element, or any top level other than an array of valid objects, rejects the
    // whole list.
    const std::pair<const char*, QByteArray> cases[] = {
        { "empty bytes", QByteArray() },
        { "not JSON", QByteArray("favorites") },
        { "cut short", "[" + valid },
        { "trailing text", "[" + valid + "] and more" },
        { "an object", valid },
        { "a string", QByteArray(R"("[]")") },
        { "null", QByteArray("null") },
        { "numbers", QByteArray("[1,2]") },
        { "one good and one bad", "[" + valid + R"(,{"id":"x"}])" },
        { "one good and a null", "[" + valid + ",null]" },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DeviceFavorite::decodeList(bytes), std::nullopt);
    }
}

TEST(DeviceFavoriteTests, equalOnlyWhenAllSevenFieldsAreEqual)
{
    const DeviceFavorite base = sampleInApp();
    EXPECT_EQ(base, sampleInApp());
    EXPECT_EQ(qHash(base), qHash(sampleInApp()));

    // Each of the 8 copies differs from base in one way. Variant 5 swaps the app name "Notes" for
    // an empty string, and variants 4 and 7 differ from each other only as absent versus empty.
    std::vector<DeviceFavorite> variants(8, base);
    variants[0].id = QUuid::createUuid();
    variants[1].deviceUDID += u'X';
    variants[2].name = QStringLiteral("camera");
    variants[3].path += u'/';
    variants[4].appBundleId = std::nullopt;
    variants[5].appName = QString();
    variants[6].createdAt = base.createdAt.addMSecs(1);
    variants[7].appBundleId = QString();
    for (const DeviceFavorite& variant : variants)
        EXPECT_NE(variant, base);

    const QSet<DeviceFavorite> set(variants.begin(), variants.end());
    // The set keeps all 8, so the variants also differ from each other.
    EXPECT_EQ(set.size(), 8);
}
