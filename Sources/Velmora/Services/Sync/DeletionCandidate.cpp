/*
 * Maps each deletion location to the raw text that the confirmation names it by, and back again,
 * through one shared table so that the two directions always agree.
 */
#include "DeletionCandidate.h"

#include <array>
#include <utility>

namespace {

using Location = DeletionCandidate::DeletionLocation;

constexpr std::array<std::pair<Location, const char*>, 3> rawValues { {
    { Location::localMac, "Mac" },
    { Location::remoteiPhone, "iPhone" },
    { Location::remoteAndroid, "Android" },
} };

} // namespace

QString rawValue(DeletionCandidate::DeletionLocation location)
{
    for (const auto& [candidate, raw] : rawValues) {
        // An enum value that is not in the table gives an empty string.
        if (candidate == location)
            return QString::fromLatin1(raw);
    }
    return QString();
}

std::optional<DeletionCandidate::DeletionLocation> deletionLocationFromRaw(const QString& raw)
{
    for (const auto& [location, text] : rawValues) {
        // The match is exact and case-sensitive; any other text gives nothing.
        if (raw == QLatin1String(text))
            return location;
    }
    return std::nullopt;
}
