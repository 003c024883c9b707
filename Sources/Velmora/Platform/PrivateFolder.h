#pragma once

#include <QString>

// Folders that only the current user may enter, for files copied off a phone: the system's temporary
// directory is shared by every user, so nothing of ours goes there directly.
namespace PrivateFolder {

// "velmora-<uid>" in the system's temporary directory. Only the path: ensure() makes it.
QString perUserTemporaryRoot();

// Makes path a folder with mode 0700 (its parent must exist), or checks the one that is there: it must be a
// real folder (not a link) owned by the current user, and loses any permission for others. Throws
// VelmoraError::fileIOError when the folder cannot be made or cannot be trusted, so that a folder that
// someone else planted is never used.
void ensure(const QString& path);

} // namespace PrivateFolder
