#pragma once

#include <fstream>
#include <string>

// Resident memory of this process, from /proc/self, for benchmarks that report their peak.
namespace ProcessMemory {

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"); 0 when it cannot be read.
inline double statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1));
    }
    return 0;
}

// Sets the peak resident size (VmHWM) back to the current one, so that the peak measured afterwards is
// the benchmark's own and not an earlier one's. False when the kernel does not allow it.
inline bool resetPeak()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return bool(clearRefs);
}

} // namespace ProcessMemory
