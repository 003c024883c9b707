#pragma once

#include <string>

// One advertised wireless ADB service.
struct DiscoveredWirelessDevice {
    std::string name; // the service instance name
    std::string endpoint; // the service type and domain joined by "."
    bool isPairing; // a pairing service rather than a connect service

    std::string id() const { return name + "_" + endpoint; }

    bool operator==(const DiscoveredWirelessDevice&) const = default;
};
