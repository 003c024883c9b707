/*
 * Turns each name-refusal reason into interface-language text through L10n::text keys, filling in
 * the refused name for the reserved, slash and taken cases.
 */
#include "ItemNameRefusalText.h"

#include "Services/Localization/LanguageManager.h"

QString ItemNameRefusalText::shown(ItemNameRule::Refusal refusal, const QString& name)
{
    switch (refusal) {
    case ItemNameRule::Refusal::empty:
        return L10n::text(QStringLiteral("browser.nameEmpty"));
    case ItemNameRule::Refusal::reservedName:
        return L10n::text(QStringLiteral("browser.nameReserved")).arg(name);
    case ItemNameRule::Refusal::containsSlash:
        return L10n::text(QStringLiteral("browser.nameHasSlash")).arg(name);
    case ItemNameRule::Refusal::containsNull:
        return L10n::text(QStringLiteral("browser.nameHasNull"));
    case ItemNameRule::Refusal::taken:
        // Taken falls through to the return below, which also covers any value outside the listed
        // cases.
        break;
    }
    return L10n::text(QStringLiteral("browser.nameTaken")).arg(name);
}
