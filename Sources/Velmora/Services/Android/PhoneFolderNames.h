#pragma once

#include "Models/Files/FileItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The names one folder on an Android phone holds, and whether a name is free there, as the phone's
// shared storage decides it. Every storage keeps the letter case a name was given, and every one takes
// two names that differ only in the case of ASCII letters for one ("IMG_1.JPG" is taken in a folder that
// holds "img_1.jpg"). Beyond that storages differ: the older ones fold ASCII letters only (sdcardfs, FAT),
// the newer ones fold case as Unicode does and do not tell a composed accented letter from its
// decomposed form (the kernel's casefolding: "Straße" is "STRASSE" there, "Été" is "été"). Names that
// only such a storage takes for one may be one name or two, and the application cannot tell which
// storage it faces over MTP. Names that no storage folds together ("kısa" with a dotless ı, and
// "kisa") are two. Every route that decides whether a name on the phone is free asks this type.
class PhoneFolderNames {
public:
    enum class Match {
        different, // two names on every storage
        same, // the very spelling, or one that differs in the case of ASCII letters only
        maybeSame, // one name on storages that fold case as Unicode does, two on the others
    };

    enum class Kind {
        free,
        taken, // a file, a link, anything else
        folder,
        // Only a name that may be the same (Match::maybeSame) is there: neither free nor known to be
        // the one asked for. spellingOf() names it.
        maybeTaken,
    };

    static Match match(const QString& first, const QString& second);
    // Match::same.
    static bool isSameName(const QString& first, const QString& second);
    // The form under which a storage that folds case as Unicode does finds a name (full case folding of
    // the decomposed form): two names of different keys are two names on every storage, two of the same
    // key may be one.
    static QString key(const QString& name);
    // The entry of a folder's listing that holds `name` on every storage: the one of that very spelling,
    // else one that differs from it in the case of ASCII letters only. An entry that only may hold it
    // is not this one (see entryThatMayHold()).
    static std::optional<FileItem> entryHolding(const QList<FileItem>& items, const QString& name);
    // Where no entry holds `name` for certain, one that some storages take for it (Match::maybeSame).
    static std::optional<FileItem> entryThatMayHold(const QList<FileItem>& items, const QString& name);

    // The folder holds `name` as `kind` (taken or folder). Of two names that are one (a listing of a
    // storage that tells them apart) the first one added stands.
    void add(const QString& name, Kind kind);
    // What holds `name` in the folder: the kind of the entry that holds it for certain, else maybeTaken
    // when only a name that may be the same is there, else free.
    Kind kindOf(const QString& name) const;
    // The folder's own spelling of what holds `name` (see kindOf()), when anything does.
    std::optional<QString> spellingOf(const QString& name) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    struct Entry {
        QString spelling;
        Kind kind = Kind::taken;
    };
    // The entry of the bucket that holds `name` for certain, else the first one that may.
    const Entry* holderOf(const QString& name, bool& certain) const;

    QHash<QString, QList<Entry>> m_entries; // by key(): each list holds names that may be one
};
