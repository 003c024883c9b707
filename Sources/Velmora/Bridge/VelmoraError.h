#pragma once

#include "Bridge/AFCError.h"

#include <QByteArray>
#include <QString>

#include <exception>

// The application's error for device access and file input and output; what() and description() are
// the text the user sees.
class VelmoraError : public std::exception {
public:
    enum class Kind {
        deviceNotFound,
        lockdownFailed,
        serviceStartFailed,
        houseArrestFailed,
        afcError,
        instProxyFailed,
        fileIOError,
        transferCancelled,
    };

    static VelmoraError deviceNotFound(const QString& detail) { return { Kind::deviceNotFound, detail }; }
    static VelmoraError lockdownFailed(const QString& detail) { return { Kind::lockdownFailed, detail }; }
    static VelmoraError serviceStartFailed(const QString& detail) { return { Kind::serviceStartFailed, detail }; }
    static VelmoraError houseArrestFailed(const QString& detail) { return { Kind::houseArrestFailed, detail }; }
    static VelmoraError afcError(AFCError error);
    static VelmoraError instProxyFailed(const QString& detail) { return { Kind::instProxyFailed, detail }; }
    static VelmoraError fileIOError(const QString& detail) { return { Kind::fileIOError, detail }; }
    static VelmoraError transferCancelled() { return { Kind::transferCancelled, QString() }; }

    Kind kind() const { return m_kind; }
    // The payload chosen where the error was raised (empty for the AFC and cancelled cases).
    const QString& detail() const { return m_detail; }
    // The carried status of the AFC case; success for every other case.
    AFCError afcStatus() const { return m_afcStatus; }

    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    bool operator==(const VelmoraError& other) const
    {
        return m_kind == other.m_kind && m_detail == other.m_detail && m_afcStatus == other.m_afcStatus;
    }

private:
    VelmoraError(Kind kind, const QString& detail, AFCError afcStatus = AFCError::success);

    Kind m_kind;
    QString m_detail;
    AFCError m_afcStatus;
    QString m_description;
    QByteArray m_utf8;
};
