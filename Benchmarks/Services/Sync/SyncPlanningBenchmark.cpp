#include "Services/Sync/SyncCaseClashes.h"
#include "Services/Sync/SyncFileFolderClashes.h"
#include "Services/Sync/SyncPlanner.h"

#include <benchmark/benchmark.h>

namespace {

// Answers at once, so that planning's own work is measured and not a device's.
class InstantCheck : public SyncContentCheck {
public:
    bool matches(const QString&, const QString&, qint64, qint64) override { return true; }
    bool holdsSameBytes(const QString&, const QString&, qint64) override { return true; }
};

} // namespace

// Planning of a pair of 100,000 files after an earlier run: most files on both sides and in the base
// entries with equal sizes (so each is sampled), some changed on one side, some new on either side,
// and one name in ten with an accented letter (normalized before it is compared).
static void planPair(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QDateTime date(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    SyncFileMap local, device, base;
    for (int index = 0; index < count; ++index) {
        const QString name = index % 10 == 0
            ? QStringLiteral("Caf\u00e9/%1/IMG_%2.jpg").arg(index % 100).arg(index)
            : QStringLiteral("Camera/%1/IMG_%2.jpg").arg(index % 100).arg(index);
        const SyncFileEntry entry { 1000 + index, date };
        if (index % 20 != 1)
            local.insert(name, entry);
        if (index % 20 != 2)
            device.insert(name, index % 20 == 3 ? SyncFileEntry { 7, date.addSecs(60) } : entry);
        if (index % 20 > 3)
            base.insert(name, entry);
    }
    InstantCheck check;
    for (auto _ : state) {
        const SyncPlan plan
            = SyncPlanner::plan(SyncPlanInput { local, device, base, QStringLiteral("/Documents"),
                                    SyncMode::biDirectional, false },
                check);
        if (plan.actions.size() != count)
            state.SkipWithError("the plan missed paths");
        benchmark::DoNotOptimize(plan);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time/file"] = benchmark::Counter(
        double(state.iterations() * count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(planPair)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The look for paths that are a file on one side and a folder on the other, which every run makes
// after planning: over the plan of a pair of 100,000 files in which nothing changed (every path on both
// sides), and over one in which one path in ten is a file on the computer and a folder on the device.
static void findFileFolderClashes(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int clashEvery = int(state.range(1));
    const SyncFileEntry entry { 1000, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC) };
    SyncPlan plan;
    for (int index = 0; index < count; ++index) {
        SyncPlannedAction action;
        action.relPath = action.localRelativePath
            = QStringLiteral("Camera/%1/IMG_%2.jpg").arg(index % 100).arg(index);
        action.localEntry = entry;
        if (clashEvery == 0 || index % clashEvery != 0) {
            action.kind = SyncPlannedAction::Kind::alreadyInSync;
            action.deviceEntry = entry;
            plan.actions.append(action);
            continue;
        }
        action.kind = SyncPlannedAction::Kind::upload;
        plan.actions.append(action);
        action.relPath = action.localRelativePath = action.relPath + QStringLiteral("/x.jpg");
        action.kind = SyncPlannedAction::Kind::download;
        action.localEntry.reset();
        action.deviceEntry = entry;
        plan.actions.append(action);
    }
    for (auto _ : state) {
        const QList<SyncFileFolderClashes::Clash> clashes = SyncFileFolderClashes::find(plan);
        if (clashes.size() != (clashEvery == 0 ? 0 : (count + clashEvery - 1) / clashEvery))
            state.SkipWithError("clashes missed");
        benchmark::DoNotOptimize(clashes);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(findFileFolderClashes)
    ->Args({ 100'000, 0 })
    ->Args({ 100'000, 10 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The look for paths that differ in letter case only, which every run of an Android pair makes after
// planning: over the scans of a pair of 100,000 files on both sides (one name in ten with an accented
// letter), with nothing of the kind, and with one path in ten spelt in another case on the device.
static void findCaseClashes(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int clashEvery = int(state.range(1));
    const SyncFileEntry entry { 1000, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC) };
    SyncFileMap computer, device;
    QStringList folders;
    for (int index = 0; index < count; ++index) {
        const QString name = index % 10 == 0
            ? QStringLiteral("Caf\u00e9/%1/IMG_%2.jpg").arg(index % 100).arg(index)
            : QStringLiteral("Camera/%1/IMG_%2.jpg").arg(index % 100).arg(index);
        computer.insert(name, entry);
        device.insert(clashEvery != 0 && index % clashEvery == 1 ? name.toLower() : name, entry);
    }
    for (int folder = 0; folder < 100; ++folder) {
        folders.append(QStringLiteral("Camera/%1").arg(folder));
        folders.append(QStringLiteral("Caf\u00e9/%1").arg(folder));
    }
    folders.append({ QStringLiteral("Camera"), QStringLiteral("Caf\u00e9") });
    for (auto _ : state) {
        const QList<SyncCaseClashes::Clash> clashes
            = SyncCaseClashes::find({ computer, folders }, { device, folders });
        if (clashes.isEmpty() != (clashEvery == 0))
            state.SkipWithError("clashes missed");
        benchmark::DoNotOptimize(clashes);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["time/file"] = benchmark::Counter(
        double(state.iterations() * count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(findCaseClashes)
    ->Args({ 100'000, 0 })
    ->Args({ 100'000, 10 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
