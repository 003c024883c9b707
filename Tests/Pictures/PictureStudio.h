#pragma once

#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/SimulatedDevices.h"
#include "Fixtures/TemporarySettings.h"
#include "Models/Localization/AppLanguage.h"

#include <QStringList>
#include <memory>
#include <vector>

class VelmoraApp;

// What the pictures are made with: the simulated devices, application objects on them with settings
// stores of their own, and the interface language. reset() puts everything back between pictures.
// Device services that a picture needs (house_arrest and installation_proxy for an iPhone's apps)
// register on devices().ios(), the one simulated usbmuxd of the program.
class PictureStudio {
public:
    PictureStudio();
    ~PictureStudio();

    SimulatedDevices& devices() { return *m_devices; }
    // Where the applications' update checks go; it answers that the running version is the newest.
    LocalHTTPServer& updateServer() { return m_updateServer; }

    // A simulated iPhone (name "Test iPhone", 128 GB, 64 GB free unless the profile says otherwise).
    void attachIOSDevice(const SimulatedDeviceProfile& profile);
    void plugAndroidPhone(const QString& serial, const QString& product, const LiveDeviceInfo& details);

    // An application object over the simulated devices with an empty settings store; quitting it ends
    // nothing.
    std::shared_ptr<VelmoraApp> makeApp();

    // The shared language manager's choice (its store is a temporary one in this program).
    void setLanguage(AppLanguage language);
    // Shows the picture as on a desktop without an icon theme: the application's own symbols only.
    void useBundledIconsOnly();

    // Detaches and unplugs every device and goes back to English and to the desktop's icon theme.
    void reset();

private:
    std::unique_ptr<SimulatedDevices> m_devices;
    LocalHTTPServer m_updateServer;
    QStringList m_attachedIOSDevices;
    std::vector<std::unique_ptr<TemporarySettings>> m_stores;
};
