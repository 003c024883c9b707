#include "DiagnosticsLogger.h"

const DiagnosticsLogger& DiagnosticsLogger::shared()
{
    // Built once, thread-safely, and never released: loggers may still be used while the process exits.
    static const DiagnosticsLogger* const instance = new DiagnosticsLogger();
    return *instance;
}
