#pragma once

#include "Fixtures/EventWait.h"
#include "SimulatedAFCFaults.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>

class SocketStream;

// One app container of a simulated iOS device: a temporary folder on this computer served over AFC,
// as libimobiledevice's AFC client speaks it (ReadDirectory, GetFileInfo, MakeDirectory, RemovePath,
// RenamePath, FileOpen, FileRead, FileWrite, FileClose). Every container path stays inside the folder:
// leading "/" are dropped and ".." above the root goes nowhere. The house_arrest simulation hands the
// connection over to serve() after a vend; tests fill and inspect the folder through the helpers,
// switch faults on and read the requests the container got.
//
// Safe from any thread; several connections may serve one container at once.
class SimulatedAFCServer {
public:
    struct Request {
        QString operation; // "ReadDirectory", "FileRead", ...
        QString
            path; // as the client sent it; for a file's reads, writes and close, the path it was opened with
        qint64 length = 0; // bytes asked for (FileRead), sent (FileWrite), the mode (FileOpen)
        QString target; // the new path of a RenamePath

        bool operator==(const Request&) const = default;
        friend void PrintTo(const Request& request, std::ostream* out)
        {
            *out << request.operation.toStdString() << "(" << request.path.toStdString() << ", "
                 << request.length << (request.target.isEmpty() ? "" : ", " + request.target.toStdString())
                 << ")";
        }
    };

    SimulatedAFCServer();

    QString rootPath() const;
    // The local path of a container path.
    QString localPath(const QString& containerPath) const;
    // Creates the file (and the folders on its way) with these bytes.
    void writeFile(const QString& containerPath, const QByteArray& bytes) const;
    void makeFolder(const QString& containerPath) const;
    std::optional<QByteArray> readFile(const QString& containerPath) const;
    bool exists(const QString& containerPath) const;

    void setFaults(const SimulatedAFCFaults& faults);
    // Changes some faults and keeps the others, in one step.
    void changeFaults(const std::function<void(SimulatedAFCFaults&)>& change);
    SimulatedAFCFaults faults() const;

    QList<Request> requests() const;
    // Only the requests of one operation.
    QList<Request> requests(const QString& operation) const;
    void clearRequests();

    // The next FileRead waits, before it is answered, until releaseRead(); waitForHeldRead() returns
    // true once it waits. A held request goes on by itself after the backstop, so a test that fails
    // before releasing cannot hang the run.
    void holdNextRead();
    bool waitForHeldRead(std::chrono::milliseconds limit = EventWait::backstop);
    void releaseRead();
    // The next request of the operation ("FileRead", "FileWrite", "RemovePath", "ReadDirectory") on the
    // container path waits in the same way before it is answered. A path ending in "/" stands for every
    // item directly in that folder; reads and writes go by the path their file was opened with.
    void holdNext(const QString& operation, const QString& containerPath);
    // True while a request waits (for tests that handle events meanwhile).
    bool isHolding() const;

    // Answers AFC requests on stream until the client hangs up or the stream fails. vanish is called,
    // from this thread, when the vanishAfterBytes fault unplugs the device.
    void serve(SocketStream& stream, const std::function<void()>& vanish);

private:
    class Session;
    friend class Session;

    // A container path cleaned to "/a/b" form, never above the root.
    static QString cleanPath(const QString& path);
    void record(const Request& request);
    void waitAtGate(const QString& operation, const QString& path);

    QTemporaryDir m_folder;
    mutable std::mutex m_mutex;
    SimulatedAFCFaults m_faults;
    QList<Request> m_requests;
    qint64 m_bytesMoved = 0;
    qint64 m_bytesStored = 0;

    mutable std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_holdArmed = false;
    QString m_holdOperation;
    QString m_holdPath; // empty: any
    bool m_holding = false;
    bool m_released = false;
};
