/*
 * Makes and recognises temporary names: the fixed prefix followed by a fixed number of random
 * ASCII letters and digits.
 */
#include "HiddenTemporaryName.h"

#include <QRandomGenerator>

bool HiddenTemporaryName::isOne(const QString& name)
{
    const QLatin1String start(prefix);
    // The length is checked first: the 9-character prefix plus 8 random characters gives 17, so
    // any other length fails.
    if (name.size() != start.size() + randomLength || !name.startsWith(start))
        return false;
    for (qsizetype index = start.size(); index < name.size(); ++index) {
        const QChar character = name[index];
        // isLetterOrNumber alone would also accept non-ASCII letters and digits, which make()
        // never produces.
        if (character.unicode() > 0x7F || !character.isLetterOrNumber())
            return false;
    }
    return true;
}

QString HiddenTemporaryName::make()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QLatin1String(prefix);
    for (int index = 0; index < randomLength; ++index)
        name.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]));
    return name;
}
