#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <mutex>

class SimulatedAFCServer;
class SimulatedIOSDevice;

// The house_arrest service of a simulated iOS device: {Command "VendDocuments"|"VendContainer",
// Identifier} vends an app's container, answered {Status "Complete"}, and the same connection then
// speaks AFC to that container; an app it does not know is answered {Error "InstallationLookupFailed"}.
// Registering on a simulator serves every device of it; the state is shared with the registered
// handler, so this object may go before the simulator does.
//
//     SimulatedHouseArrestService houseArrest(simulator);
//     auto container = std::make_shared<SimulatedAFCServer>();
//     houseArrest.addApp("com.example.notes", container);
class SimulatedHouseArrestService {
public:
    static constexpr const char* serviceName = "com.apple.mobile.house_arrest";
    static constexpr const char* unknownAppError = "InstallationLookupFailed";

    explicit SimulatedHouseArrestService(SimulatedIOSDevice& simulator);

    void addApp(const QString& bundleId, std::shared_ptr<SimulatedAFCServer> container);
    // The device answers a vend for bundleId with {Error: error}, a string or any other value.
    void setVendError(const QString& bundleId, const QVariant& error);
    // The commands received, in order, as "<Command> <Identifier>".
    QStringList commands() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::map<QString, std::shared_ptr<SimulatedAFCServer>> apps;
        std::map<QString, QVariant> vendErrors;
        QStringList commands;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
