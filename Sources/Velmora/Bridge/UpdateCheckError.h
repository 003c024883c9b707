#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed update check that is the endpoint's fault rather than the network's: an answer other than
// HTTP 200, or a body from which no version can be read. description() is the text the user sees.
class UpdateCheckError : public std::exception {
public:
    static inline const QString domain = QStringLiteral("VelmoraUpdate");

    static UpdateCheckError nonOKStatus() { return { -1, QStringLiteral("Server returned non-200 status") }; }
    static UpdateCheckError invalidVersionData()
    {
        return { -2, QStringLiteral("Invalid version data format") };
    }

    int code() const { return m_code; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    UpdateCheckError(int code, const QString& description)
        : m_code(code)
        , m_description(description)
        , m_utf8(description.toUtf8())
    {
    }

    int m_code;
    QString m_description;
    QByteArray m_utf8;
};
