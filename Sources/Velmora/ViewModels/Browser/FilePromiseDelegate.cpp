#include "ViewModels/Browser/FilePromiseDelegate.h"

#include "Bridge/VelmoraError.h"
#include "ViewModels/Browser/FilePromisePayload.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <memory>
#include <utility>

namespace {

// Lets completion run once, however often the answer is given.
TransferViewModel::FinishedHandler answeredOnce(FilePromiseDelegate::Completion completion)
{
    auto pending = std::make_shared<FilePromiseDelegate::Completion>(std::move(completion));
    return [pending](std::exception_ptr error) {
        if (!*pending)
            return;
        const FilePromiseDelegate::Completion answer = std::exchange(*pending, {});
        answer(std::move(error));
    };
}

} // namespace

QString FilePromiseDelegate::fileName(const FilePromisePayload* payload)
{
    return payload ? payload->item().name : QString::fromLatin1(fallbackFileName);
}

std::optional<QUuid> FilePromiseDelegate::writePromise(
    const FilePromisePayload* payload, const QString& localPath, Completion completion)
{
    const TransferViewModel::FinishedHandler answer = answeredOnce(std::move(completion));
    if (!payload) {
        answer(std::make_exception_ptr(VelmoraError::fileIOError(QString::fromLatin1(missingPayloadDetail))));
        return std::nullopt;
    }
    TransferViewModel* transfers = payload->transferVM();
    if (!transfers) {
        answer(std::make_exception_ptr(VelmoraError::fileIOError(QString::fromLatin1(closedWindowDetail))));
        return std::nullopt;
    }
    // The queue answers every job it lists: when it ends, when it is cancelled while waiting, and at
    // once when it cannot start.
    return transfers->enqueueDownload(
        payload->item(), localPath, payload->afcClient(), payload->isAndroid(), payload->device(), answer);
}
