/*
 * Checks StorageUsageBar cards built from a single volume value: the name label kept as plain
 * text, the badge and symbol chosen by the volume's last flag, the capacity line, the bar's ratio
 * and colour, and the clicked signal.
 */
#include "Views/Sidebar/StorageUsageBar.h"
#include "Views/Components/SymbolView.h"
#include "Views/Components/UsageBar.h"

#include "Views/Components/PlainLabel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString textOf(const QWidget& widget, const char* objectName)
{
    const auto* label = widget.findChild<PlainLabel*>(QString::fromLatin1(objectName));
    return label ? label->fullText() : QStringLiteral("<none>");
}

TEST(StorageUsageBar, CardOfAnSDCard)
{
    // 2 GB free of 32 GB means 30 GB used, so the ratio is 30/32 = 0.9375, which the bar fills in
    // red.
    StorageUsageBar card({ "131073", "<b>SD</b> card", 32'000'000'000, 2'000'000'000, true });
    card.resize(220, card.sizeHint().height());
    EXPECT_EQ(textOf(card, "volumeName"), "<b>SD</b> card");
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("volumeName"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(textOf(card, "volumeBadgeText"), "SD Card");
    EXPECT_EQ(card.findChild<SymbolView*>(QStringLiteral("volumeSymbol"))->symbolName(), "sdcard.fill");
    EXPECT_EQ(textOf(card, "volumeCapacity"), "2 GB free of 32 GB");
    EXPECT_DOUBLE_EQ(card.bar()->ratio(), 30.0 / 32.0);
    EXPECT_EQ(card.bar()->fillColor(), SemanticColor::red);

    QSignalSpy clicks(&card, &StorageUsageBar::clicked);
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(card.width() - 5, card.height() - 5));
    EXPECT_EQ(clicks.size(), 1) << "anywhere on the card";
}

TEST(StorageUsageBar, CardOfAnEmptyInternalVolume)
{
    // With zero total and zero free the ratio is 0 and the fill stays accent.
    const StorageUsageBar card({ "65537", "Internal shared storage", 0, 0, false });
    EXPECT_EQ(textOf(card, "volumeBadgeText"), "Internal");
    EXPECT_EQ(
        card.findChild<SymbolView*>(QStringLiteral("volumeSymbol"))->symbolName(), "internaldrive.fill");
    EXPECT_EQ(card.bar()->ratio(), 0.0);
    EXPECT_EQ(card.bar()->fillColor(), SemanticColor::accent);
}

} // namespace
