#pragma once

#include "Bridge/CTypes.h"

#include <QVariant>

// Converts between Qt values and property lists, so that tests describe a device's answers as a
// QVariantMap and check what a client sent without walking libplist nodes by hand.
// Integers become unsigned plist integers (the device's figures are never negative); strings, byte
// arrays, booleans, doubles, maps and lists map to their plist counterparts.
class PlistVariant {
public:
    static PlistPtr toPlist(const QVariant& value);
    // Unsigned integers come back as qulonglong; an absent or unsupported node gives an invalid QVariant.
    static QVariant fromPlist(plist_t node);
};
