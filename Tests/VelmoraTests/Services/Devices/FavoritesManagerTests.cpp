/*
 * Tests FavoritesManager, which keeps a list of per-device folder favorites and saves it as JSON
 * bytes under one settings key. The fixture opens settings handles on a temporary file and injects
 * a clock, so creation times are fixed. Each change goes through a FavoritesManager method, which
 * edits the in-memory list, emits favoritesChanged and writes the list. The tests read the stored
 * bytes back to check the round trip. A favorite is identified by device, path and optional app
 * id, compared exactly. Moves use positions within one device's favorites, and folder removal
 * takes a folder and everything below it. Stored values that cannot be read start an empty list
 * but stay in place until the list really changes.
 */
#include "Fixtures/DeviceFavoritePrinting.h"
#include "Fixtures/QtPrinters.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/FavoritesManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The settings key the tests read and write directly, to inspect or corrupt what the manager
// stores.
const QString key = QStringLiteral("Velmora_DeviceFavorites");
const QString deviceA = QStringLiteral("00008030-AAAA");
const QString deviceB = QStringLiteral("R58M-BBBB");
// Used as the optional app bundle id in most tests.
const QString notes = QStringLiteral("com.example.notes");

class FavoritesManagerTests : public ::testing::Test {
protected:
    // A manager on the fixture's file, as the application makes it at start.
    std::unique_ptr<FavoritesManager> start()
    {
        // The manager is given a reference to the handle, so each handle is kept in m_handles for
        // the fixture's lifetime. A second start() therefore gets a fresh handle while earlier
        // ones stay valid.
        m_handles.push_back(m_store.open());
        // The clock returns m_now when called. A test that advances m_now between adds gets
        // different creation times.
        return std::make_unique<FavoritesManager>(*m_handles.back(), [this] { return m_now; });
    }

    void storeValue(const QVariant& value)
    {
        // sync flushes the value to the file, so a manager started afterwards on its own handle
        // reads it.
        auto writer = m_store.open();
        writer->setValue(key, value);
        writer->sync();
    }

    QVariant storedValue() const { return m_store.open()->value(key); }

    std::optional<QList<DeviceFavorite>> storedList() const
    {
        const QVariant value = storedValue();
        // The manager stores JSON as a byte array. Any other stored type, or no value at all,
        // yields nullopt here, which distinguishes "nothing stored" from "empty list stored".
        if (value.metaType() != QMetaType::fromType<QByteArray>())
            return std::nullopt;
        return DeviceFavorite::decodeList(value.toByteArray());
    }

    static QStringList names(const QList<DeviceFavorite>& favorites)
    {
        QStringList result;
        for (const DeviceFavorite& favorite : favorites)
            result.append(favorite.name);
        return result;
    }

    // Favorites named after their device letter and position, e.g. A1, B1, A2.
    void addNamed(FavoritesManager& manager, const QStringList& names)
    {
        for (const QString& name : names) {
            // A leading A selects deviceA and anything else deviceB. The path is "/" plus the
            // name, so every favorite is distinct.
            const QString device = name.startsWith(u'A') ? deviceA : deviceB;
            manager.addFavorite(device, name, u'/' + name);
        }
    }

    TemporarySettings m_store;
    // 125 ms is included so the stored time must keep fractions of a second.
    QDateTime m_now = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30, 125), Qt::UTC);

private:
    // Handles backing managers made by start(). They are destroyed only with the fixture.
    std::vector<std::unique_ptr<QSettings>> m_handles;
};

} // namespace

TEST_F(FavoritesManagerTests, startsEmptyWithoutAStoredListAndWritesNothing)
{
    auto manager = start();
    EXPECT_TRUE(manager->favorites().isEmpty());
    // Starting reads without writing, so the key stays absent.
    EXPECT_FALSE(m_store.open()->contains(key));
}

