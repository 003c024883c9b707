/*
 * Simulates the house_arrest service: each connection reads plist commands and answers a vend with
 * Complete or an Error, and after a successful vend it hands the same stream to the app's
 * SimulatedAFCServer for good. The apps, vend errors and command log sit in shared state under one
 * mutex, which the registered handler holds by shared pointer.
 */
#include "SimulatedHouseArrestService.h"

#include "PlistFraming.h"
#include "PlistVariant.h"
#include "SimulatedAFCServer.h"
#include "SimulatedIOSDevice.h"

SimulatedHouseArrestService::SimulatedHouseArrestService(SimulatedIOSDevice& simulator)
{
    // The simulator outlives every connection it runs, so the handler may hold it by pointer.
    simulator.registerService(QString::fromLatin1(serviceName),
        [state = m_state, device = &simulator](SimulatedServiceConnection& connection) {
            while (const PlistPtr request = PlistFraming::read(connection.stream)) {
                const QString command
                    = PlistVariant::fromPlist(plist_dict_get_item(request.get(), "Command")).toString();
                const QString identifier
                    = PlistVariant::fromPlist(plist_dict_get_item(request.get(), "Identifier")).toString();
                std::shared_ptr<SimulatedAFCServer> container;
                QVariant error;
                {
                    const std::lock_guard lock(state->mutex);
                    // Every command is logged as "Command Identifier", including unknown or
                    // failing ones.
                    state->commands.append(command + QLatin1Char(' ') + identifier);
                    // Precedence: an unknown command first, then a set vend error, then a
                    // registered app; an identifier with neither gets unknownAppError.
                    if (command != QLatin1String("VendDocuments")
                        && command != QLatin1String("VendContainer"))
                        error = QStringLiteral("UnknownCommand");
                    else if (const auto found = state->vendErrors.find(identifier);
                             found != state->vendErrors.end())
                        error = found->second;
                    else if (const auto app = state->apps.find(identifier); app != state->apps.end())
                        container = app->second;
                    else
                        error = QString::fromLatin1(unknownAppError);
                }
                const PlistPtr reply(plist_new_dict());
                if (container)
                    plist_dict_set_item(reply.get(), "Status", plist_new_string("Complete"));
                else
                    plist_dict_set_item(reply.get(), "Error", PlistVariant::toPlist(error).release());
                // A failed write ends the connection without serving the container.
                if (!PlistFraming::write(connection.stream, reply.get()))
                    return;
                // serve runs outside the lock, so a long or held AFC session never blocks other
                // commands or addApp.
                if (container) {
                    const QString udid = connection.udid;
                    // If the vanishAfterBytes fault unplugs the device, the device is detached by
                    // this connection's UDID.
                    container->serve(connection.stream, [device, udid] { device->detach(udid); });
                    return;
                }
            }
        });
}

void SimulatedHouseArrestService::addApp(
    const QString& bundleId, std::shared_ptr<SimulatedAFCServer> container)
{
    const std::lock_guard lock(m_state->mutex);
    // A second app under the same bundle id replaces the first container.
    m_state->apps[bundleId] = std::move(container);
}

void SimulatedHouseArrestService::setVendError(const QString& bundleId, const QVariant& error)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->vendErrors[bundleId] = error;
}

QStringList SimulatedHouseArrestService::commands() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->commands;
}
