/*
 * Checks the text DeletionAlertContent builds for a batch of deletion candidates. The message
 * states the count, asks the question and lists at most three bullet lines, adding a count of the
 * rest. The details list every candidate. line formats a single candidate as a bullet, its path
 * and the side it was deleted on.
 */
#include "ViewModels/Sync/DeletionAlertContent.h"

#include <gtest/gtest.h>

namespace {

using Location = DeletionCandidate::DeletionLocation;

// Names run upward from Photos/1.jpg and the sides cycle iPhone, Computer, Android. So candidate 5
// (index 4, 4 % 3 = 1) lands on localMac, which the text shows as "Computer".
QList<DeletionCandidate> candidates(int count)
{
    const Location sides[] = { Location::remoteiPhone, Location::localMac, Location::remoteAndroid };
    QList<DeletionCandidate> list;
    for (int index = 0; index < count; ++index)
        list.append({ QUuid::createUuid(), QStringLiteral("Photos/%1.jpg").arg(index + 1), sides[index % 3] });
    return list;
}

// The shared middle of every message; each test puts "The following" and the count in front of it.
const QString question = QStringLiteral(
    " item(s) were deleted on one side. Do you want to delete them on the target as well?\n\n");

TEST(DeletionAlertContentTest, ThreeCandidatesAreListedWithoutACountLine)
{
    const DeletionAlertContent content = DeletionAlertContent::of(candidates(3));
    // With three candidates, no "more" line is added, and the message ends without a trailing
    // newline.
    EXPECT_EQ(content.message,
        "The following 3" + question
            + QStringLiteral("\u2022 Photos/1.jpg (on iPhone)\n\u2022 Photos/2.jpg (on Computer)\n"
                             "\u2022 Photos/3.jpg (on Android)"));
    EXPECT_EQ(content.details,
        QStringLiteral(
            "\u2022 Photos/1.jpg (on iPhone)\n\u2022 Photos/2.jpg (on Computer)\n\u2022 Photos/3.jpg (on Android)"));
}

TEST(DeletionAlertContentTest, FiveCandidatesListThreeAndCountTheRestWhileTheDetailsListAll)
{
    const DeletionAlertContent content = DeletionAlertContent::of(candidates(5));
    // After three bullets the rest are only counted: 5 − 3 = 2 gives "…and 2 more item(s).".
    EXPECT_EQ(content.message,
        "The following 5" + question
            + QStringLiteral("\u2022 Photos/1.jpg (on iPhone)\n\u2022 Photos/2.jpg (on Computer)\n"
                             "\u2022 Photos/3.jpg (on Android)\n\u2026and 2 more item(s)."));
    // Five lines and no empty sixth one: the details have no count line and no trailing newline.
    EXPECT_EQ(content.details.split('\n').size(), 5);
    EXPECT_TRUE(content.details.endsWith(QStringLiteral("\u2022 Photos/5.jpg (on Computer)")));
}

TEST(DeletionAlertContentTest, AFileNameFromTheDeviceIsShownAsItIs)
{
    // Markup-like characters and a non-ASCII letter pass through unchanged, with no escaping.
    const DeletionCandidate odd { QUuid::createUuid(), "<b>x</b>\u00e9.txt", Location::remoteAndroid };
    EXPECT_EQ(DeletionAlertContent::line(odd), QStringLiteral("\u2022 <b>x</b>\u00e9.txt (on Android)"));
}

} // namespace
