/*
 * Checks the label each SyncStatus case shows, and that two statuses are equal only when both
 * their case and their text match.
 */
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SyncPrinting.h"
#include "Models/Sync/SyncStatus.h"

#include <gtest/gtest.h>

TEST(SyncStatusTests, labelTable)
{
    // An empty syncing text falls back to a default label. An empty error text keeps the "Error: "
    // prefix with nothing after it.
    const struct {
        SyncStatus status;
        QString expected;
    } cases[] = {
        { SyncStatus::idle(), QStringLiteral("Idle") },
        { SyncStatus::syncing(QStringLiteral("Scanning folders…")), QStringLiteral("Scanning folders…") },
        { SyncStatus::syncing(QString()), QStringLiteral("Syncing\u2026") },
        { SyncStatus::completed(), QStringLiteral("Synced") },
        { SyncStatus::error(QStringLiteral("Device disconnected")), QStringLiteral("Error: Device disconnected") },
        { SyncStatus::error(QString()), QStringLiteral("Error: ") },
    };
    for (const auto& c : cases) {
        // Each row is traced by its expected label, so a failure names the row.
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(c.status.label(), c.expected);
    }
}

TEST(SyncStatusTests, equalWhenCaseAndTextAreEqual)
{
    // A default-constructed status is the idle case.
    EXPECT_EQ(SyncStatus(), SyncStatus::idle());
    EXPECT_EQ(SyncStatus::syncing(QStringLiteral("a")), SyncStatus::syncing(QStringLiteral("a")));
    EXPECT_NE(SyncStatus::syncing(QStringLiteral("a")), SyncStatus::syncing(QStringLiteral("b")));
    EXPECT_NE(SyncStatus::syncing(QStringLiteral("a")), SyncStatus::error(QStringLiteral("a")));
    // The case alone is enough to make two statuses unequal, even when the syncing text is empty.
    EXPECT_NE(SyncStatus::syncing(QString()), SyncStatus::idle());
}
