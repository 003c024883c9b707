#pragma once

#include <QSet>
#include <QString>

// The symbolic links that a backend's listings met on the device during one run. The scans leave them
// out, so nothing is read through them; the guard keeps a copy, a deletion or a clean-up from reaching
// through one, where the other side holds a file of a path that leads into it.
//
// Used by one run, one call at a time: no lock.
class RemoteLinkGuard {
public:
    void note(const QString& linkPath);
    // Throws VelmoraError::fileIOError "The path <path> on the device goes through the link <link>" when
    // path is a noted link or lies below one.
    void requireNoLinkOn(const QString& path) const;

private:
    QSet<QString> m_links;
};
