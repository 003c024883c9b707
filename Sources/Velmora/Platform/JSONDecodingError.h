#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

// A JSON document that does not hold the record asked for. what() and description() are the reason;
// codingPath() names where it was met, outermost key first (array positions as numbers).
class JSONDecodingError : public std::exception {
public:
    JSONDecodingError(QString description, QStringList codingPath = {});

    // A required member is missing (or null).
    static JSONDecodingError keyNotFound(const QString& key, const QStringList& codingPath);
    // A value is present but of another JSON type, or cannot be held by the field.
    static JSONDecodingError typeMismatch(const QString& expected, const QStringList& codingPath);
    // A value of the right type whose content is not allowed, or text that is no JSON at all.
    static JSONDecodingError dataCorrupted(const QString& description, const QStringList& codingPath);

    const QString& description() const { return m_description; }
    const QStringList& codingPath() const { return m_codingPath; }
    // "<path>: <description>" for logs.
    QString logText() const;
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QStringList m_codingPath;
    QByteArray m_utf8;
};
