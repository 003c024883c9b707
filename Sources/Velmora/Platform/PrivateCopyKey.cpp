#include "PrivateCopyKey.h"

#include <QCryptographicHash>

QString privateCopyKey(std::initializer_list<QString> identity)
{
    QByteArray joined;
    bool first = true;
    for (const QString& part : identity) {
        // NUL cannot occur in a device identifier or a path, so the parts cannot run into each other.
        if (!first)
            joined.append('\0');
        joined.append(part.toUtf8());
        first = false;
    }
    return QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Sha256).toHex().left(32));
}
