#pragma once

#include <QList>
#include <QString>

// Walks of a local folder tree: the entries a folder upload sends, and the files and bytes that a
// folder download has brought so far.
class LocalFileTree {
public:
    struct Entry {
        QString relativePath; // "/"-separated, no leading "/"
        bool isDirectory = false;

        bool operator==(const Entry&) const = default;
    };

    struct Stats {
        qint64 files = 0;
        qint64 bytes = 0;

        bool operator==(const Stats&) const = default;
    };

    // Every entry below folder, hidden ones included, sorted by the code points of the relative path's
    // canonical form, so that each folder comes before everything inside it. Links are not followed into
    // folders: a link counts as the file it points to. FIFOs, sockets and device nodes are left out, as
    // reading one could block a transfer for ever. Throws VelmoraError::fileIOError "Cannot enumerate
    // <folder>" when folder is not a readable folder.
    static QList<Entry> collect(const QString& folder);
    // As collect(), without links (to files, to folders, to nothing), each one left out logged: a
    // folder upload sends what the folder the user chose holds, and a link may lead far outside it.
    static QList<Entry> collectWithoutLinks(const QString& folder);

    // The files below folder (everything that is not a folder, hidden ones included) and their bytes;
    // zeros when folder cannot be read.
    static Stats stats(const QString& folder);
};
