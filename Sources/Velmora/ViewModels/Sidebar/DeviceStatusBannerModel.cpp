/*
 * Builds the state line of one device row: make picks the first state that applies, in the order
 * port conflict, locked, charging only, then mode. Only the mode case fills the symbol, colour,
 * text and battery, through describeMode.
 */
#include "DeviceStatusBannerModel.h"

namespace {

void describeMode(ProtocolMode mode, DeviceStatusBannerModel& model)
{
    switch (mode) {
    case ProtocolMode::afc:
        model.modeSymbol = QStringLiteral("apple.logo");
        model.modeColor = SemanticColor::accent;
        model.modeText = QStringLiteral("iOS File Transfer Active");
        return;
    case ProtocolMode::mtp:
        model.modeSymbol = QStringLiteral("cable.connector");
        model.modeColor = SemanticColor::blue;
        model.modeText = QStringLiteral("Standard MTP Mode Active");
        return;
    case ProtocolMode::adbTurbo:
        model.modeSymbol = QStringLiteral("bolt.fill");
        model.modeColor = SemanticColor::green;
        model.modeText = QStringLiteral("Turbo Mode Active (ADB 100+ MB/s)");
        return;
    }
}

} // namespace

DeviceStatusBannerModel DeviceStatusBannerModel::make(
    const std::optional<DeviceInfo>& device, bool isDataAccessible, bool hasUSBConflict)
{
    DeviceStatusBannerModel model;
    // With no device, kind stays none and every mode part stays empty.
    if (!device)
        return model;
    const bool isAndroid = device->platform == DevicePlatform::android;
    // The conflict is tested first, so a locked Android phone whose port another app holds still
    // shows the port banner, not the lock message.
    if (isAndroid && hasUSBConflict) {
        model.kind = Kind::usbPortLocked;
    } else if (device->isLocked) {
        model.kind = Kind::locked;
    } else if (isAndroid && !isDataAccessible) {
        model.kind = Kind::chargingOnly;
    } else {
        model.kind = Kind::mode;
        describeMode(device->protocolMode, model);
        model.battery = BatteryIndicator::forLevel(device->batteryLevel);
    }
    return model;
}
