/*
 * Sets up what every picture shares: one set of simulated devices, a local update server that
 * answers with the running version, and application objects that each get a fresh temporary
 * settings store. Pictures attach devices, choose a language or the bundled icons, and make
 * applications through the studio. reset() then detaches each recorded iOS device, unplugs the
 * Android phones, turns the desktop icon theme back on and returns to English.
 */
#include "PictureStudio.h"

#include "Fixtures/RecordingURLOpener.h"
#include "Services/Localization/LanguageManager.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "VelmoraApp.h"
#include "Views/Components/Icons.h"

PictureStudio::PictureStudio()
    : m_devices(std::make_unique<SimulatedDevices>())
{
    // The running version is the newest, so no update sheet covers a picture.
    m_updateServer.answer(200,
        (QStringLiteral(R"({"version": "%1", "release_notes": "This version."})")
                .arg(UpdateCheckerService::runningVersion()))
            .toUtf8());
}

PictureStudio::~PictureStudio() = default;

void PictureStudio::attachIOSDevice(const SimulatedDeviceProfile& profile)
{
    m_devices->ios().attach(profile);
    // Recorded so that reset() can detach it by its udid; Android phones need no such list,
    // because reset() unplugs them all in one call.
    m_attachedIOSDevices.append(profile.udid);
}

void PictureStudio::plugAndroidPhone(
    const QString& serial, const QString& product, const LiveDeviceInfo& details)
{
    m_devices->plugAndroidPhone(serial, product, details);
}

std::shared_ptr<VelmoraApp> PictureStudio::makeApp()
{
    // Each application gets a store of its own, kept in m_stores for the studio's whole life, so
    // the store outlives the application built on it.
    m_stores.push_back(std::make_unique<TemporarySettings>());
    VelmoraApp::Setup setup;
    setup.settings = m_stores.back()->open();
    setup.deviceManagerDependencies = m_devices->dependencies();
    setup.exit = [](int) {};
    // Nothing leaves the program: update checks ask the studio's own server, and no browser opens.
    setup.settings->setValue(UpdateCheckerService::baseAddressKey, m_updateServer.baseAddress().toString());
    setup.urlOpener = std::make_unique<RecordingURLOpener>();
    return std::make_shared<VelmoraApp>(std::move(setup));
}

void PictureStudio::setLanguage(AppLanguage language)
{
    LanguageManager::shared().setSelectedLanguage(language);
}

void PictureStudio::useBundledIconsOnly()
{
    Icons::setDesktopThemeUsed(false);
}

void PictureStudio::reset()
{
    Icons::setDesktopThemeUsed(true);
    for (const QString& udid : std::as_const(m_attachedIOSDevices))
        m_devices->ios().detach(udid);
    m_attachedIOSDevices.clear();
    m_devices->unplugAndroidPhones();
    setLanguage(AppLanguage::en);
}
