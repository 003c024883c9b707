// The welcome view and the shared empty-state block, on their own.

#include "PictureRegistry.h"

#include "Views/Components/CustomEmptyStateView.h"
#include "Views/Shell/WelcomeView.h"

namespace {

// A scene of the widget alone: no owner is kept alive with it, unlike the update scenes.
PictureScene standalone(QWidget* widget)
{
    return { widget, nullptr, nullptr };
}

// The empty state as the sidebar shows it with no devices, used in both its light and dark
// pictures at 260 by 500.
PictureScene noDevices()
{
    return standalone(new CustomEmptyStateView(QStringLiteral("No Devices"),
        QStringLiteral("cable.connector.slash"), QStringLiteral("Connect an iOS or Android device via USB")));
}

// Six pictures: the welcome view at 900 by 700 in light and dark and narrowed to 320 by 300, and
// the empty state at sidebar size in both themes and with a long description at 300 by 420.
const PictureGroup group(QStringLiteral("welcome"),
    {
        { QStringLiteral("welcome-view"), { 900, 700 },
            [](PictureStudio&) { return standalone(new WelcomeView); } },
        { QStringLiteral("welcome-view-dark"), { 900, 700 },
            [](PictureStudio&) { return standalone(new WelcomeView); }, Picture::Theme::dark },
        { QStringLiteral("welcome-view-narrow"), { 320, 300 },
            [](PictureStudio&) { return standalone(new WelcomeView); } },
        { QStringLiteral("empty-state-sidebar"), { 260, 500 }, [](PictureStudio&) { return noDevices(); } },
        { QStringLiteral("empty-state-sidebar-dark"), { 260, 500 },
            [](PictureStudio&) { return noDevices(); }, Picture::Theme::dark },
        { QStringLiteral("empty-state-long-description"), { 300, 420 },
            [](PictureStudio&) {
                // An error text as long as libimobiledevice's can be, in a narrow pane.
                return standalone(new CustomEmptyStateView(QStringLiteral("Error"),
                    QStringLiteral("exclamationmark.triangle"),
                    QStringLiteral("Could not start the installation proxy service on the device: the device "
                                   "closed the connection. Unlock it, trust this computer and try again.")));
            } },
    });

} // namespace
