#include "SyncFileEntry.h"

#include "Platform/InternetDateTime.h"
#include "Platform/JSONObjectReader.h"

namespace {

constexpr QLatin1StringView modifiedDateKey("modifiedDate");
constexpr QLatin1StringView sizeKey("size");

} // namespace

std::optional<QJsonObject> SyncFileEntry::toJson() const
{
    const auto date = formatInternetDateTime(modifiedDate);
    if (!date)
        return std::nullopt;
    return QJsonObject { { modifiedDateKey, *date }, { sizeKey, size } };
}

SyncFileEntry SyncFileEntry::fromJson(const QJsonValue& json, const QStringList& codingPath)
{
    const JSONObjectReader reader(json, codingPath);
    return SyncFileEntry { reader.integer(sizeKey), reader.internetDateTime(modifiedDateKey) };
}
