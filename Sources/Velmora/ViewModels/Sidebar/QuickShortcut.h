#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QList>
#include <QString>

// One of the fixed shortcuts to common folders of a selected Android phone.
struct QuickShortcut {
    QString titleKey; // translated through L10n::text
    QString symbol;
    SemanticColor color = SemanticColor::accent;
    QString path;

    // In the order the sidebar lists them.
    static const QList<QuickShortcut>& all();

    bool operator==(const QuickShortcut&) const = default;
};
