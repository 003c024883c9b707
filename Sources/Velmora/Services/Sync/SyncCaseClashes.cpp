#include "SyncCaseClashes.h"

#include "Services/Android/PhoneFolderNames.h"
#include "Services/Sync/SyncBaseEntries.h"
#include "Services/Sync/SyncPathIndex.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

// The positions of the slashes in a path: the ends of its folders' paths.
QList<qsizetype> slashesIn(const QString& path)
{
    QList<qsizetype> slashes;
    for (qsizetype at = path.indexOf(QLatin1Char('/')); at >= 0; at = path.indexOf(QLatin1Char('/'), at + 1))
        slashes.append(at);
    return slashes;
}

// The phone's key of a relative path: the key of each of its names, joined by "/" (no mapping of a
// letter's case gives or takes a slash).
QString phoneKey(const QString& relativePath)
{
    return PhoneFolderNames::key(SyncPathIndex::canonical(relativePath));
}

struct Spellings {
    QSet<QString> onComputer;
    QSet<QString> onDevice;

    qsizetype distinct() const { return (onComputer | onDevice).size(); }
};

// Paths and the folders above them, by the phone's key, with each side's canonical spellings: only the
// keys asked for, so that a pair of many files in which few are new pays a hash look per path.
class PathsByKey {
public:
    // Every key (a path's and its folders') is noted; otherwise only the wanted ones.
    explicit PathsByKey(const QSet<QString>* wanted = nullptr)
        : m_wanted(wanted)
    {
    }

    void add(const QString& relativePath, bool onComputer)
    {
        const QString spelling = SyncPathIndex::canonical(relativePath);
        const QString key = PhoneFolderNames::key(spelling);
        const QList<qsizetype> spellingSlashes = slashesIn(spelling);
        const QList<qsizetype> keySlashes = slashesIn(key);
        if (spellingSlashes.size() == keySlashes.size()) {
            for (qsizetype level = 0; level < spellingSlashes.size(); ++level)
                note(key.left(keySlashes[level]), spelling.left(spellingSlashes[level]), onComputer);
        }
        note(key, spelling, onComputer);
    }

    const QMap<QString, Spellings>& byKey() const { return m_byKey; }
    QSet<QString> keys() const
    {
        const QList<QString> keys = m_byKey.keys();
        return QSet<QString>(keys.cbegin(), keys.cend());
    }

private:
    void note(const QString& key, const QString& spelling, bool onComputer)
    {
        if (m_wanted && !m_wanted->contains(key))
            return;
        Spellings& spellings = m_byKey[key];
        (onComputer ? spellings.onComputer : spellings.onDevice).insert(spelling);
    }

    const QSet<QString>* m_wanted;
    QMap<QString, Spellings> m_byKey;
};

// The canonical forms of a side's paths: its files and the folders it entered.
QSet<QString> canonicalPaths(const SyncCaseClashes::ScannedSide& side)
{
    QSet<QString> paths;
    paths.reserve(side.files.size() + side.folders.size());
    for (auto file = side.files.cbegin(); file != side.files.cend(); ++file)
        paths.insert(SyncPathIndex::canonical(file.key()));
    for (const QString& folder : side.folders)
        paths.insert(SyncPathIndex::canonical(folder));
    return paths;
}

QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// The keys of the clashes.
QSet<QString> keysOf(const QList<SyncCaseClashes::Clash>& clashes)
{
    QSet<QString> keys;
    for (const SyncCaseClashes::Clash& clash : clashes)
        keys.insert(phoneKey(clash.onComputer.isEmpty() ? clash.onDevice.first() : clash.onComputer.first()));
    return keys;
}

// True when the key, or the key of a folder above it, is one of the keys.
bool isKeyAtOrBelow(const QString& key, const QSet<QString>& keys)
{
    if (keys.contains(key))
        return true;
    for (const qsizetype slash : slashesIn(key)) {
        if (keys.contains(key.left(slash)))
            return true;
    }
    return false;
}

bool isAtOrBelow(const QString& relativePath, const QSet<QString>& keys)
{
    return isKeyAtOrBelow(phoneKey(relativePath), keys);
}

} // namespace

QList<SyncCaseClashes::Clash> SyncCaseClashes::find(const ScannedSide& computer, const ScannedSide& device)
{
    // Of two spellings of one name, one at least is on one side only: the phone holds only one of them,
    // and a path on both sides is one spelling. So only the keys of such paths (and of their folders)
    // can clash, and a run in which nothing is new on either side looks at nothing more.
    const QSet<QString> onComputer = canonicalPaths(computer);
    const QSet<QString> onDevice = canonicalPaths(device);
    PathsByKey oneSided;
    for (const QString& path : onComputer - onDevice)
        oneSided.add(path, true);
    for (const QString& path : onDevice - onComputer)
        oneSided.add(path, false);
    if (oneSided.byKey().isEmpty())
        return {};
    const QSet<QString> wanted = oneSided.keys();
    PathsByKey paths(&wanted);
    for (const QString& path : onComputer)
        paths.add(path, true);
    for (const QString& path : onDevice)
        paths.add(path, false);

    QList<Clash> clashes;
    QSet<QString> clashingKeys;
    // In key order a folder comes before what is below it, so a clash below one already found is known
    // by its folder's key.
    for (auto entry = paths.byKey().cbegin(); entry != paths.byKey().cend(); ++entry) {
        if (entry->distinct() < 2 || isKeyAtOrBelow(entry.key(), clashingKeys))
            continue;
        clashingKeys.insert(entry.key());
        clashes.append(Clash { sorted(entry->onComputer), sorted(entry->onDevice) });
    }
    return clashes;
}

