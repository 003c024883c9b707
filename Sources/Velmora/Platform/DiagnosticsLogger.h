#pragma once

#include <QLoggingCategory>

// The shared logger: one category per area under "com.brantholm.velmora". Use it as
// qCWarning(DiagnosticsLogger::shared().afc) << ...; never log a secret.
class DiagnosticsLogger {
public:
    static const DiagnosticsLogger& shared();

    const QLoggingCategory usb { "com.brantholm.velmora.usb" };
    const QLoggingCategory mtp { "com.brantholm.velmora.mtp" };
    const QLoggingCategory adb { "com.brantholm.velmora.adb" };
    const QLoggingCategory afc { "com.brantholm.velmora.afc" };
    const QLoggingCategory transfer { "com.brantholm.velmora.transfer" };
    const QLoggingCategory ui { "com.brantholm.velmora.ui" };

private:
    DiagnosticsLogger() = default;
};
