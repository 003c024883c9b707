#include "ViewModels/Browser/FilePromiseMimeData.h"

#include "Bridge/VelmoraError.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/PrivateFolder.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Browser/FilePromiseDelegate.h"

#include <QEventLoop>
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

FilePromiseMimeData::~FilePromiseMimeData() = default;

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
    if (!self->waitForAnswers())
        return {}; // gone with its drag (its pane went) while the files arrived: nothing to hand out
    return uriList();
}

void FilePromiseMimeData::requestPromises()
{
    m_requested = true;
    m_states = QList<Promise>(m_promises.size());
    QString folder;
    std::exception_ptr noFolder;
    try {
        folder = m_makeFolder();
    } catch (...) {
        noFolder = std::current_exception();
    }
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
        m_states[index].jobId = FilePromiseDelegate::writePromise(
            &payload, m_states.at(index).localPath, [self = QPointer(this), index](std::exception_ptr error) {
                if (self)
                    self->answer(index, std::move(error));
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

bool FilePromiseMimeData::waitForAnswers()
{
    // User input stays on: the transfers panel's cancel buttons must work during the wait. The drag
    // that owns this data may go meanwhile (its pane goes with the phone): that ends the wait too.
    const QPointer<FilePromiseMimeData> self(this);
    while (!allAnswered()) {
        QEventLoop loop;
        connect(this, &FilePromiseMimeData::promisesAnswered, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        if (!self)
            return false;
    }
    return true;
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
