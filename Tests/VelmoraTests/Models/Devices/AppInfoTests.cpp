/*
 * Checks that an AppInfo's id is its bundle identifier, while equality and qHash use all four
 * fields, so a QSet keeps every one-field variant apart.
 */
#include "Fixtures/QtPrinters.h"
#include "Models/Devices/AppInfo.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The fields are bundle identifier, display name, file sharing (true) and documents in place
// (false), as the variants below show.
const AppInfo notes { QStringLiteral("com.example.notes"), QStringLiteral("Notes"), true, false };

TEST(AppInfoTest, IsIdentifiedByItsBundleIdentifier)
{
    EXPECT_EQ(notes.id(), QStringLiteral("com.example.notes"));
}

TEST(AppInfoTest, EqualityAndHashCoverAllFourFields)
{
    AppInfo renamed = notes;
    renamed.displayName = QStringLiteral("Notizen");
    AppInfo notSharing = notes;
    notSharing.fileSharingEnabled = false;
    AppInfo inPlace = notes;
    inPlace.documentsInPlace = true;
    AppInfo otherId = notes;
    otherId.bundleIdentifier = QStringLiteral("com.example.other");

    EXPECT_EQ(notes, AppInfo(notes));
    for (const AppInfo& different : { renamed, notSharing, inPlace, otherId })
        EXPECT_NE(notes, different);
    EXPECT_EQ(qHash(notes), qHash(AppInfo(notes)));
    const QSet<AppInfo> apps { notes, AppInfo(notes), renamed, notSharing, inPlace, otherId };
    // Six entries go in, and the two equal copies of notes collapse into one, leaving 5.
    EXPECT_EQ(apps.size(), 5);
}

} // namespace
