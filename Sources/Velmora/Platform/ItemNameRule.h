#pragma once

#include <QString>

#include <optional>

// What a name for a new or renamed device item must be: one plain path component. A name that is
// empty, "." or "..", or holds "/" or NUL would make a request act on another path than the one it
// names (the folder itself, its parent, a folder below), so it is refused before anything is sent.
class ItemNameRule {
public:
    // Why a name is refused; `taken` is the folder's answer, not the rule's.
    enum class Refusal { empty, reservedName, containsSlash, containsNull, taken };

    // Why name cannot be used; absent for a usable name. The name is taken as it is, not trimmed.
    static std::optional<Refusal> refusal(const QString& name);
    // The refusal in the device services' words (error descriptions stay English).
    static std::optional<QString> problem(const QString& name);
    static QString takenText(const QString& name);
    static QString englishText(Refusal refusal, const QString& name);
};
