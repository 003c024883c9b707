/*
 * Builds the two name-clash refusals as file I/O errors whose English descriptions quote both
 * names, the new name first.
 */
#include "PhoneNameClash.h"

VelmoraError PhoneNameClash::mayBeOneName(const QString& name, const QString& held)
{
    return VelmoraError::fileIOError(
        QStringLiteral("\"%1\" and \"%2\" may be one name on the phone").arg(name, held));
}

VelmoraError PhoneNameClash::notSentBeside(const QString& name, const QString& sent)
{
    return VelmoraError::fileIOError(
        QStringLiteral("\"%1\" was not sent: it and \"%2\" are one name on the phone").arg(name, sent));
}
