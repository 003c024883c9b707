/*
 * Turns the entry's mtime seconds into a system_clock time point.
 */
#include "ADBDentEntry.h"

std::chrono::system_clock::time_point ADBDentEntry::modifiedDate() const
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(mtime));
}
