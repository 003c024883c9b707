#pragma once

#include <QString>

class SyncDeviceBackend;

// Whether a device file holds exactly the bytes of a computer file: the device copy is read in full
// into the per-user private folder and compared with the local file byte by byte. What a move relies on
// before it removes its source, since the backends' quick comparison looks only at the first bytes.
//
// Blocks on the device: not on the GUI thread.
class FullContentComparison {
public:
    // privateRoot: the per-user private folder for the passing copy; empty for the usual one.
    FullContentComparison(SyncDeviceBackend& backend, QString privateRoot);

    // True only when both files could be read in full, both hold size bytes and every byte agrees.
    // Never throws. The passing copy is removed before it returns.
    bool holdsSameBytes(const QString& localPath, const QString& remotePath, qint64 size) const;

private:
    SyncDeviceBackend& m_backend;
    const QString m_privateRoot;
};
