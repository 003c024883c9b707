/*
 * Gives the refusal its fileIOError text, with the full listed path filled in.
 */
#include "ItemNoLongerAsListed.h"

ItemNoLongerAsListed::ItemNoLongerAsListed(const QString& path)
    : VelmoraError(
        VelmoraError::fileIOError(QStringLiteral("%1 is no longer on the device as it was listed").arg(path)))
{
}
