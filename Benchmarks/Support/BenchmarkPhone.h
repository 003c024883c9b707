#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Services/Android/DeviceFileService.h"

#include <QString>
#include <QStringList>

#include <utility>

// The Android phone that a benchmark's simulated MTP phone or fake adb tool plays, as the device list
// records it.
inline DeviceInfo benchmarkPhone(ProtocolMode mode = ProtocolMode::mtp)
{
    DeviceInfo device;
    device.udid = QStringLiteral("BENCH0001");
    device.platform = DevicePlatform::android;
    device.vendorId = 0x18D1;
    device.productId = 0x4EE1;
    device.protocolMode = mode;
    return device;
}

// What the Android file service is made with in a benchmark: the transports of makeTransport, the adb
// tool at adbPath (empty: no tool is found), and its private folder under privateRoot. The conflict check
// finds no program, so that none on this computer is ever stopped.
inline DeviceFileService::Dependencies benchmarkServiceDependencies(
    MTPTransportFactory makeTransport, const QString& privateRoot, const QString& adbPath = QString())
{
    return DeviceFileService::Dependencies {
        std::move(makeTransport),
        ADBToolLocator(adbPath.isEmpty() ? QStringList() : QStringList { adbPath }),
        ConflictingAppChecker(QStringLiteral("/nonexistent/pgrep"), QStringLiteral("/nonexistent/pkill")),
        privateRoot,
    };
}
