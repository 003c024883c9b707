#include "PhoneFolderNames.h"

#include <algorithm>

QString PhoneFolderNames::key(const QString& name)
{
    if (std::all_of(name.cbegin(), name.cend(), [](QChar character) { return character.unicode() < 0x80; }))
        return name.toLower();
    // Full case folding, as the storage compares: upper case first maps "ß" to "SS", which lower case
    // then makes "ss", where QString::toCaseFolded() keeps "ß". The decomposed form on both ends, as the
    // mappings may compose or decompose.
    return name.normalized(QString::NormalizationForm_D)
        .toUpper()
        .toLower()
        .normalized(QString::NormalizationForm_D);
}

bool PhoneFolderNames::isSameName(const QString& first, const QString& second)
{
    return first == second || key(first) == key(second);
}

std::optional<FileItem> PhoneFolderNames::entryHolding(const QList<FileItem>& items, const QString& name)
{
    const FileItem* inOtherCase = nullptr;
    for (const FileItem& item : items) {
        if (item.name == name)
            return item;
        if (!inOtherCase && isSameName(item.name, name))
            inOtherCase = &item;
    }
    return inOtherCase ? std::optional(*inOtherCase) : std::nullopt;
}

void PhoneFolderNames::add(const QString& name, Kind kind)
{
    const QString folded = key(name);
    if (!m_entries.contains(folded))
        m_entries.insert(folded, Entry { name, kind });
}

PhoneFolderNames::Kind PhoneFolderNames::kindOf(const QString& name) const
{
    const auto found = m_entries.constFind(key(name));
    return found == m_entries.cend() ? Kind::free : found->kind;
}

std::optional<QString> PhoneFolderNames::spellingOf(const QString& name) const
{
    const auto found = m_entries.constFind(key(name));
    return found == m_entries.cend() ? std::nullopt : std::optional<QString>(found->spelling);
}
