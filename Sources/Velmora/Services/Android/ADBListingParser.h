#pragma once

#include "Models/Files/FileItem.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// Turns what "ls -la" prints on a phone (toybox, or the older toolbox without link counts) into
// FileItem records. The dates are taken as UTC, which is how ADBDirectoryLister has the phone print them.
// Pure, and it never fails: rows it cannot read are skipped one by one, a size that does not read is 0 and a
// date that does not read is `now`. A name is everything after the space that follows the date, to the end of
// its line: blanks at either end of a name, or runs of them inside it, are part of it. ls ends its lines with
// LF alone, so a name keeps any CR, VT, FF or Unicode line separator it holds ("Icon\r"); output whose every
// line ends with CR LF loses one CR per line.
class ADBListingParser {
public:
    struct Listing {
        QList<FileItem> items;
        // The paths of the items that ls showed as symbolic links (listed as folders all the same).
        QSet<QString> linkPaths;
        // A line that is no row (too few fields, or no permission string first): the rest of a name or
        // link target that holds a LF, whose row before it shows only the part before the LF, or an
        // error that ls printed among its rows ("ls: <path>: No such file or directory" for an entry
        // that went while it listed), which older phones mix into the output.
        bool hasStrayLines = false;
        // The first such line, as ls printed it.
        QString strayLine;
    };

    // One record per listed entry, in the order of the lines; "." and ".." are left out. Symbolic
    // links count as folders. Paths are parentPath and the name; the path is also the identity. A row
    // whose date cannot be read is dated now; given nothing for now, it stays without a date.
    static QList<FileItem> parseLsOutput(QStringView text, const QString& parentPath,
        const std::optional<QDateTime>& now = QDateTime::currentDateTimeUtc());
    // As above on the tool's raw output; output that is not valid UTF-8 gives no records at all, so
    // that the caller lists the folder another way instead of showing mangled names.
    static QList<FileItem> parseLsOutput(QByteArrayView output, const QString& parentPath,
        const std::optional<QDateTime>& now = QDateTime::currentDateTimeUtc());
    // As above, with the paths of the symbolic links among the items.
    static Listing parseLsListing(QByteArrayView output, const QString& parentPath,
        const std::optional<QDateTime>& now = QDateTime::currentDateTimeUtc());
    static Listing parseLsListing(QStringView text, const QString& parentPath,
        const std::optional<QDateTime>& now = QDateTime::currentDateTimeUtc());

    // The date layouts that ls prints, read as UTC.
    // Absent when the text does not fit the layout or names no real date and time.
    static std::optional<QDateTime> isoDateFormatter(QStringView text); // "yyyy-MM-dd HH:mm:ss"
    static std::optional<QDateTime> isoDateShortFormatter(QStringView text); // "yyyy-MM-dd HH:mm"
    static std::optional<QDateTime> isoDateOnlyFormatter(QStringView text); // "yyyy-MM-dd"
    // "MMM d HH:mm": the year is the layout's default, 2000, not the current year.
    static std::optional<QDateTime> bsdDateFormatter(QStringView text);
    static std::optional<QDateTime> bsdYearFormatter(QStringView text); // "MMM d yyyy"

    // "Jan" to "Dec", exact case; 0 for anything else.
    static int monthNumber(QStringView name);
};
