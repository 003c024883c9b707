// Parses a large "ls -la" listing, as a folder with many entries would give it, and reports lines
// per second.

#include "Services/Android/ADBListingParser.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray makeListing(int lines)
{
    // The total line and the entries for . and .. count towards lines. The loop adds lines - 3
    // more, so for 100000 the listing has exactly 100,000 lines.
    QByteArray text = "total 123456\n"
                      "drwxrws--- 12 u0_a144 media_rw    3452 2024-03-01 09:15 .\n"
                      "drwx--x--x  4 root    sdcard_rw   4096 2024-02-11 18:02 ..\n";
    for (int i = 0; i < lines - 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The four line shapes cycle: a file with an HH:MM time, a folder whose name has spaces, a
        // file with seconds in its time and a UTF-8 name, and a symbolic link with its target
        // after the arrow.
        switch (i % 4) {
        case 0:
            text += "-rw-rw----  1 u0_a144 media_rw " + QByteArray::number(1000000 + i) + " 2024-03-"
                + QByteArray::number(10 + i % 18) + " 09:" + QByteArray::number(10 + i % 50) + " IMG_2024" + n
                + ".jpg\n";
            break;
        case 1:
            text += "drwxrws---  2 u0_a144 media_rw    3452 2023-12-24 18:30 Folder with spaces " + n + "\n";
            break;
        case 2:
            text += "-rw-rw----  1 u0_a144 media_rw " + n + " 2024-01-05 23:59:59 Fotos f\xc3\xbcr Oma " + n
                + ".png\n";
            break;
        default:
            text += "lrwxrwxrwx  1 root    root          21 2024-03-01 09:15 link" + n
                + " -> /storage/self/primary\n";
            break;
        }
    }
    return text;
}

void parseLsOutput(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QByteArray listing = makeListing(lines);
    const QString parent = QStringLiteral("/sdcard/DCIM/Camera");
    // The reference time is read once, so no clock read happens inside the timed loop and every
    // iteration parses against the same time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qsizetype entries = 0;
    for (auto _ : state) {
        const QList<FileItem> items = ADBListingParser::parseLsOutput(QByteArrayView(listing), parent, now);
        // Kept from the last iteration and reported as a counter, showing how many of the lines
        // became items.
        entries = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    // kIsIterationInvariantRate multiplies lines by the iteration count and divides by the elapsed
    // time, giving lines per second.
    state.counters["lines/s"]
        = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["entries"] = double(entries);
}

BENCHMARK(parseLsOutput)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
