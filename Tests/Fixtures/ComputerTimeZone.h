#pragma once

#include <QByteArray>

#include <cstdlib>
#include <ctime>
#include <optional>

// This computer's time zone changed for the life of the object, as when its user travels: TZ in the
// process's environment (which the child processes it starts inherit too), read again by the C library
// at once. The previous zone is restored on destruction.
class ComputerTimeZone {
public:
    explicit ComputerTimeZone(const QByteArray& zone)
    {
        if (const char* previous = std::getenv("TZ"))
            m_previous = QByteArray(previous);
        change(zone);
    }
    ~ComputerTimeZone()
    {
        if (m_previous)
            ::setenv("TZ", m_previous->constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ComputerTimeZone(const ComputerTimeZone&) = delete;
    ComputerTimeZone& operator=(const ComputerTimeZone&) = delete;

    // Moves on to another zone; the destructor still restores the first one.
    void change(const QByteArray& zone)
    {
        ::setenv("TZ", zone.constData(), 1);
        ::tzset();
    }

private:
    std::optional<QByteArray> m_previous;
};
