/*
 * Wraps the shared taken wording as a fileIOError and keeps the bare name.
 */
#include "ItemNameTaken.h"

#include "Platform/ItemNameRule.h"

ItemNameTaken::ItemNameTaken(const QString& name)
    : VelmoraError(VelmoraError::fileIOError(ItemNameRule::takenText(name)))
    , m_name(name)
{
}
