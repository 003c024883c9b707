#pragma once

#include <benchmark/benchmark.h>

// The main of a benchmark program whose benchmarks need a Qt application (QCoreApplication, QApplication):
// made first, then the benchmarks the command line names are run as benchmark's own main runs them. The
// application lives in this call, so that it ends before the program's static objects and Qt's own
// clean-up at exit.
template <typename Application> int runBenchmarksIn(int argc, char** argv)
{
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
