/*
 * Rethrows the stored exception to pick its text; VelmoraError is caught before std::exception,
 * which would also match it.
 */
#include "ErrorDescription.h"

#include "Bridge/VelmoraError.h"

QString describeError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VelmoraError& failure) {
        return failure.description();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
