#pragma once

#include <QString>

// Names for files that are written under a name of their own and renamed into place once whole. The
// name is short, hidden and always the same length, never made from the destination's name: a
// destination whose name is near the file system's 255-byte limit must still get one.
class HiddenTemporaryName {
public:
    static constexpr const char* prefix = ".velmora-";
    static constexpr int randomLength = 8;

    // prefix followed by randomLength random letters and digits, 17 bytes in all.
    static QString make();
    // True for a name that make() could have given.
    static bool isOne(const QString& name);
};
