#pragma once

#include "BrowsedService.h"

#include <functional>
#include <vector>

// Browses one DNS-SD service type in the default domain. The discovery holds its browsers through this
// interface so that tests can drive a fake one.
class DiscoveryBrowser {
public:
    // Called with the complete current set of services after every change, on the browser's own thread.
    using ResultsHandler = std::function<void(const std::vector<BrowsedService>& results)>;

    virtual ~DiscoveryBrowser() = default;

    // Starts browsing; throws (a std::exception) when browsing cannot start, for example when no
    // DNS-SD daemon is reachable.
    virtual void start(ResultsHandler handler) = 0;
    // Stops browsing; once it returns the handler is not called again. Safe to call more than once.
    virtual void cancel() noexcept = 0;
};
