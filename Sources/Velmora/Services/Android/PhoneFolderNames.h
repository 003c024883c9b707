#pragma once

#include "Models/Files/FileItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The names one folder on an Android phone holds, and whether a name is free there, as the phone's
// shared storage decides it: it keeps the letter case a name was given but does not tell names apart by
// it (nor by the composed or decomposed form of an accented letter), so "IMG_1.JPG" is taken in a folder
// that holds "img_1.jpg". Every route that decides whether a name on the phone is free asks this type.
class PhoneFolderNames {
public:
    enum class Kind {
        free,
        taken, // a file, a link, anything else
        folder,
    };

    // The form under which the phone's storage finds a name: two names of the same key are one name
    // there.
    static QString key(const QString& name);
    static bool isSameName(const QString& first, const QString& second);
    // The entry of a folder's listing that holds `name`: the one of that very spelling, else one that
    // differs from it in case only.
    static std::optional<FileItem> entryHolding(const QList<FileItem>& items, const QString& name);

    // The folder holds `name` as `kind` (taken or folder). Of two names of one key (a listing of a
    // storage that does tell case apart) the first one added stands.
    void add(const QString& name, Kind kind);
    // What holds `name` in the folder; free when nothing does.
    Kind kindOf(const QString& name) const;
    // The folder's own spelling of `name`, when it holds the name under any spelling.
    std::optional<QString> spellingOf(const QString& name) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    struct Entry {
        QString spelling;
        Kind kind = Kind::taken;
    };
    QHash<QString, Entry> m_entries; // by key()
};
