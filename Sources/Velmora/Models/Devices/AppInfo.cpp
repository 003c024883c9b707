/*
 * Hashes all four fields that == compares, so equal apps hash alike.
 */
#include "AppInfo.h"

size_t qHash(const AppInfo& app, size_t seed) noexcept
{
    return qHashMulti(
        seed, app.bundleIdentifier, app.displayName, app.fileSharingEnabled, app.documentsInPlace);
}
