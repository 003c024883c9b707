// Runs of a pair that holds an empty file dated 2 January 1980 00:00:00 UTC, the date with which a
// download that cannot rename without replacing holds a name of the pair's folder with an empty file
// until the whole file takes it. Such a file is taken for what a download cut short left only where
// that explains it: the pair's last run left the path with another size or date, and the phone still
// holds that version; the phone's file then comes over it, and nothing is sent or asked. Anywhere else
// it is the user's file (from a phone whose clock was never set, or restored from an archive) and syncs
// like any other, on either side, synced before or not, over the three peers.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

QDateTime heldNameDate()
{
    return QDateTime(QDate(1980, 1, 2), QTime(0, 0), Qt::UTC);
}

class SyncRunEmptyFileOf1980Test : public SyncRunPairFixture, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override { makeSideOver(GetParam()); }

    // The run copied nothing.
    bool copiedNothing() const { return pair().progress.totalFiles == 0; }
};

TEST_P(SyncRunEmptyFileOf1980Test, IsTheUsersFileAndSyncsLikeAnyOther)
{
    enum class Where { phone, computer };
    // Runs both ways take one on each side at once.
    const struct {
        const char* name;
        SyncMode mode;
        QList<Where> sides;
    } cases[] = {
        { "both ways", SyncMode::biDirectional, { Where::phone, Where::computer } },
        { "to the computer", SyncMode::toMac, { Where::phone } },
        { "to the phone", SyncMode::toiPhone, { Where::computer } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        configure([&](SyncPair& pair) { pair.syncMode = row.mode; });
        QStringList names;
        for (const Where where : row.sides) {
            const QString name = QStringLiteral("Empty on the %1, %2.txt")
                                     .arg(where == Where::phone ? "phone" : "computer", row.name);
            if (where == Where::phone)
                side().write(name, {}, heldNameDate());
            else
                writeLocal(name, {}, heldNameDate());
            names.append(name);
        }

        // The first run copies it; the next ones find it synced.
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(run);
            sync();
            expectCompleted();
            for (const QString& name : names) {
                SCOPED_TRACE(name.toStdString());
                EXPECT_EQ(readLocal(name), QByteArray());
                EXPECT_EQ(side().read(name), QByteArray());
            }
            if (run > 1)
                EXPECT_TRUE(copiedNothing());
        }
        EXPECT_TRUE(asked().isEmpty());
    }
}

TEST_P(SyncRunEmptyFileOf1980Test, WhereADownloadCutShortLeftItThePhonesFileComesOverIt)
{
    const struct {
        const char* name;
        SyncMode mode;
    } cases[] = {
        { "both ways", SyncMode::biDirectional },
        { "to the computer", SyncMode::toMac },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString name = QStringLiteral("photo %1.jpg").arg(row.name);
        const QByteArray photo = pattern(5000);
        configure([&](SyncPair& pair) { pair.syncMode = SyncMode::biDirectional; });
        side().write(name, photo, past());
        // The computer's side is not empty: a run asks about no deletion on a side it scans empty.
        writeLocal(QStringLiteral("notes %1.txt").arg(row.name), "notes");
        sync();
        ASSERT_EQ(readLocal(name), photo);
        const QDateTime onThePhone = side().modified(name);
        // The computer's copy went, a download of the phone's began and was cut short: its empty file
        // holds the name, and its record is lost.
        writeLocal(name, {}, heldNameDate());
        configure([&](SyncPair& pair) { pair.syncMode = row.mode; });

        sync();

        expectCompleted();
        EXPECT_EQ(readLocal(name), photo);
        EXPECT_EQ(side().read(name), photo);
        EXPECT_EQ(side().modified(name), onThePhone);
        EXPECT_TRUE(asked().isEmpty());
        sync();
        expectCompleted();
        EXPECT_TRUE(copiedNothing());
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunEmptyFileOf1980Test, allPeers(), peerTestName);

} // namespace
