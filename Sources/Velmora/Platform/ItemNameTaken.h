#pragma once

#include "Bridge/VelmoraError.h"

#include <QString>

// Thrown when a new item is refused because its folder holds an item of that name already (made there
// after the folder was last listed, say): a VelmoraError::fileIOError "An item named "<name>" already
// exists" that the browser can tell apart, to say it as it says it for a name its listing shows.
class ItemNameTaken : public VelmoraError {
public:
    explicit ItemNameTaken(const QString& name);

    const QString& name() const { return m_name; }

private:
    QString m_name;
};
