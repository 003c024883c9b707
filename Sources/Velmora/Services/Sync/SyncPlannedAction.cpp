/*
 * Derives an action's shown name from relPath: "A/b.txt" gives "b.txt".
 */
#include "SyncPlannedAction.h"

#include "Services/Sync/SyncPath.h"

QString SyncPlannedAction::fileName() const
{
    return SyncPath::lastComponent(relPath);
}
