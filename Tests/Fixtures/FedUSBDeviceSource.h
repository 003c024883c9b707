#pragma once

#include "Services/Devices/USBDeviceSource.h"

#include <QList>
#include <mutex>
#include <utility>

// A USB device list that tests feed and change while scans read it from other threads.
class FedUSBDeviceSource : public USBDeviceSource {
public:
    explicit FedUSBDeviceSource(QList<USBDeviceRecord> records = {})
        : m_records(std::move(records))
    {
    }

    QList<USBDeviceRecord> attachedDevices() override
    {
        const std::lock_guard lock(m_mutex);
        ++m_reads;
        return m_records;
    }

    void setRecords(QList<USBDeviceRecord> records)
    {
        const std::lock_guard lock(m_mutex);
        m_records = std::move(records);
    }

    // How often the list was read.
    int reads() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    mutable std::mutex m_mutex;
    QList<USBDeviceRecord> m_records;
    int m_reads = 0;
};