void SyncCaseClashes::leaveOut(SyncPlan& plan, const QList<Clash>& clashes)
{
    if (clashes.isEmpty())
        return;
    const QSet<QString> keys = keysOf(clashes);
    plan.actions.removeIf([&](const SyncPlannedAction& action) {
        // Neither touches a file.
        if (action.kind == SyncPlannedAction::Kind::alreadyInSync
            || action.kind == SyncPlannedAction::Kind::none)
            return false;
        if (!isAtOrBelow(action.relPath, keys))
            return false;
        if (action.isCopy()) {
            --plan.totalFiles;
            plan.totalBytes -= action.size;
        }
        return true;
    });
}

void SyncCaseClashes::leaveOut(QList<DeletionCandidate>& candidates, const QList<Clash>& clashes)
{
    if (clashes.isEmpty())
        return;
    const QSet<QString> keys = keysOf(clashes);
    candidates.removeIf(
        [&](const DeletionCandidate& candidate) { return isAtOrBelow(candidate.relativePath, keys); });
}

void SyncCaseClashes::keepBaseEntries(
    SyncFileMap& newBaseEntries, const SyncFileMap& baseEntries, const QList<Clash>& clashes)
{
    if (clashes.isEmpty())
        return;
    const QSet<QString> keys = keysOf(clashes);
    SyncBaseEntries::carryOver(newBaseEntries, baseEntries,
        [&](const QString& relativePath) { return isAtOrBelow(relativePath, keys); });
}

void SyncCaseClashes::followCaseOnlyRenames(
    SyncFileMap& baseEntries, const SyncFileMap& localScan, const SyncFileMap& deviceScan)
{
    // A run in which nothing was renamed finds every base entry's path in a scan, and looks no further.
    QStringList unmatched;
    for (auto entry = baseEntries.cbegin(); entry != baseEntries.cend(); ++entry) {
        if (!localScan.contains(entry.key()) && !deviceScan.contains(entry.key()))
            unmatched.append(entry.key());
    }
    if (unmatched.isEmpty())
        return;
    // The paths both sides hold that no base entry names, by the phone's key; a key two of them share
    // names none.
    QHash<QString, QString> newOnBothSides;
    QSet<QString> shared;
    for (auto entry = localScan.cbegin(); entry != localScan.cend(); ++entry) {
        if (!deviceScan.contains(entry.key()) || baseEntries.contains(entry.key()))
            continue;
        const QString key = phoneKey(entry.key());
        if (newOnBothSides.contains(key))
            shared.insert(key);
        newOnBothSides.insert(key, entry.key());
    }
    if (newOnBothSides.isEmpty())
        return;
    QSet<QString> taken;
    for (const QString& path : unmatched) {
        const QString key = phoneKey(path);
        const auto renamed = newOnBothSides.constFind(key);
        if (renamed == newOnBothSides.cend() || shared.contains(key) || taken.contains(key))
            continue;
        taken.insert(key);
        baseEntries.insert(renamed.value(), baseEntries.take(path));
    }
}

QString SyncCaseClashes::describe(const QList<Clash>& clashes)
{
    if (clashes.isEmpty())
        return QString();
    QStringList parts;
    for (const Clash& clash : clashes) {
        QStringList spellings = clash.onComputer + clash.onDevice;
        spellings.removeDuplicates();
        spellings.sort();
        QStringList named;
        for (const QString& spelling : spellings) {
            QStringList sides;
            if (clash.onComputer.contains(spelling))
                sides.append(QStringLiteral("Computer"));
            if (clash.onDevice.contains(spelling))
                sides.append(QStringLiteral("Android"));
            named.append(QStringLiteral("%1 (%2)").arg(spelling, sides.join(QStringLiteral(", "))));
        }
        const QString last = named.takeLast();
        // Names that differ beyond the case of ASCII letters are one name on some storages only.
        const bool certain = std::all_of(spellings.cbegin(), spellings.cend(), [&](const QString& spelling) {
            return PhoneFolderNames::isSameName(spelling, spellings.front());
        });
        parts.append((certain ? QStringLiteral("%1 and %2 differ only in letter case")
                              : QStringLiteral("%1 and %2 may be one name on the phone"))
                         .arg(named.join(QStringLiteral(", ")), last));
    }
    return parts.join(QStringLiteral("; ")) + QStringLiteral(": not synced");
}
