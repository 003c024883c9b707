#pragma once

#include "OstraADB/DiscoveryBrowser.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A browser that the test drives: deliver() plays the complete result set that a real browser would
// report after a change. Its state outlives the browser object so that tests can see it was cancelled.
class FakeDiscoveryBrowser : public DiscoveryBrowser {
public:
    struct Record {
        std::string serviceType;
        ResultsHandler handler;
        bool started = false;
        bool cancelled = false;
        bool failToStart = false;

        // Reports only while running, as a real browser does.
        void deliver(const std::vector<BrowsedService>& results) const
        {
            if (started && !cancelled && handler)
                handler(results);
        }
    };

    explicit FakeDiscoveryBrowser(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }
    ~FakeDiscoveryBrowser() override { cancel(); }

    void start(ResultsHandler handler) override
    {
        if (m_record->failToStart)
            throw std::runtime_error("Cannot browse " + m_record->serviceType);
        m_record->handler = std::move(handler);
        m_record->started = true;
    }
    void cancel() noexcept override { m_record->cancelled = true; }

private:
    std::shared_ptr<Record> m_record;
};
