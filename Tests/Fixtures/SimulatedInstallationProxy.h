#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

class SimulatedIOSDevice;

// The installation_proxy service of a simulated iOS device, for Browse: it answers with the apps
// whose "ApplicationType" matches the client's option (an app without one counts as "User"), each cut
// down to the client's "ReturnAttributes", in replies {Status "BrowsingApplications", CurrentList}
// of a few apps each, then {Status "Complete"}. Registering on a simulator serves every device of it;
// the state is shared with the registered handler.
class SimulatedInstallationProxy {
public:
    static constexpr const char* serviceName = "com.apple.mobile.installation_proxy";

    explicit SimulatedInstallationProxy(SimulatedIOSDevice& simulator);

    // Each app is the dictionary of its attributes as the device keeps them.
    void setApps(const QVariantList& apps);
    // Apps per "BrowsingApplications" reply; 2 unless set.
    void setPageSize(int appsPerReply);
    // Browse is answered {Error: name, ErrorDescription} instead of the list.
    void setBrowseError(const std::optional<QString>& name);
    // The ClientOptions of every Browse received, in order.
    QList<QVariantMap> browseOptions() const;

private:
    struct State {
        mutable std::mutex mutex;
        QVariantList apps;
        int pageSize = 2;
        std::optional<QString> browseError;
        QList<QVariantMap> browseOptions;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
