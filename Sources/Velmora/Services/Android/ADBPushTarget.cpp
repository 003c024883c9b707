/*
 * Turns what the phone shows at a push's target name into a Kind. It comes either from one
 * ADBItemStat look at a path or from a complete folder listing, and it counts every doubt as
 * taken.
 */
#include "ADBPushTarget.h"

#include "Platform/DiagnosticsLogger.h"
#include "Services/Android/ADBItemStat.h"

#include <sys/stat.h>

ADBPushTarget::Kind ADBPushTarget::look(const QString& adbPath, const QString& path)
{
    try {
        const std::optional<ADBItemStat::Facts> facts = ADBItemStat::look(adbPath, path);
        if (!facts)
            return Kind::free;
        // Any mode other than a folder's counts as taken.
        return S_ISDIR(facts->mode) ? Kind::folder : Kind::taken;
    } catch (const std::exception& error) {
        // A failed look is only logged; the name is then treated as taken, so no push meets it
        // directly.
        qCInfo(DiagnosticsLogger::shared().adb, "%s", error.what());
        return Kind::taken;
    }
}

std::optional<PhoneFolderNames> ADBPushTarget::namesIn(const ADBDirectoryLister::Listing& listing)
{
    // An incomplete listing may leave out a name that is there.
    if (!listing.complete)
        return std::nullopt;
    PhoneFolderNames names;
    for (const FileItem& item : listing.items) {
        // A link is listed as a folder, whatever it leads to.
        names.add(item.name,
            item.isDirectory && !listing.linkPaths.contains(item.path) ? Kind::folder : Kind::taken);
    }
    return names;
}
