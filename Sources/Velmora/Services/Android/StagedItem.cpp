/*
 * Pairs the path where the finished item lands with a shared copy outcome. The two factories build
 * outcomes that have already ended, and every query defers to that outcome.
 */
#include "StagedItem.h"

#include <utility>

StagedItem::StagedItem(QString path, std::shared_ptr<const StagingCopyOutcome> copy)
    : m_path(std::move(path))
    , m_copy(std::move(copy))
{
}

StagedItem StagedItem::failure(QString path, std::exception_ptr reason)
{
    auto outcome = std::make_shared<StagingCopyOutcome>();
    outcome->finish(std::move(reason));
    return StagedItem(std::move(path), std::move(outcome));
}

StagedItem StagedItem::ready(QString path)
{
    auto outcome = std::make_shared<StagingCopyOutcome>();
    outcome->finish();
    return StagedItem(std::move(path), std::move(outcome));
}

StagedItem::State StagedItem::state() const
{
    // Checked first so that get() below cannot block: with the copy ended, it only rethrows a
    // failure.
    if (!m_copy->hasEnded())
        return State::copying;
    try {
        m_copy->get();
    } catch (...) {
        return State::failed;
    }
    return State::ready;
}

bool StagedItem::wait(std::chrono::milliseconds limit, const std::stop_token& stop) const
{
    return m_copy->wait(limit, stop);
}

QString StagedItem::waitForFile() const
{
    // Blocks until the copy ends; a failure is rethrown here, so the path is returned only on
    // success.
    m_copy->get();
    return m_path;
}

QFuture<QString> StagedItem::file() const
{
    // A failed copy passes its error on without calling the continuation.
    return m_copy->ended().then(QtFuture::Launch::Sync, [path = m_path] { return path; });
}
