/*
 * Serves installation_proxy's Browse for every simulated device. The constructor registers a
 * handler that reads plist requests from the connection until it ends. Each Browse records its
 * ClientOptions and, under the shared mutex, filters and trims the configured apps. It then sends
 * them page by page, followed by Complete; any other command gets an UnknownCommand error and the
 * loop goes on. The setters and browseOptions use the same State, so a test may change the apps,
 * page size or error between requests.
 */
#include "SimulatedInstallationProxy.h"

#include "PlistFraming.h"
#include "PlistVariant.h"
#include "SimulatedIOSDevice.h"

#include <algorithm>

namespace {

// This is false when the write fails; the handler then returns and the connection ends.
bool sendMap(SocketStream& stream, const QVariantMap& message)
{
    return PlistFraming::write(stream, PlistVariant::toPlist(message).get());
}

// An app passes when no ApplicationType was asked for, or when its own type equals the one asked
// for (User if it has none). Without ReturnAttributes the whole map is kept. With it, only the
// named keys the app has are kept, so an app with none of them still counts, as an empty map.
// Example: type "System" over {A, User} and {B, System} selects only B.
QVariantList matchingApps(const QVariantList& apps, const QVariantMap& options)
{
    const QString type = options.value(QStringLiteral("ApplicationType")).toString();
    const QVariant attributes = options.value(QStringLiteral("ReturnAttributes"));
    QVariantList selected;
    for (const QVariant& app : apps) {
        const QVariantMap attributesOfApp = app.toMap();
        if (!type.isEmpty()
            && attributesOfApp.value(QStringLiteral("ApplicationType"), QStringLiteral("User")) != type)
            continue;
        if (!attributes.isValid()) {
            selected.append(attributesOfApp);
            continue;
        }
        QVariantMap returned;
        for (const QVariant& name : attributes.toList()) {
            if (attributesOfApp.contains(name.toString()))
                returned.insert(name.toString(), attributesOfApp.value(name.toString()));
        }
        selected.append(returned);
    }
    return selected;
}

} // namespace

SimulatedInstallationProxy::SimulatedInstallationProxy(SimulatedIOSDevice& simulator)
{
    simulator.registerService(
        QString::fromLatin1(serviceName), [state = m_state](SimulatedServiceConnection& connection) {
            while (const PlistPtr request = PlistFraming::read(connection.stream)) {
                const QVariantMap command = PlistVariant::fromPlist(request.get()).toMap();
                if (command.value(QStringLiteral("Command")).toString() != QLatin1String("Browse")) {
                    if (!sendMap(connection.stream,
                            { { QStringLiteral("Error"), QStringLiteral("UnknownCommand") } }))
                        return;
                    continue;
                }
                const QVariantMap options = command.value(QStringLiteral("ClientOptions")).toMap();
                QVariantList apps;
                int pageSize = 1;
                std::optional<QString> browseError;
                {
                    // The options are recorded and a snapshot of the state is taken under the
                    // lock. Replies go out after the lock is released, so a slow client never
                    // blocks the setters.
                    const std::lock_guard lock(state->mutex);
                    state->browseOptions.append(options);
                    apps = matchingApps(state->apps, options);
                    // A page size of 0 or below is treated as 1, so the paging loop always
                    // advances.
                    pageSize = std::max(1, state->pageSize);
                    browseError = state->browseError;
                }
                // An error replaces the whole list but is still recorded in browseOptions, and the
                // connection stays open for the next request.
                if (browseError) {
                    if (!sendMap(connection.stream,
                            { { QStringLiteral("Error"), *browseError },
                                { QStringLiteral("ErrorDescription"), QStringLiteral("Browsing failed") } }))
                        return;
                    continue;
                }
                // Example: 5 apps with a page size of 2 give three replies, with CurrentIndex 0, 2
                // and 4 and CurrentAmount 2, 2 and 1, each with Total 5. With no matching apps,
                // only Complete is sent.
                for (qsizetype first = 0; first < apps.size(); first += pageSize) {
                    const QVariantList page = apps.mid(first, pageSize);
                    const QVariantMap reply { { QStringLiteral("Status"),
                                                  QStringLiteral("BrowsingApplications") },
                        { QStringLiteral("CurrentList"), page }, { QStringLiteral("CurrentIndex"), first },
                        { QStringLiteral("CurrentAmount"), page.size() },
                        { QStringLiteral("Total"), apps.size() } };
                    if (!sendMap(connection.stream, reply))
                        return;
                }
                if (!sendMap(connection.stream, { { QStringLiteral("Status"), QStringLiteral("Complete") } }))
                    return;
            }
        });
}

void SimulatedInstallationProxy::setApps(const QVariantList& apps)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->apps = apps;
}

void SimulatedInstallationProxy::setPageSize(int appsPerReply)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->pageSize = appsPerReply;
}

void SimulatedInstallationProxy::setBrowseError(const std::optional<QString>& name)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->browseError = name;
}

QList<QVariantMap> SimulatedInstallationProxy::browseOptions() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->browseOptions;
}
