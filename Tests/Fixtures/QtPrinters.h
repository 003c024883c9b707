/*
 * GoogleTest calls a PrintTo overload for a value's type when it prints a failed comparison, so
 * these overloads print Qt values as readable text.
 */
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <optional>
#include <ostream>

// Readable GoogleTest failure messages for the Qt values our tests compare.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The bytes go out raw between quotes; non-printable bytes are not escaped.
inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QUuid& uuid, std::ostream* out)
{
    *out << uuid.toString(QUuid::WithoutBraces).toStdString();
}

// A QVariant whose type has no string conversion prints as its type name with empty parentheses.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}

// A rect at 10,20 of 300 by 200 prints as "10,20 300x200".
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

// Left, top, right, bottom.
inline void PrintTo(const QMargins& margins, std::ostream* out)
{
    *out << '(' << margins.left() << ", " << margins.top() << ", " << margins.right() << ", "
         << margins.bottom() << ')';
}
