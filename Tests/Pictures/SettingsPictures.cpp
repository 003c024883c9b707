// The settings window as the application opens it, on each tab, in German, dark, and while a check runs.

#include "PictureRegistry.h"
#include "PictureStudio.h"

#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Localization/LanguageManager.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "VelmoraApp.h"
#include "Views/Settings/SettingsView.h"

#include <QSettings>
#include <QTabWidget>

namespace {

// Makes an application, opens its settings window and switches the SettingsView inside it to the
// tab at the given index (0, 1 or 2 in the group below). The application object is the scene's
// owner, so take() releases it instead of deleting the window. With no readiness check, the
// picture is taken as soon as the window is exposed.
PictureScene settingsWindow(PictureStudio& studio, int tab)
{
    std::shared_ptr<VelmoraApp> app = studio.makeApp();
    app->showSettings();
    QWidget* window = app->settingsWindow();
    window->findChild<SettingsView*>()->tabs()->setCurrentIndex(tab);
    return { window, app, nullptr };
}

// A check that the server holds unanswered, so the button waits and the spinner turns.
struct CheckingOwner {
    // Members are destroyed in reverse order, so the view goes first, then the checker, and the
    // store and the server go last; settings is opened from store, so store must stay declared
    // before it.
    LocalHTTPServer server;
    TemporarySettings store;
    std::unique_ptr<QSettings> settings = store.open();
    RecordingURLOpener opener;
    std::unique_ptr<UpdateCheckerService> checker;
    std::unique_ptr<SettingsView> view;
};

PictureScene checking()
{
    auto owner = std::make_shared<CheckingOwner>();
    owner->settings->setValue(UpdateCheckerService::baseAddressKey, owner->server.baseAddress().toString());
    owner->checker = std::make_unique<UpdateCheckerService>(*owner->settings, owner->opener);
    // Held before the check starts, so the request stays unanswered and the view is made while the
    // check is still running.
    owner->server.holdAnswers();
    owner->checker->checkForUpdates(true);
    owner->view = std::make_unique<SettingsView>(LanguageManager::shared(), *owner->checker);
    CheckingOwner* held = owner.get();
    // Ready once the server has received the request, that is, once the check is under way.
    return { owner->view.get(), owner, [held] { return !held->server.requests().isEmpty(); } };
}

const QSize size { SettingsView::fixedWidth, SettingsView::fixedHeight };

const PictureGroup group(QStringLiteral("settings"),
    {
        { QStringLiteral("settings-general"), size,
            [](PictureStudio& studio) { return settingsWindow(studio, 0); } },
        { QStringLiteral("settings-sync"), size,
            [](PictureStudio& studio) { return settingsWindow(studio, 1); } },
        { QStringLiteral("settings-about"), size,
            [](PictureStudio& studio) { return settingsWindow(studio, 2); } },
        { QStringLiteral("settings-general-german"), size,
            [](PictureStudio& studio) {
                // Set before the window is made, so the window is built in that language;
                // studio.reset() returns to English after the picture.
                studio.setLanguage(AppLanguage::de);
                return settingsWindow(studio, 0);
            } },
        { QStringLiteral("settings-about-french"), size,
            [](PictureStudio& studio) {
                studio.setLanguage(AppLanguage::fr);
                return settingsWindow(studio, 2);
            } },
        { QStringLiteral("settings-general-checking"), size, [](PictureStudio&) { return checking(); } },
        { QStringLiteral("settings-general-dark"), size,
            [](PictureStudio& studio) { return settingsWindow(studio, 0); }, Picture::Theme::dark },
    });

} // namespace
