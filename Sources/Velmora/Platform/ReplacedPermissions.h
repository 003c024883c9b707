#pragma once

#include <QByteArray>

#include <optional>

#include <sys/types.h>

namespace ReplacedPermissions {

// The permission bits that the regular file at `arriving` must be given before it is renamed over
// `replaced`: those of the regular file it replaces, as writing into that file would have left them, so
// that a file the user kept to themselves (0600, 0640) stays so and a script (0755) stays executable.
// None where nothing is to change: nothing has the name (a new file keeps the mode the user's umask
// gave), something other than a regular file has it, or the bits are equal already. Set them while the
// arriving file still lies in a private folder, so that nobody else can open it in between.
std::optional<mode_t> toTake(const QByteArray& arriving, const QByteArray& replaced);

} // namespace ReplacedPermissions
