#pragma once

#include "Models/Localization/AppLanguage.h"

#include <QHash>
#include <QString>

// The interface texts of every language under dotted keys ("sidebar.noDevices"): a static table built
// once, on first use from whatever thread comes first, and never changed afterwards, so any thread may
// read it.
class Translations {
public:
    using Table = QHash<QString, QString>;
    using Dictionary = QHash<AppLanguage, Table>;

    Translations() = delete;

    // One table per translated language (none for AppLanguage::system), each with the same keys.
    static const Dictionary& dictionary();

    // The text of key in language, else the English text, else the key itself.
    static QString lookup(AppLanguage language, const QString& key);
    static QString lookup(const Dictionary& dictionary, AppLanguage language, const QString& key);
};
