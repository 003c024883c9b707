#include "SyncCaseClashes.h"

#include "Services/Android/PhoneFolderNames.h"
#include "Services/Sync/SyncPathIndex.h"

#include <QMap>
#include <QSet>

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

// Every path and every folder above it, by the phone's key, with each side's canonical spellings.
class PathsByKey {
public:
    void add(const QString& relativePath, bool onComputer)
    {
        const QString spelling = SyncPathIndex::canonical(relativePath);
        const QString key = PhoneFolderNames::key(spelling);
        const QList<qsizetype> spellingSlashes = slashesIn(spelling);
        const QList<qsizetype> keySlashes = slashesIn(key);
        if (spellingSlashes.size() != keySlashes.size()) {
            note(key, spelling, onComputer);
            return;
        }
        for (qsizetype level = 0; level < spellingSlashes.size(); ++level)
            note(key.left(keySlashes[level]), spelling.left(spellingSlashes[level]), onComputer);
        note(key, spelling, onComputer);
    }

    const QMap<QString, Spellings>& byKey() const { return m_byKey; }

private:
    void note(const QString& key, const QString& spelling, bool onComputer)
    {
        Spellings& spellings = m_byKey[key];
        (onComputer ? spellings.onComputer : spellings.onDevice).insert(spelling);
    }

    QMap<QString, Spellings> m_byKey;
};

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
    PathsByKey paths;
    for (auto file = computer.files.cbegin(); file != computer.files.cend(); ++file)
        paths.add(file.key(), true);
    for (const QString& folder : computer.folders)
        paths.add(folder, true);
    for (auto file = device.files.cbegin(); file != device.files.cend(); ++file)
        paths.add(file.key(), false);
    for (const QString& folder : device.folders)
        paths.add(folder, false);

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
        parts.append(QStringLiteral("%1 and %2 differ only in letter case")
                         .arg(named.join(QStringLiteral(", ")), last));
    }
    return parts.join(QStringLiteral("; ")) + QStringLiteral(": not synced");
}
