#pragma once

#include "Bridge/VelmoraError.h"

#include <QString>

// Thrown when a change of a listed item is refused because the device's own description of the item no
// longer shows it under its listed name and in its listed folder (an app on a phone renamed or moved it
// keeping its MTP handle, or the phone gave a removed object's handle number to another one), or the
// device says that the item is gone (an app on the phone deleted it): nothing is done to what the
// listing's handle names now. A VelmoraError::fileIOError "<path> is no longer on the
// device as it was listed" that the browser can tell apart, to say that the entry is no longer shown.
class ItemNoLongerAsListed : public VelmoraError {
public:
    explicit ItemNoLongerAsListed(const QString& path);
};
