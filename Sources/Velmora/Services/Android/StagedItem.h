#pragma once

#include "Services/Android/StagingCopyOutcome.h"

#include <QFuture>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <stop_token>

// A phone file (or folder) copied into the staging folder for dragging or previewing, or on its way there.
// Copies of a StagedItem share the one copy. Nothing is at path() until the copy has succeeded: the
// finished item is moved there whole, so a caller never sees a placeholder or a half-written file.
class StagedItem {
public:
    enum class State {
        copying,
        ready, // the finished item is at path()
        failed, // waitForFile() throws why
    };

    // An item whose copy is done by whoever finishes `copy`.
    StagedItem(QString path, std::shared_ptr<const StagingCopyOutcome> copy);
    // An item that could not be staged at all, for the given reason.
    static StagedItem failure(QString path, std::exception_ptr reason);
    // An item whose finished copy is at path already.
    static StagedItem ready(QString path);

    // Where the finished item is placed; may be empty for an item that could not be staged.
    const QString& path() const { return m_path; }
    // Does not wait.
    State state() const;
    // Waits for the copy to end, at most `limit`, and no longer once stop is requested; true when it
    // has ended (successfully or not).
    bool wait(std::chrono::milliseconds limit, const std::stop_token& stop = {}) const;
    // Waits for the copy to end and returns the path of the finished item, or throws the copy's error
    // (VelmoraError, OperationCancelled, or the MTP library's errors as they came).
    QString waitForFile() const;
    // Finishes once the copy has ended: with path() when it succeeded, else with the copy's error. For a
    // caller that must not block a thread while it waits.
    QFuture<QString> file() const;

private:
    QString m_path;
    std::shared_ptr<const StagingCopyOutcome> m_copy;
};