TEST_F(FavoritesManagerTests, addingMakesAFavoriteAndStoresTheList)
{
    auto manager = start();
    QSignalSpy changed(manager.get(), &FavoritesManager::favoritesChanged);

    const auto result = manager->addFavorite(deviceA, QStringLiteral("Notes drafts"),
        QStringLiteral("/Documents/Drafts"), notes, QStringLiteral("Notes"));

    ASSERT_EQ(result.kind, FavoritesManager::AddFavoriteResult::Kind::added);
    // An added result carries the new favorite. The test reads its generated id and the clock's
    // time from it.
    ASSERT_TRUE(result.favorite);
    const DeviceFavorite& favorite = *result.favorite;
    EXPECT_FALSE(favorite.id.isNull());
    EXPECT_EQ(favorite.deviceUDID, deviceA);
    EXPECT_EQ(favorite.name, QStringLiteral("Notes drafts"));
    EXPECT_EQ(favorite.path, QStringLiteral("/Documents/Drafts"));
    EXPECT_EQ(favorite.appBundleId, notes);
    EXPECT_EQ(favorite.appName, QStringLiteral("Notes"));
    EXPECT_EQ(favorite.createdAt, m_now);
    // A result compares equal to the added() factory built from the same favorite.
    EXPECT_EQ(result, FavoritesManager::AddFavoriteResult::added(favorite));
    EXPECT_EQ(manager->favorites(), QList<DeviceFavorite> { favorite });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(storedList(), QList<DeviceFavorite> { favorite });
}

TEST_F(FavoritesManagerTests, favoritesComeBackAtTheNextStart)
{
    {
        auto manager = start();
        manager->addFavorite(deviceA, QStringLiteral("Camera"), QStringLiteral("/DCIM"));
        // Advances the clock by 60 seconds, so the second favorite's createdAt differs from the
        // first's.
        m_now = m_now.addSecs(60);
        manager->addFavorite(
            deviceB, QStringLiteral("Drafts"), QStringLiteral("/Drafts"), notes, QStringLiteral("Notes"));
    }
    const QList<DeviceFavorite> before = *storedList();
    auto restarted = start();
    EXPECT_EQ(restarted->favorites(), before);
    ASSERT_EQ(restarted->favorites().size(), 2);
    // Index 1 carries the advanced time, so each entry's own timestamp survives the round trip.
    EXPECT_EQ(restarted->favorites()[1].createdAt, m_now);
}

TEST_F(FavoritesManagerTests, storedJsonHasTheAgreedShape)
{
    auto manager = start();
    const DeviceFavorite plain
        = *manager->addFavorite(deviceA, QStringLiteral("Camera"), QStringLiteral("/DCIM")).favorite;
    manager->addFavorite(
        deviceA, QStringLiteral("Drafts"), QStringLiteral("/Drafts"), notes, QStringLiteral("Notes"));

    const QVariant stored = storedValue();
    ASSERT_EQ(stored.metaType(), QMetaType::fromType<QByteArray>());
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray());
    ASSERT_TRUE(document.isArray());
    const QJsonArray array = document.array();
    ASSERT_EQ(array.size(), 2);

    const QJsonObject first = array[0].toObject();
    // Absent optional fields are omitted from the JSON, not written as null. A restart reads them
    // back as nullopt.
    EXPECT_FALSE(first.contains(u"appBundleId"));
    EXPECT_FALSE(first.contains(u"appName"));
    // Ids are written upper-case without braces: 36 characters, 32 hex digits and 4 dashes.
    EXPECT_EQ(first.value(u"id").toString(), plain.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(first.value(u"id").toString().size(), 36);
    // 2024-06-01 09:15:30.125 UTC
    EXPECT_DOUBLE_EQ(first.value(u"createdAt").toDouble(), 738'926'130.125);

    const QJsonObject second = array[1].toObject();
    EXPECT_EQ(second.value(u"appBundleId").toString(), notes);
    EXPECT_EQ(second.value(u"appName").toString(), QStringLiteral("Notes"));

    auto restarted = start();
    EXPECT_EQ(restarted->favorites()[0].appBundleId, std::nullopt);
    EXPECT_EQ(restarted->favorites()[0].appName, std::nullopt);
}

