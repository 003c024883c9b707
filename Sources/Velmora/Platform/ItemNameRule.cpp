/*
 * Checks a proposed item name in a fixed order and turns each refusal into its English message;
 * problem() pairs the two, and takenText() gives the same wording for a clash that the folder
 * reports.
 */
#include "ItemNameRule.h"

std::optional<ItemNameRule::Refusal> ItemNameRule::refusal(const QString& name)
{
    if (name.isEmpty())
        return Refusal::empty;
    // Only the whole name is compared, so "..." or ".hidden" pass.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return Refusal::reservedName;
    if (name.contains(QLatin1Char('/')))
        return Refusal::containsSlash;
    if (name.contains(QChar(u'\0')))
        return Refusal::containsNull;
    return std::nullopt;
}

std::optional<QString> ItemNameRule::problem(const QString& name)
{
    if (const std::optional<Refusal> refused = refusal(name))
        return englishText(*refused, name);
    return std::nullopt;
}

QString ItemNameRule::takenText(const QString& name)
{
    return englishText(Refusal::taken, name);
}

QString ItemNameRule::englishText(Refusal refusal, const QString& name)
{
    switch (refusal) {
    case Refusal::empty:
        return QStringLiteral("A name cannot be empty");
    case Refusal::reservedName:
        return QStringLiteral("\"%1\" cannot be used as a name").arg(name);
    case Refusal::containsSlash:
        return QStringLiteral("A name cannot contain \"/\": %1").arg(name);
    case Refusal::containsNull:
        return QStringLiteral("A name cannot contain a null character");
    // taken leaves the switch to share the closing return, which also answers any value outside
    // the enumeration.
    case Refusal::taken:
        break;
    }
    return QStringLiteral("An item named \"%1\" already exists").arg(name);
}
