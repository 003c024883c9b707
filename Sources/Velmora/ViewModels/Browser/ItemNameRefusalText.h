#pragma once

#include "Platform/ItemNameRule.h"

#include <QString>

// Why a name cannot be used, as the name dialogs and the browser show it: in the interface language.
namespace ItemNameRefusalText {

QString shown(ItemNameRule::Refusal refusal, const QString& name);

} // namespace ItemNameRefusalText
