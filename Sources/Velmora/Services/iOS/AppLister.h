#pragma once

#include "Models/Devices/AppInfo.h"

#include <QList>

class LockdownSession;

// Lists the user apps of an iOS device that share their documents, through installation_proxy.
class AppLister {
public:
    static constexpr const char* installationProxyService = "com.apple.mobile.installation_proxy";

    // The user apps with "UIFileSharingEnabled" true, sorted by display name (localized, ignoring case;
    // equal names keep the device's order). The display name is "CFBundleDisplayName", else
    // "CFBundleName", else the bundle identifier. Blocks while it talks to the device; throws
    // VelmoraError (serviceStartFailed, or instProxyFailed "Client creation failed: <code>" or
    // "Browse failed: <code>").
    static QList<AppInfo> listFileSharingApps(LockdownSession& session);

    AppLister() = delete;
};
