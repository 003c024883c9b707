#pragma once

#include <QString>

// Path rules shared by both sides of a sync: which names take part, how relative paths are built and
// how device paths are joined and split.
class SyncPath {
public:
    // False for the manifest and every other name that begins with ".": hidden items, and the hidden
    // temporary files of copies in progress.
    static bool takesPart(const QString& name);
    // The relative path of name inside the folder whose relative path is prefix ("" for the root).
    static QString relativeChild(const QString& prefix, const QString& name);
    // base and name with one "/" between them, none added when base already ends with "/":
    // "/" and ".velmora.sync" give "/.velmora.sync".
    static QString join(const QString& base, const QString& name);
    // The path without its last component: "/A/B/c.txt" gives "/A/B", "/c.txt" gives "/", a bare name
    // gives "". Trailing "/" do not count as a component.
    static QString parent(const QString& path);
    // The last component: "/A/B/c.txt" gives "c.txt".
    static QString lastComponent(const QString& path);
    // Where the device copy of the manifest lies in a device folder.
    static QString manifestLocation(const QString& remoteRoot);
};
