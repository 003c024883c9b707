/*
 * Builds the fileIOError text from the path and keeps the path.
 */
#include "MissingFolder.h"

MissingFolder::MissingFolder(const QString& path)
    : VelmoraError(VelmoraError::fileIOError(QStringLiteral("Folder not found: %1").arg(path)))
    , m_path(path)
{
}
