#pragma once

#include <QString>

// Folders that only the current user may enter, for files copied off a phone: the system's temporary
// directory is shared by every user, so nothing of ours goes there directly.
namespace PrivateFolder {

// "velmora-<uid>" in the system's temporary directory. Only the path: ensure() makes it. A restart of the
// computer may empty it (a tmpfs, or a folder cleared at boot): it holds only what may go then.
QString perUserTemporaryRoot();

// "velmora" in the user's state folder ($XDG_STATE_HOME, else ~/.local/state), which a restart keeps: for
// the records of work cut short, which a power cut (always followed by a restart) must not lose. Only the
// path: ensureWithParents() makes it.
QString perUserStateRoot();

// Makes path a folder with mode 0700 (its parent must exist), or checks the one that is there: it must be a
// real folder (not a link) owned by the current user, and loses any permission for others. Throws
// VelmoraError::fileIOError when the folder cannot be made or cannot be trusted, so that a folder that
// someone else planted is never used.
void ensure(const QString& path);

// As ensure(), after making each missing folder above path with mode 0700 (the user's own folders, such
// as ~/.local/state, which are not checked).
void ensureWithParents(const QString& path);

// ensure() of root, then of each folder below it on the way to path, path included (of path alone when
// it is not below root).
void ensureBelow(const QString& root, const QString& path);

} // namespace PrivateFolder
