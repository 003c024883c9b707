/*
 * The what() text is built once and stored, so its pointer lives as long as the exception.
 */
#include "SyncDestinationChanged.h"

SyncDestinationChanged::SyncDestinationChanged(const QString& remotePath)
    : m_remotePath(remotePath)
    , m_what(QStringLiteral("%1 changed on the device while it was being replaced").arg(remotePath).toUtf8())
{
}