TEST_F(FavoritesManagerTests, addingTheSameDevicePathAndAppTwiceIsADuplicate)
{
    auto manager = start();
    const auto first
        = manager->addFavorite(deviceA, QStringLiteral("Camera"), QStringLiteral("/DCIM"), notes);
    // The spy starts after the first add, so only the duplicate attempt is counted.
    QSignalSpy changed(manager.get(), &FavoritesManager::favoritesChanged);
    // Name and app name play no part in the test.
    const auto second = manager->addFavorite(
        deviceA, QStringLiteral("Other name"), QStringLiteral("/DCIM"), notes, QStringLiteral("Notes"));

    EXPECT_EQ(first.kind, FavoritesManager::AddFavoriteResult::Kind::added);
    // A duplicate leaves the list untouched and emits no signal.
    EXPECT_EQ(second, FavoritesManager::AddFavoriteResult::duplicate());
    EXPECT_EQ(manager->favorites().size(), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(FavoritesManagerTests, aDifferentAppOrNoAppMakesAnotherFavorite)
{
    auto manager = start();
    const QString path = QStringLiteral("/Documents");
    EXPECT_TRUE(manager->addFavorite(deviceA, QStringLiteral("1"), path).favorite);
    EXPECT_TRUE(manager->addFavorite(deviceA, QStringLiteral("2"), path, notes).favorite);
    EXPECT_TRUE(manager->addFavorite(deviceA, QStringLiteral("3"), path, QStringLiteral("com.example.other"))
                    .favorite);
    // An empty app id still counts as an app and differs from no app at all. Path comparison is
    // case-sensitive ("/documents" vs "/Documents").
    EXPECT_TRUE(manager->addFavorite(deviceA, QStringLiteral("4"), path, QString()).favorite);
    EXPECT_TRUE(manager->addFavorite(deviceB, QStringLiteral("5"), path).favorite);
    EXPECT_TRUE(manager->addFavorite(deviceA, QStringLiteral("6"), QStringLiteral("/documents")).favorite);
    EXPECT_EQ(manager->favorites().size(), 6);
}

TEST_F(FavoritesManagerTests, isFavoriteComparesDevicePathAndAppExactly)
{
    auto manager = start();
    manager->addFavorite(deviceA, QStringLiteral("Drafts"), QStringLiteral("/Drafts"), notes);
    manager->addFavorite(deviceA, QStringLiteral("DCIM"), QStringLiteral("/DCIM"));

    struct Case {
        const char* name;
        QString device;
        QString path;
        std::optional<QString> app;
        bool expected;
    };
    // isFavorite normalises nothing. App ids are compared case-sensitively, a trailing slash makes
    // a different path, and nullopt matches only favorites stored without an app.
    const Case cases[] = {
        { "same app", deviceA, QStringLiteral("/Drafts"), notes, true },
        { "no app where one is stored", deviceA, QStringLiteral("/Drafts"), std::nullopt, false },
        { "other app", deviceA, QStringLiteral("/Drafts"), QStringLiteral("com.example.NOTES"), false },
        { "both without app", deviceA, QStringLiteral("/DCIM"), std::nullopt, true },
        { "app where none is stored", deviceA, QStringLiteral("/DCIM"), notes, false },
        { "empty app is an app", deviceA, QStringLiteral("/DCIM"), QString(), false },
        { "path differs in case", deviceA, QStringLiteral("/dcim"), std::nullopt, false },
        { "path with trailing slash", deviceA, QStringLiteral("/DCIM/"), std::nullopt, false },
        { "other device", deviceB, QStringLiteral("/DCIM"), std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager->isFavorite(c.device, c.path, c.app), c.expected);
    }
}

TEST_F(FavoritesManagerTests, favoritesOfADeviceIncludeEveryAppInListOrder)
{
    auto manager = start();
    manager->addFavorite(deviceA, QStringLiteral("A1"), QStringLiteral("/one"));
    manager->addFavorite(deviceB, QStringLiteral("B1"), QStringLiteral("/one"));
    manager->addFavorite(deviceA, QStringLiteral("A2"), QStringLiteral("/two"), notes);
    manager->addFavorite(deviceA, QStringLiteral("A3"), QStringLiteral("/three"));

    // The device filter keeps the global order and includes favorites of every app. Udid matching
    // is case-sensitive.
    EXPECT_EQ(names(manager->favorites(deviceA)), (QStringList { u"A1"_qs, u"A2"_qs, u"A3"_qs }));
    EXPECT_EQ(names(manager->favorites(deviceB)), (QStringList { u"B1"_qs }));
    EXPECT_TRUE(manager->favorites(QStringLiteral("unknown")).isEmpty());
    EXPECT_TRUE(manager->favorites(deviceA.toLower()).isEmpty());
}

TEST_F(FavoritesManagerTests, movingReordersOneDeviceWithinItsOwnSlots)
{
    struct Case {
        const char* name;
        std::set<int> from;
        int to;
        QStringList expected;
    };
    // Indices count only deviceA's favorites (A1, A2, A3), which sit in global slots 0, 2 and 4.
    // The reordered A list is written back into those same slots, and B entries never move. to is
    // an insertion point before removal, like "move offsets to offset". For example, {0,2}→1 takes
    // A1 and A3 and inserts them before A2, giving A1, A3, A2 in slots 0, 2, 4. to may equal the
    // count (3) to mean after the last. {1}→1 and {1}→2 both leave the order unchanged.
    const Case cases[] = {
        { "last to first", { 2 }, 0, { u"A3"_qs, u"B1"_qs, u"A1"_qs, u"B2"_qs, u"A2"_qs } },
        { "first to the end", { 0 }, 3, { u"A2"_qs, u"B1"_qs, u"A3"_qs, u"B2"_qs, u"A1"_qs } },
        { "first after the second", { 0 }, 2, { u"A2"_qs, u"B1"_qs, u"A1"_qs, u"B2"_qs, u"A3"_qs } },
        { "onto itself", { 1 }, 1, { u"A1"_qs, u"B1"_qs, u"A2"_qs, u"B2"_qs, u"A3"_qs } },
        { "just after itself", { 1 }, 2, { u"A1"_qs, u"B1"_qs, u"A2"_qs, u"B2"_qs, u"A3"_qs } },
        { "two keep their order", { 0, 2 }, 1, { u"A1"_qs, u"B1"_qs, u"A3"_qs, u"B2"_qs, u"A2"_qs } },
        { "two to the front", { 1, 2 }, 0, { u"A2"_qs, u"B1"_qs, u"A3"_qs, u"B2"_qs, u"A1"_qs } },
        { "nothing to move", {}, 0, { u"A1"_qs, u"B1"_qs, u"A2"_qs, u"B2"_qs, u"A3"_qs } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own settings file, so rows do not see one another's moves.
        TemporarySettings store;
        auto settings = store.open();
        // Built without a clock: the constructor supplies its own, and these rows do not check
        // times.
        FavoritesManager manager(*settings);
        addNamed(manager, { u"A1"_qs, u"B1"_qs, u"A2"_qs, u"B2"_qs, u"A3"_qs });

        EXPECT_TRUE(manager.moveFavorites(deviceA, c.from, c.to));
        EXPECT_EQ(names(manager.favorites()), c.expected);
        // A second manager on a fresh handle proves the move was written, not just held in memory.
        auto reopened = store.open();
        FavoritesManager restarted(*reopened);
        EXPECT_EQ(names(restarted.favorites()), c.expected);
    }
}

TEST_F(FavoritesManagerTests, movingAnotherDevicesFavoritesLeavesTheFirstInPlace)
{
    auto manager = start();
    addNamed(*manager, { u"A1"_qs, u"B1"_qs, u"A2"_qs, u"B2"_qs, u"A3"_qs });
    // B1 and B2 sit in global slots 1 and 3. Swapping them leaves every A entry where it was.
    EXPECT_TRUE(manager->moveFavorites(deviceB, { 1 }, 0));
    EXPECT_EQ(
        names(manager->favorites()), (QStringList { u"A1"_qs, u"B2"_qs, u"A2"_qs, u"B1"_qs, u"A3"_qs }));
}

TEST_F(FavoritesManagerTests, aMoveOutsideTheDevicesListChangesNothing)
{
    auto manager = start();
    addNamed(*manager, { u"A1"_qs, u"B1"_qs, u"A2"_qs });
    const QList<DeviceFavorite> before = manager->favorites();
    QSignalSpy changed(manager.get(), &FavoritesManager::favoritesChanged);

    const std::pair<std::set<int>, int> cases[]
        = { { { 2 }, 0 }, { { -1 }, 0 }, { { 0 }, 3 }, { { 0 }, -1 } };
    for (const auto& [from, to] : cases)
        EXPECT_FALSE(manager->moveFavorites(deviceA, from, to));
    EXPECT_FALSE(manager->moveFavorites(QStringLiteral("unknown"), { 0 }, 0));
    EXPECT_EQ(manager->favorites(), before);
    // A rejected move emits nothing and rewrites nothing.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(storedList(), before);
}

TEST_F(FavoritesManagerTests, removingUnderAFolderTakesItAndWhatLiesBelow)
{
    auto manager = start();
    const struct {
        const char* name;
        QString device;
        const char* path;
        std::optional<QString> app;
    } rows[] = {
        { "folder", deviceA, "/DCIM", notes },
        { "folder with slash", deviceA, "/DCIM/", notes },
        { "inside", deviceA, "/DCIM/Camera", notes },
        { "deep inside with slash", deviceA, "/DCIM/Camera/2024/", notes },
        { "similar name", deviceA, "/DCIM2", notes },
        { "parent", deviceA, "/", notes },
        { "no app", deviceA, "/DCIM/Camera", std::nullopt },
        { "other app", deviceA, "/DCIM", QStringLiteral("com.example.other") },
        { "other device", deviceB, "/DCIM", notes },
    };
    for (const auto& row : rows)
        manager->addFavorite(row.device, QString::fromUtf8(row.name), QString::fromUtf8(row.path), row.app);

    // The folder is matched with or without a trailing slash. Only whole path components count, so
    // "/DCIM2" survives. The parent "/" is not removed, and the app must match exactly.
    manager->removeFavorites(QStringLiteral("/DCIM/"), deviceA, notes);
    const QStringList kept { u"similar name"_qs, u"parent"_qs, u"no app"_qs, u"other app"_qs,
        u"other device"_qs };
    EXPECT_EQ(names(manager->favorites()), kept);
    EXPECT_EQ(names(*storedList()), kept);

    // With nullopt as the app, only favorites stored without an app are taken. This removes "no
    // app" below "/DCIM", while "other app" stays.
    manager->removeFavorites(QStringLiteral("/DCIM"), deviceA, std::nullopt);
    EXPECT_EQ(names(manager->favorites()),
        (QStringList { u"similar name"_qs, u"parent"_qs, u"other app"_qs, u"other device"_qs }));
}

TEST_F(FavoritesManagerTests, removingUnderAFolderSavesAlsoWhenNothingMatched)
{
    auto manager = start();
    manager->addFavorite(deviceA, QStringLiteral("DCIM"), QStringLiteral("/DCIM"));
    // The stored key is removed behind the manager's back. The next write must recreate it even if
    // nothing matched.
    m_store.open()->remove(key);

    manager->removeFavorites(QStringLiteral("/Music"), deviceA);
    // The list is written back after a removal that matched nothing.
    EXPECT_EQ(storedList(), manager->favorites());
}

TEST_F(FavoritesManagerTests, removingByIdKeepsTheOrderOfTheOthers)
{
    auto manager = start();
    addNamed(*manager, { u"A1"_qs, u"B1"_qs, u"A2"_qs });
    // Index 1 is B1. Removal by id keeps A1 before A2.
    manager->removeFavorite(manager->favorites()[1].id);
    EXPECT_EQ(names(manager->favorites()), (QStringList { u"A1"_qs, u"A2"_qs }));
    EXPECT_EQ(names(*storedList()), (QStringList { u"A1"_qs, u"A2"_qs }));
}

TEST_F(FavoritesManagerTests, removingByAnIdThatMatchesNothingStillSavesTheListUnchanged)
{
    auto manager = start();
    addNamed(*manager, { u"A1"_qs, u"B1"_qs });
    const QList<DeviceFavorite> before = manager->favorites();
    m_store.open()->remove(key);
    QSignalSpy changed(manager.get(), &FavoritesManager::favoritesChanged);

    // A random id matches nothing. The list is still written, but favoritesChanged is not emitted.
    manager->removeFavorite(QUuid::createUuid());
    EXPECT_EQ(manager->favorites(), before);
    EXPECT_EQ(storedList(), before);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(FavoritesManagerTests, removingByDevicePathAndAppTakesOnlyThatFavorite)
{
    auto manager = start();
    manager->addFavorite(deviceA, QStringLiteral("with app"), QStringLiteral("/Docs"), notes);
    manager->addFavorite(deviceA, QStringLiteral("without app"), QStringLiteral("/Docs"));
    manager->addFavorite(deviceB, QStringLiteral("other device"), QStringLiteral("/Docs"), notes);

    // Only the entry with this exact device, path and app goes. The app-less entry and the other
    // device's entry stay.
    manager->removeFavorite(deviceA, QStringLiteral("/Docs"), notes);
    EXPECT_EQ(names(manager->favorites()), (QStringList { u"without app"_qs, u"other device"_qs }));
    manager->removeFavorite(deviceA, QStringLiteral("/Docs"));
    EXPECT_EQ(names(*storedList()), (QStringList { u"other device"_qs }));
}

TEST_F(FavoritesManagerTests, removingByDevicePathAndAppTakesEveryCopy)
{
    // Views may append to the list themselves, so the same folder can appear twice.
    auto manager = start();
    const DeviceFavorite favorite
        = *manager->addFavorite(deviceA, QStringLiteral("Docs"), QStringLiteral("/Docs")).favorite;
    DeviceFavorite copy = favorite;
    copy.id = QUuid::createUuid();
    // setFavorites takes the list as given without duplicate checks, so two entries share device,
    // path and app.
    manager->setFavorites({ favorite, copy });

    EXPECT_EQ(
        manager->toggleFavorite(deviceA, QStringLiteral("Docs"), QStringLiteral("/Docs")), std::nullopt);
    EXPECT_TRUE(manager->favorites().isEmpty());
}

TEST_F(FavoritesManagerTests, togglingRemovesAnExistingFavoriteOrAddsANewOne)
{
    auto manager = start();
    const auto added = manager->toggleFavorite(
        deviceA, QStringLiteral("Docs"), QStringLiteral("/Docs"), notes, QStringLiteral("Notes"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->kind, FavoritesManager::AddFavoriteResult::Kind::added);
    EXPECT_EQ(added->favorite->appName, QStringLiteral("Notes"));
    EXPECT_EQ(storedList(), manager->favorites());

    // The app must match the one given when adding. The new name argument plays no part in finding
    // the favorite.
    EXPECT_EQ(manager->toggleFavorite(deviceA, QStringLiteral("Docs"), QStringLiteral("/Docs"), notes),
        std::nullopt);
    EXPECT_TRUE(manager->favorites().isEmpty());
    EXPECT_EQ(storedList(), QList<DeviceFavorite>());
}

TEST_F(FavoritesManagerTests, viewsEditTheListThenSaveIt)
{
    auto manager = start();
    QSignalSpy changed(manager.get(), &FavoritesManager::favoritesChanged);
    const DeviceFavorite favorite { QUuid::createUuid(), deviceA, QStringLiteral("Docs"),
        QStringLiteral("/Docs"), std::nullopt, std::nullopt, m_now };

    // favorites is a writable Qt property. Setting it replaces the list and emits the signal but
    // does not write the settings. Storage waits for saveFavorites.
    EXPECT_TRUE(manager->setProperty("favorites", QVariant::fromValue(QList<DeviceFavorite> { favorite })));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(m_store.open()->contains(key));

    manager->saveFavorites();
    EXPECT_EQ(storedList(), QList<DeviceFavorite> { favorite });
    EXPECT_EQ(
        manager->property("favorites").value<QList<DeviceFavorite>>(), QList<DeviceFavorite> { favorite });
}

// Unreadable stored values: the list starts empty, nothing fails, and the stored bytes stay as they are
// until the list really changes.
class FavoritesManagerUnreadableStoreTests
    : public FavoritesManagerTests,
      public ::testing::WithParamInterface<std::pair<const char*, QVariant>> { };

TEST_P(FavoritesManagerUnreadableStoreTests, startsEmptyAndKeepsTheStoredValueUntilTheListChanges)
{
    // Every parameter writes something to the file, including empty bytes, so the assertion below
    // has a baseline to compare against.
    storeValue(GetParam().second);
    const QByteArray before = m_store.fileContents();
    ASSERT_FALSE(before.isEmpty());

    auto manager = start();
    EXPECT_TRUE(manager->favorites().isEmpty());

    // Operations that leave the list as it is must not replace the stored value with an empty list.
    manager->removeFavorite(QUuid::createUuid());
    manager->removeFavorite(deviceA, QStringLiteral("/DCIM"));
    manager->removeFavorites(QStringLiteral("/DCIM"), deviceA);
    // A move with no source indices succeeds even though deviceA has no favorites. It still writes
    // nothing here.
    EXPECT_TRUE(manager->moveFavorites(deviceA, {}, 0));
    manager->setFavorites({});
    manager->saveFavorites();
    EXPECT_EQ(m_store.fileContents(), before);

    // The first real change is stored, replacing what could not be read.
    const auto added = manager->addFavorite(deviceA, QStringLiteral("DCIM"), QStringLiteral("/DCIM"));
    // The first real add overwrites the unreadable value with a list holding only the new
    // favorite.
    EXPECT_EQ(storedList(), QList<DeviceFavorite> { *added.favorite });
}

TEST_P(FavoritesManagerUnreadableStoreTests, aRemovalAfterTheFirstChangeIsStoredToo)
{
    storeValue(GetParam().second);
    auto manager = start();
    manager->addFavorite(deviceA, QStringLiteral("DCIM"), QStringLiteral("/DCIM"));
    // Once a real change has replaced the unreadable value, later changes are stored as usual,
    // even one that empties the list to "[]".
    manager->removeFavorite(deviceA, QStringLiteral("/DCIM"));
    EXPECT_EQ(storedList(), QList<DeviceFavorite>());
}

namespace {

// One complete entry. The cases below wrap it, break it or retype it to make values the manager
// rejects.
const QByteArray validEntry
    = R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","deviceUDID":"A","name":"n","path":"/p","createdAt":1.5})";

} // namespace

// The rejected shapes: bytes that are not JSON, an object instead of an array, non-object items,
// and an array with one bad entry, which drops the whole list. Also rejected are an entry without
// createdAt, valid JSON stored as text rather than bytes, an integer, and a string list.
INSTANTIATE_TEST_SUITE_P(StoredValues, FavoritesManagerUnreadableStoreTests,
    ::testing::Values(std::pair<const char*, QVariant> { "not JSON", QByteArray("favorites") },
        std::pair<const char*, QVariant> { "empty bytes", QByteArray() },
        std::pair<const char*, QVariant> { "an object", QByteArray(validEntry) },
        std::pair<const char*, QVariant> { "numbers", QByteArray("[1,2,3]") },
        std::pair<const char*, QVariant> { "partly valid", QByteArray("[" + validEntry + R"(,{"id":"x"}])") },
        std::pair<const char*, QVariant> { "entry missing its date",
            QByteArray(
                R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","deviceUDID":"A","name":"n","path":"/p"}])") },
        std::pair<const char*, QVariant> {
            "a valid list as text", QString::fromUtf8("[" + validEntry + "]") },
        std::pair<const char*, QVariant> { "a number", 17 },
        std::pair<const char*, QVariant> { "a list of texts", QStringList { u"a"_qs, u"b"_qs } }),
    [](const ::testing::TestParamInfo<std::pair<const char*, QVariant>>& info) {
        QString name = QString::fromUtf8(info.param.first);
        // Spaces become underscores because gtest accepts only letters, digits and underscores in
        // parameter names.
        name.replace(u' ', u'_');
        return name.toStdString();
    });

TEST_F(FavoritesManagerTests, aStoredEmptyListIsReadableAndSavedAsUsual)
{
    // Unlike the unreadable values, "[]" reads as a real empty list, so an unchanged-list
    // operation writes again.
    storeValue(QByteArray("[]"));
    auto manager = start();
    m_store.open()->remove(key);
    // The key was removed after start. This no-match removal rewrites it as an empty list, which
    // would not happen for an unreadable value.
    manager->removeFavorite(QUuid::createUuid());
    EXPECT_EQ(storedList(), QList<DeviceFavorite>());
}
