// Lists a folder of 10,000 entries over MTP, the way the file browser opens a large camera folder, and
// reports entries per second. The phone is the simulated responder on in-memory transports, so the figure
// is the cost of the service, the client and the codec, without the USB bus.

#include "../../Support/BenchmarkPhone.h"

#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Android/DeviceFileService.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void listLargeFolder(benchmark::State& state)
{
    const int entries = int(state.range(0));
    SimulatedMTPResponder phone;
    const std::uint32_t storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
    const std::uint32_t dcim = phone.addFolder(storage, SimulatedMTPResponder::rootHandle, "DCIM");
    const std::uint32_t camera = phone.addFolder(storage, dcim, "Camera");
    const auto date = std::chrono::system_clock::now() - std::chrono::hours(24);
    for (int i = 0; i < entries; ++i) {
        const std::string name = "IMG_" + std::to_string(20240000 + i);
        if (i % 10 == 0)
            phone.addFolder(storage, camera, name);
        else
            phone.addFile(storage, camera, name + ".jpg", std::vector<std::uint8_t>(16, 'x'), date);
    }

    QTemporaryDir privateRoot;
    DeviceFileService service(benchmarkServiceDependencies(
        [&phone](
            const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> { return phone.makeTransport(); },
        privateRoot.filePath("private")));
    const DeviceInfo device = benchmarkPhone();

    qsizetype listed = 0;
    for (auto _ : state) {
        const QList<FileItem> items = service.listDirectory(QStringLiteral("/sdcard/DCIM/Camera"), device);
        listed = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    if (listed != entries)
        state.SkipWithError("the listing came back incomplete");
    state.counters["entries/s"]
        = benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["entries"] = double(listed);
}

BENCHMARK(listLargeFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
