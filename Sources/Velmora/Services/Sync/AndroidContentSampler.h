#pragma once

#include "Models/Devices/DeviceInfo.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

class DeviceFileService;

// The content sample of a phone file, read with the adb tool: "shell" and "head -c 4096 '<path>'",
// naming no device serial. Only for a phone in Turbo Mode: a phone in Standard MTP mode is not
// necessarily the one the tool would reach, so no sample is taken from it.
class AndroidContentSampler {
public:
    // A 4 KiB read answers at once; the limit leaves time for a tool that has to start its server.
    static constexpr std::chrono::milliseconds timeLimit { 15000 };

    // The shell command line that prints the sample of remotePath.
    static QString commandLine(const QString& remotePath);

    // The sample; nothing when the phone is not in Turbo Mode, the tool is not found or cannot start,
    // outlives the time limit (it is killed), ends with another status than 0, or prints nothing.
    static std::optional<QByteArray> sample(const DeviceFileService& service, const DeviceInfo& device,
        const QString& remotePath, std::chrono::milliseconds limit = timeLimit);
};
