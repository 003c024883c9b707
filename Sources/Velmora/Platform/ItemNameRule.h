#pragma once

#include <QString>

#include <optional>

// What a name for a new or renamed device item must be: one plain path component. A name that is
// empty, "." or "..", or holds "/" or NUL would make a request act on another path than the one it
// names (the folder itself, its parent, a folder below), so it is refused before anything is sent.
// The texts are the ones the user reads.
class ItemNameRule {
public:
    // Why name cannot be used; absent for a usable name. The name is taken as it is, not trimmed.
    static std::optional<QString> problem(const QString& name);
    // The refusal of a name that the folder already holds, as the device services word it.
    static QString takenText(const QString& name);
};
