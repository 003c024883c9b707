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
//
// The data lives as long as the platform's drag (on X11 until the receiver has finished its drop). When
// it goes before its downloads have ended (the receiver gave up waiting and finished the drop), or when
// the application ends during the wait, the downloads still queued or running are cancelled: they would
// reach nobody. Their rows end Cancelled, and nothing of them stays in the drag's folder; files that did
// arrive stay.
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

    // How a wait for the answers ended.
    enum class Wait {
        answered, // every promise was answered
        dataGone, // this data went meanwhile
        loopsEnded, // the application's event loops were told to end
    };

    void requestPromises();
    void answer(int index, std::exception_ptr error);
    Wait waitForAnswers();
    bool allAnswered() const;
    // Cancels the jobs of the promises not yet answered.
    void abandonOutstandingPromises();
    // A promise answered after this data went: what it wrote at localPath, if anything, goes.
    static void discardAbandoned(
        const QString& localPath, const std::exception_ptr& error, const QString& folder);
    static void removeIfEmpty(const QString& folder);
    QByteArray uriList() const;

    QList<FilePromisePayload> m_promises;
    FolderMaker m_makeFolder;
    QList<Promise> m_states;
    // This drag's own folder, made at the first request.
    QString m_folder;
    bool m_requested = false;
};
