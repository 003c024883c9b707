#pragma once

#include "Bridge/VelmoraError.h"

#include <QString>

// Thrown when something is to be made inside a folder that is no longer on the device (deleted from
// another window, say), instead of making that folder again on the way: a VelmoraError::fileIOError
// "Folder not found: <path>" that the browser can tell apart, to say so in the interface language.
class MissingFolder : public VelmoraError {
public:
    explicit MissingFolder(const QString& path);

    const QString& path() const { return m_path; }

private:
    QString m_path;
};
