/*
 * Takes the uploads that the backend refuses out of a plan and subtracts them from its file and
 * byte totals, then builds one status sentence for each refusal reason that names the paths it
 * left out.
 */
#include "SyncRefusedNames.h"

#include "Services/Sync/SyncDeviceBackend.h"

#include <QMap>
#include <QStringList>

QString SyncRefusedNames::leaveOut(SyncPlan& plan, SyncDeviceBackend& backend)
{
    QMap<QString, QStringList> byReason; // in the order of the reasons, then of the plan
    plan.actions.removeIf([&](const SyncPlannedAction& action) {
        if (action.kind != SyncPlannedAction::Kind::upload)
            return false;
        const QString reason = backend.refusedName(action.relPath);
        if (reason.isEmpty())
            return false;
        byReason[reason].append(shown(action.relPath));
        // The totals drop by what leaves, so the run's progress counts only the actions that
        // remain.
        --plan.totalFiles;
        plan.totalBytes -= action.size;
        return true;
    });
    QStringList parts;
    for (auto reason = byReason.cbegin(); reason != byReason.cend(); ++reason)
        parts.append(QStringLiteral("%1 cannot be synced over this connection: %2")
                         .arg(reason.value().join(QStringLiteral(", ")), reason.key()));
    return parts.join(QStringLiteral("; "));
}

QString SyncRefusedNames::shown(const QString& relativePath)
{
    QString text = relativePath;
    for (QChar& character : text) {
        // Codes below 0x20 map onto their control pictures by offset: a line feed, 0x0A, becomes
        // 0x240A (␊).
        if (character.unicode() < 0x20)
            character = QChar(0x2400 + character.unicode());
        else if (character.unicode() == 0x7F)
            character = QChar(0x2421);
    }
    return text;
}
