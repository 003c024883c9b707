#include "ViewModels/Browser/FilePromiseMimeData.h"

#include "Bridge/VelmoraError.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/PrivateFolder.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Browser/FilePromiseDelegate.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <utility>

FilePromiseMimeData::FilePromiseMimeData(const FileBrowserViewModel* sourcePane, QString deviceUDID,
    QList<FilePromisePayload> promises, FolderMaker makeFolder)
    : BrowserDragMimeData(sourcePane, std::move(deviceUDID),
        [&promises] {
            QStringList ids;
            for (const FilePromisePayload& promise : promises)
                ids.append(promise.item().id());
            return ids;
        }())
    , m_promises(std::move(promises))
    , m_makeFolder(
          makeFolder ? std::move(makeFolder) : FolderMaker(&FilePromiseMimeData::makePrivateDragFolder))
{
}

FilePromiseMimeData::~FilePromiseMimeData()
{
    // The drag is over: no receiver can get what is still on its way.
    abandonOutstandingPromises();
}

QString FilePromiseMimeData::makePrivateDragFolder()
{
    const QString root = PrivateFolder::perUserTemporaryRoot();
    const QString drags = root + QLatin1Char('/') + QLatin1String(dragFolderName);
    const QString folder = drags + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    PrivateFolder::ensure(root);
    PrivateFolder::ensure(drags);
    PrivateFolder::ensure(folder);
    return folder;
}

QStringList FilePromiseMimeData::formats() const
{
    QStringList formats = BrowserDragMimeData::formats();
    formats.append(uriListFormat);
    return formats;
}

bool FilePromiseMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == uriListFormat || BrowserDragMimeData::hasFormat(mimeType);
}

QVariant FilePromiseMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != uriListFormat)
        return BrowserDragMimeData::retrieveData(mimeType, type);
    // The receiver asks for the files only when it takes them: that is when they are fetched.
    auto* self = const_cast<FilePromiseMimeData*>(this);
    if (!m_requested)
        self->requestPromises();
    switch (self->waitForAnswers()) {
    case Wait::answered:
        return uriList();
    case Wait::dataGone:
        return {}; // the receiver finished the drop without the files, or the drag went: nothing to hand out
    case Wait::loopsEnded:
        // The application is ending: nothing that is still on its way can be handed out.
        self->abandonOutstandingPromises();
        return {};
    }
    return {};
}

void FilePromiseMimeData::requestPromises()
{
    m_requested = true;
    m_states = QList<Promise>(m_promises.size());
    std::exception_ptr noFolder;
    try {
        m_folder = m_makeFolder();
    } catch (...) {
        noFolder = std::current_exception();
    }
    const QString& folder = m_folder;
    for (int index = 0; index < m_promises.size(); ++index) {
        if (noFolder) {
            answer(index, noFolder);
            continue;
        }
        const FilePromisePayload& payload = m_promises.at(index);
        try {
            // The name comes from the device: it never leaves the drag's folder.
            m_states[index].localPath
                = LocalPathGuard::requireChild(folder, FilePromiseDelegate::fileName(&payload));
        } catch (const VelmoraError&) {
            answer(index, std::current_exception());
            continue;
        }
        const QString& localPath = m_states.at(index).localPath;
        m_states[index].jobId = FilePromiseDelegate::writePromise(
            &payload, localPath, [self = QPointer(this), index, localPath, folder](std::exception_ptr error) {
                if (self)
                    self->answer(index, std::move(error));
                else
                    discardAbandoned(localPath, error, folder);
            });
    }
    emit promisesRequested();
}

void FilePromiseMimeData::answer(int index, std::exception_ptr error)
{
    Promise& promise = m_states[index];
    if (promise.answered)
        return;
    promise.answered = true;
    promise.error = std::move(error);
    if (allAnswered())
        emit promisesAnswered();
}

bool FilePromiseMimeData::allAnswered() const
{
    for (const Promise& promise : m_states) {
        if (!promise.answered)
            return false;
    }
    return true;
}

FilePromiseMimeData::Wait FilePromiseMimeData::waitForAnswers()
{
    // User input stays on: the transfers panel's cancel buttons must work during the wait. The drag
    // that owns this data may go meanwhile (the receiver finished its drop without waiting for the
    // files): that ends the wait too.
    const QPointer<FilePromiseMimeData> self(this);
    while (!allAnswered()) {
        QEventLoop loop;
        bool woken = false;
        const auto wake = [&loop, &woken] {
            woken = true;
            loop.quit();
        };
        connect(this, &FilePromiseMimeData::promisesAnswered, &loop, wake);
        connect(this, &QObject::destroyed, &loop, wake);
        loop.exec();
        if (!self)
            return Wait::dataGone;
        // Ended from outside: the application was told to end (QCoreApplication::exit()), after which no
        // event loop of this thread runs again, so waiting on would spin and keep the process alive.
        if (!woken)
            return Wait::loopsEnded;
    }
    return Wait::answered;
}

void FilePromiseMimeData::abandonOutstandingPromises()
{
    for (int index = 0; index < m_states.size(); ++index) {
        const Promise& promise = m_states.at(index);
        if (promise.answered || !promise.jobId)
            continue;
        // Cancelled, a download stops and removes what it wrote; a waiting one never starts.
        if (TransferViewModel* transfers = m_promises.at(index).transferVM())
            transfers->cancelJob(*promise.jobId);
    }
    removeIfEmpty(m_folder);
}

void FilePromiseMimeData::discardAbandoned(
    const QString& localPath, const std::exception_ptr& error, const QString& folder)
{
    // A download that ran to its end before its stop took effect: no receiver was told of it.
    if (!error) {
        const QFileInfo item(localPath);
        if (item.isDir() && !item.isSymLink())
            QDir(localPath).removeRecursively();
        else
            QFile::remove(localPath);
    }
    // The last one leaves nothing of the drag.
    removeIfEmpty(folder);
}

void FilePromiseMimeData::removeIfEmpty(const QString& folder)
{
    if (!folder.isEmpty())
        QDir().rmdir(folder);
}

QList<QUuid> FilePromiseMimeData::jobIds() const
{
    QList<QUuid> ids;
    for (const Promise& promise : m_states) {
        if (promise.jobId)
            ids.append(*promise.jobId);
    }
    return ids;
}

QStringList FilePromiseMimeData::writtenPaths() const
{
    QStringList paths;
    for (const Promise& promise : m_states) {
        if (promise.answered && !promise.error)
            paths.append(promise.localPath);
    }
    return paths;
}

QList<std::exception_ptr> FilePromiseMimeData::failures() const
{
    QList<std::exception_ptr> errors;
    for (const Promise& promise : m_states) {
        if (promise.error)
            errors.append(promise.error);
    }
    return errors;
}

QByteArray FilePromiseMimeData::uriList() const
{
    QByteArray list;
    for (const QString& path : writtenPaths())
        list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    return list;
}
