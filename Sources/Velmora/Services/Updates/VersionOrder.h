#pragma once

#include <QStringView>

// Orders version texts the way people read them: runs of digits compare by their numeric value
// ("1.2.10" after "1.2.9"), every other character by its code, and a text that goes on where the
// other ends is the greater ("2.0.0" after "2.0").
class VersionOrder {
public:
    VersionOrder() = delete;

    // Negative, zero or positive as left orders before, with or after right.
    static int compare(QStringView left, QStringView right);
    static bool isNewer(QStringView candidate, QStringView current)
    {
        return compare(candidate, current) > 0;
    }
};
