#include "StagedItem.h"

#include <utility>

StagedItem::StagedItem(QString path, std::shared_future<void> copy)
    : m_path(std::move(path))
    , m_copy(std::move(copy))
{
}

StagedItem StagedItem::failure(QString path, std::exception_ptr reason)
{
    std::promise<void> promise;
    promise.set_exception(std::move(reason));
    return StagedItem(std::move(path), promise.get_future().share());
}

StagedItem StagedItem::ready(QString path)
{
    std::promise<void> promise;
    promise.set_value();
    return StagedItem(std::move(path), promise.get_future().share());
}

StagedItem::State StagedItem::state() const
{
    if (m_copy.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return State::copying;
    try {
        m_copy.get();
    } catch (...) {
        return State::failed;
    }
    return State::ready;
}

bool StagedItem::wait(std::chrono::milliseconds limit) const
{
    return m_copy.wait_for(limit) == std::future_status::ready;
}

QString StagedItem::waitForFile() const
{
    m_copy.get();
    return m_path;
}
