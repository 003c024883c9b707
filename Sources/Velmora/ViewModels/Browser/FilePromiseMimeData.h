#pragma once

#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/FilePromisePayload.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <exception>
#include <functional>
#include <optional>

// A drag of device entries out of a browser pane, offered to other programs as local files
// (text/uri-list) that exist only once a receiver asks for them. The first request queues one download
// per entry in the window's transfer queue (through FilePromiseDelegate), each into a new private folder
// of this drag under the entry's own name, and waits until every one of them has ended; the list then
// names the files that were written, in the order of the drag. Later requests get the same list.
//
// While it waits the GUI thread goes on handling events: windows keep painting, the transfers panel
// shows the jobs, and cancelling a job there ends its wait (its file is left out). A request made while
// another waits waits for the same downloads.
class FilePromiseMimeData : public BrowserDragMimeData {
    Q_OBJECT

public:
    static inline const QString uriListFormat = QStringLiteral("text/uri-list");
    // The folder, under the per-user private folder, in which each drag gets a folder of its own.
    static constexpr const char* dragFolderName = "VelmoraDrags";

    // Makes a new empty folder for one drag's files and returns its path; throws VelmoraError.
    using FolderMaker = std::function<QString()>;

    // makeFolder absent: a new folder under dragFolderName in the per-user private folder.
    FilePromiseMimeData(const FileBrowserViewModel* sourcePane, QString deviceUDID,
        QList<FilePromisePayload> promises, FolderMaker makeFolder = {});
    ~FilePromiseMimeData() override;

    const QList<FilePromisePayload>& promises() const { return m_promises; }
    // The jobs queued so far, in the order of the drag (none before the first request).
    QList<QUuid> jobIds() const;
    // The local files written, in the order of the drag.
    QStringList writtenPaths() const;
    // Why each promise that was not kept failed, in the order of the drag.
    QList<std::exception_ptr> failures() const;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    static QString makePrivateDragFolder();

signals:
    // The downloads were queued (they may be answered already).
    void promisesRequested();
    // The last outstanding promise was answered.
    void promisesAnswered();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    struct Promise {
        QString localPath;
        std::optional<QUuid> jobId;
        bool answered = false;
        std::exception_ptr error;
    };

    void requestPromises();
    void answer(int index, std::exception_ptr error);
    // False when this data went while it waited.
    bool waitForAnswers();
    bool allAnswered() const;
    QByteArray uriList() const;

    QList<FilePromisePayload> m_promises;
    FolderMaker m_makeFolder;
    QList<Promise> m_states;
    bool m_requested = false;
};
