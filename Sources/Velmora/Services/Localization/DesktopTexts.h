#pragma once

#include "Models/Localization/AppLanguage.h"
#include "Services/Localization/TranslationEntry.h"

#include <span>

// The texts this desktop application shows beyond the interface table's screens: the window's menu,
// the upload menu, why a name cannot be used, the rename dialog's message, the preview window's notes
// and the failure of a drop onto a favourite. They join the same translation table, in all ten
// languages; "%1" and "%2" stand where the caller puts a name, a size or a date.
namespace DesktopTexts {

// The rows of one translated language, every language with the same keys in the same order; empty for
// AppLanguage::system.
std::span<const TranslationEntry> entries(AppLanguage language);

} // namespace DesktopTexts
