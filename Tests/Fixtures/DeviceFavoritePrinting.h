#pragma once

#include "Models/Devices/DeviceFavorite.h"

#include <ostream>

// Readable GoogleTest failure messages for favorites.
inline void PrintTo(const DeviceFavorite& favorite, std::ostream* out)
{
    *out << '{' << favorite.id.toString(QUuid::WithoutBraces).toStdString() << ' '
         << favorite.deviceUDID.toStdString() << ' ' << favorite.path.toStdString() << " app "
         << (favorite.appBundleId ? favorite.appBundleId->toStdString() : "none") << " \""
         << favorite.name.toStdString() << "\" "
         << favorite.createdAt.toString(Qt::ISODateWithMs).toStdString() << '}';
}
