#include "ItemNameRule.h"

std::optional<QString> ItemNameRule::problem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A name cannot be empty");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" cannot be used as a name").arg(name);
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("A name cannot contain \"/\": %1").arg(name);
    if (name.contains(QChar(u'\0')))
        return QStringLiteral("A name cannot contain a null character");
    return std::nullopt;
}

QString ItemNameRule::takenText(const QString& name)
{
    return QStringLiteral("An item named \"%1\" already exists").arg(name);
}
