#include "HiddenTemporaryName.h"

#include <QRandomGenerator>

QString HiddenTemporaryName::make()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QLatin1String(prefix);
    for (int index = 0; index < randomLength; ++index)
        name.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]));
    return name;
}
