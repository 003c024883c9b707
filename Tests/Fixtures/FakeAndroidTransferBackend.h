/*
 * Each of the four transfer overrides packs its arguments into a Call and hands it to run(). run()
 * appends the call to the shared log and copies the current behaviour under one mutex, then
 * invokes that copy outside the lock. The behaviour gets whichever progress callback the operation
 * has, and the other one is passed empty. Tests set the behaviour first and inspect calls() or
 * operations() afterwards. Both of those read a copy under the lock, so they may be read while
 * transfers are still running on the engine's thread.
 */
#pragma once

#include "Services/Android/AndroidTransferBackend.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <stop_token>
#include <utility>

// Stands in for the Android file service: records each call with the phone it was given and does what
// the test asks, on the engine's thread.
class FakeAndroidTransferBackend : public AndroidTransferBackend {
public:
    // One recorded call, where operation is the name of the override that made it.
    struct Call {
        QString operation;
        QString localPath;
        QString remotePath; // the phone folder of an upload, the item's path of a download
        QString deviceUdid;
    };
    using Behaviour
        = std::function<void(const Call&, const ByteProgress&, const DirectoryProgress&, std::stop_token)>;

    // Takes effect only for calls that start afterwards, because a call already running keeps the
    // behaviour it copied.
    void setBehaviour(Behaviour behaviour)
    {
        const std::lock_guard lock(m_mutex);
        m_behaviour = std::move(behaviour);
    }
    QList<Call> calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Each entry is the operation and its remotePath joined by one space, so a download shows the
    // item's path and an upload shows the phone folder.
    QStringList operations() const
    {
        QStringList operations;
        for (const Call& call : calls())
            operations.append(call.operation + QLatin1Char(' ') + call.remotePath);
        return operations;
    }

    void uploadFile(const QString& localPath, const QString& remoteParentPath, const DeviceInfo& device,
        const ByteProgress& progress, std::stop_token stopToken) override
    {
        run({ "uploadFile", localPath, remoteParentPath, device.udid }, progress, {}, stopToken);
    }
    void downloadFile(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const ByteProgress& progress, std::stop_token stopToken) override
    {
        run({ "downloadFile", localPath, item.path, device.udid }, progress, {}, stopToken);
    }
    void uploadDirectory(const QString& localPath, const QString& remoteParentPath, const DeviceInfo& device,
        const DirectoryProgress& progress, std::stop_token stopToken) override
    {
        run({ "uploadDirectory", localPath, remoteParentPath, device.udid }, {}, progress, stopToken);
    }
    void downloadDirectory(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const DirectoryProgress& progress, std::stop_token stopToken) override
    {
        run({ "downloadDirectory", localPath, item.path, device.udid }, {}, progress, stopToken);
    }

private:
    void run(const Call& call, const ByteProgress& bytes, const DirectoryProgress& folder,
        std::stop_token stopToken)
    {
        // The behaviour is copied and then called after the lock is released. Because std::mutex
        // is not recursive, a behaviour that calls calls() or setBehaviour(), or that blocks
        // waiting on the stop token, would otherwise deadlock or hold up other threads.
        Behaviour behaviour;
        {
            const std::lock_guard lock(m_mutex);
            m_calls.append(call);
            behaviour = m_behaviour;
        }
        // With no behaviour set, the call returns at once without reporting progress or throwing.
        if (behaviour)
            behaviour(call, bytes, folder, stopToken);
    }

    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    Behaviour m_behaviour;
};
