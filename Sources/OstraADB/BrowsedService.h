#pragma once

#include <string>

// One DNS-SD service instance as a browser reports it.
struct BrowsedService {
    std::string name; // instance name
    std::string type; // e.g. "_adb-tls-connect._tcp"
    std::string domain; // e.g. "local"
    int interfaceIndex = -1;

    bool operator==(const BrowsedService&) const = default;
};
