/*
 * Checks how StorageCardModel turns a volume's figures into a sidebar card: the fill colour comes
 * from the used fraction, and the symbol, badge and path come from whether the volume is a card.
 * Figures that give no sensible fraction count as nothing used. The tests call only the static
 * make and fillColorForRatio, so they share no state.
 */
#include "ViewModels/Sidebar/StorageCardModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RatioCase {
    double ratio;
    SemanticColor expected;
};

TEST(StorageCardModel, FillColorByRatio)
{
    // The bounds are inclusive. 0.75 itself stays accent and the next representable double above
    // it is orange. In the same way, 0.9 is the last orange value.
    const RatioCase cases[] = {
        { 0.0, SemanticColor::accent },
        { 0.75, SemanticColor::accent },
        { std::nextafter(0.75, 1.0), SemanticColor::orange },
        { 0.76, SemanticColor::orange },
        { 0.9, SemanticColor::orange },
        { std::nextafter(0.9, 1.0), SemanticColor::red },
        { 1.0, SemanticColor::red },
    };
    for (const RatioCase& c : cases)
        EXPECT_EQ(StorageCardModel::fillColorForRatio(c.ratio), c.expected) << c.ratio;
}

TEST(StorageCardModel, InternalAndCardVolumes)
{
    // 16 GB free of 64 GB leaves 48 GB used, and 48 / 64 = 0.75, which is still accent by the
    // inclusive bound.
    const StorageCardModel internal = StorageCardModel::make(
        { "65537", "Internal shared storage", 64'000'000'000, 16'000'000'000, false });
    EXPECT_EQ(internal.name, "Internal shared storage");
    EXPECT_EQ(internal.symbol, "internaldrive.fill");
    EXPECT_EQ(internal.badge, "Internal");
    EXPECT_DOUBLE_EQ(internal.usageRatio, 0.75);
    EXPECT_EQ(internal.fillColor, SemanticColor::accent);
    EXPECT_EQ(internal.capacityText, "16 GB free of 64 GB");
    EXPECT_EQ(internal.path, "/sdcard");

    const StorageCardModel card
        = StorageCardModel::make({ "131073", "SD card", 32'000'000'000, 1'000'000'000, true });
    EXPECT_EQ(card.symbol, "sdcard.fill");
    EXPECT_EQ(card.badge, "SD Card");
    EXPECT_EQ(card.fillColor, SemanticColor::red);
    EXPECT_EQ(card.path, "/storage/sdcard");
}

TEST(StorageCardModel, EmptyOrOverfullFiguresShowNothingUsed)
{
    const StorageCardModel empty = StorageCardModel::make({ "1", "Internal", 0, 0, false });
    EXPECT_EQ(empty.usageRatio, 0.0);
    EXPECT_EQ(empty.fillColor, SemanticColor::accent);
    // More free space than the total (500 free of 100) also gives a ratio of 0, as the zero total
    // above does.
    EXPECT_EQ(StorageCardModel::make({ "1", "Internal", 100, 500, false }).usageRatio, 0.0);
}

} // namespace
