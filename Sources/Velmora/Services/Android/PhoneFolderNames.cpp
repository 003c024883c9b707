#include "PhoneFolderNames.h"

#include <algorithm>

namespace {

bool isAscii(const QString& name)
{
    return std::all_of(
        name.cbegin(), name.cend(), [](QChar character) { return character.unicode() < 0x80; });
}

char16_t asciiLower(char16_t u)
{
    return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
}

// Equal but for the case of ASCII letters: how every storage compares, the oldest ones included.
bool isEqualButForAsciiCase(const QString& first, const QString& second)
{
    if (first.size() != second.size())
        return false;
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (asciiLower(first[i].unicode()) != asciiLower(second[i].unicode()))
            return false;
    }
    return true;
}

// The characters whose full case folding is more than one character (ß is "ss", ﬁ is "fi", İ is "i"
// and a combining dot): QString::toCaseFolded() folds each character into one and keeps these.
bool mayFoldIntoSeveral(char16_t u)
{
    return u == 0x00DF || u == 0x0130 || u == 0x0149 || u == 0x01F0 || u == 0x0390 || u == 0x03B0
        || u == 0x0587 || (u >= 0x1E96 && u <= 0x1E9E) || (u >= 0x1F50 && u <= 0x1FFF)
        || (u >= 0xFB00 && u <= 0xFB17);
}

// Full case folding: the simple folding, then the characters that fold into several. Their upper case
// is several characters whose lower case is their folding; İ's upper case is itself, its lower case the
// folding.
QString fullCaseFolding(const QString& text)
{
    const QString simple = text.toCaseFolded();
    if (std::none_of(simple.cbegin(), simple.cend(), [](QChar c) { return mayFoldIntoSeveral(c.unicode()); }))
        return simple;
    QString folded;
    folded.reserve(simple.size() + 8);
    for (const QChar character : simple) {
        if (!mayFoldIntoSeveral(character.unicode())) {
            folded += character;
            continue;
        }
        const QString one(character);
        const QString upper = one.toUpper();
        const QString lower = one.toLower();
        folded += upper.size() > 1 ? upper.toLower().toCaseFolded() : lower.size() > 1 ? lower : one;
    }
    return folded;
}

} // namespace

QString PhoneFolderNames::key(const QString& name)
{
    if (isAscii(name))
        return name.toLower();
    return fullCaseFolding(name.normalized(QString::NormalizationForm_D))
        .normalized(QString::NormalizationForm_D);
}

PhoneFolderNames::Match PhoneFolderNames::match(const QString& first, const QString& second)
{
    if (isEqualButForAsciiCase(first, second))
        return Match::same;
    return key(first) == key(second) ? Match::maybeSame : Match::different;
}

bool PhoneFolderNames::isSameName(const QString& first, const QString& second)
{
    return isEqualButForAsciiCase(first, second);
}

std::optional<FileItem> PhoneFolderNames::entryHolding(const QList<FileItem>& items, const QString& name)
{
    const FileItem* inOtherCase = nullptr;
    for (const FileItem& item : items) {
        if (item.name == name)
            return item;
        if (!inOtherCase && isEqualButForAsciiCase(item.name, name))
            inOtherCase = &item;
    }
    return inOtherCase ? std::optional(*inOtherCase) : std::nullopt;
}

std::optional<FileItem> PhoneFolderNames::entryThatMayHold(const QList<FileItem>& items, const QString& name)
{
    if (entryHolding(items, name))
        return std::nullopt;
    const QString wanted = key(name);
    for (const FileItem& item : items) {
        if (key(item.name) == wanted)
            return item;
    }
    return std::nullopt;
}

void PhoneFolderNames::add(const QString& name, Kind kind)
{
    QList<Entry>& bucket = m_entries[key(name)];
    const bool held = std::any_of(bucket.cbegin(), bucket.cend(),
        [&](const Entry& entry) { return isEqualButForAsciiCase(entry.spelling, name); });
    if (!held)
        bucket.append(Entry { name, kind });
}

const PhoneFolderNames::Entry* PhoneFolderNames::holderOf(const QString& name, bool& certain) const
{
    const auto bucket = m_entries.constFind(key(name));
    if (bucket == m_entries.cend() || bucket->isEmpty())
        return nullptr;
    for (const Entry& entry : *bucket) {
        if (isEqualButForAsciiCase(entry.spelling, name)) {
            certain = true;
            return &entry;
        }
    }
    certain = false;
    return &bucket->front();
}

PhoneFolderNames::Kind PhoneFolderNames::kindOf(const QString& name) const
{
    bool certain = false;
    const Entry* holder = holderOf(name, certain);
    if (!holder)
        return Kind::free;
    return certain ? holder->kind : Kind::maybeTaken;
}

std::optional<QString> PhoneFolderNames::spellingOf(const QString& name) const
{
    bool certain = false;
    const Entry* holder = holderOf(name, certain);
    return holder ? std::optional<QString>(holder->spelling) : std::nullopt;
}
