#include "ReferenceDate.h"

#include <cmath>

namespace {

constexpr qint64 referenceDateMSecsSinceEpoch = 978'307'200'000;
// Keeps the conversion to milliseconds inside qint64; about 31 million years either way.
constexpr double maxReferenceSeconds = 1e15;

} // namespace

double secondsSinceReferenceDate(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - referenceDateMSecsSinceEpoch) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > maxReferenceSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        std::llround(seconds * 1000.0) + referenceDateMSecsSinceEpoch, Qt::UTC);
}
