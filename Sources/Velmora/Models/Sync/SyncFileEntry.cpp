/*
 * Builds host-entry records that may carry a second date for the device's copy, and converts them
 * to and from manifest JSON with dates in internet form.
 */
#include "SyncFileEntry.h"

#include "Platform/InternetDateTime.h"
#include "Platform/JSONObjectReader.h"

namespace {

constexpr QLatin1StringView deviceModifiedDateKey("deviceModifiedDate");
constexpr QLatin1StringView modifiedDateKey("modifiedDate");
constexpr QLatin1StringView sizeKey("size");

} // namespace

SyncFileEntry SyncFileEntry::withDeviceDate(const QDateTime& deviceCopyDate) const
{
    SyncFileEntry entry = *this;
    // Cleared first, so that the result carries a device date only when this call finds the two
    // differ, never one left over from this entry.
    entry.deviceModifiedDate = QDateTime();
    const auto computerText = formatInternetDateTime(modifiedDate);
    const auto deviceText = formatInternetDateTime(deviceCopyDate);
    // Dates are compared as the text they would be written as, so copies that differ only below a
    // second keep no device date; a device date that cannot be written is dropped too.
    if (deviceText && computerText != deviceText)
        entry.deviceModifiedDate = deviceCopyDate;
    return entry;
}

std::optional<QJsonObject> SyncFileEntry::toJson() const
{
    const auto date = formatInternetDateTime(modifiedDate);
    if (!date)
        return std::nullopt;
    QJsonObject json { { modifiedDateKey, *date }, { sizeKey, size } };
    if (deviceModifiedDate.isValid()) {
        const auto deviceDateText = formatInternetDateTime(deviceModifiedDate);
        if (!deviceDateText)
            return std::nullopt;
        json.insert(deviceModifiedDateKey, *deviceDateText);
    }
    return json;
}

SyncFileEntry SyncFileEntry::fromJson(const QJsonValue& json, const QStringList& codingPath)
{
    const JSONObjectReader reader(json, codingPath);
    // Braced initialization reads the values left to right, so a missing size is reported before a
    // missing date.
    SyncFileEntry entry { reader.integer(sizeKey), reader.internetDateTime(modifiedDateKey) };
    if (reader.optionalValue(deviceModifiedDateKey))
        entry.deviceModifiedDate = reader.internetDateTime(deviceModifiedDateKey);
    return entry;
}
