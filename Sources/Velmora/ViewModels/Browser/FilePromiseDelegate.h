#pragma once

#include <QString>
#include <QUuid>

#include <exception>
#include <functional>
#include <optional>

class FilePromisePayload;

// Answers the receiver of a drag out of the browser: the name of each promised file, and the writing of
// it at the place the receiver chose. A write becomes an ordinary download job of the window's transfer
// queue (shown in the transfers panel like any other), written straight to that place, and the request
// is answered when the job ends: without an error when it completed, with its error when it failed or
// was cancelled, whether it was running or still waiting.
//
// Every request is answered exactly once. Runs on the GUI thread; holds no state.
class FilePromiseDelegate {
public:
    // Called with nullptr when the file was written, else with why it was not.
    using Completion = std::function<void(std::exception_ptr error)>;

    static constexpr const char* fallbackFileName = "file";
    static constexpr const char* missingPayloadDetail = "Missing promise payload";
    static constexpr const char* closedWindowDetail = "The window of this drag was closed";

    // The entry's name as the device gave it; "file" without a payload.
    static QString fileName(const FilePromisePayload* payload);
    // Queues the download of the payload's entry to localPath and returns its job. Without a payload, or
    // once its window is gone, completion is called at once with VelmoraError::fileIOError and no job
    // is queued. Otherwise completion is called on the GUI thread when the job ends, never before this
    // call has returned.
    static std::optional<QUuid> writePromise(
        const FilePromisePayload* payload, const QString& localPath, Completion completion);
};
