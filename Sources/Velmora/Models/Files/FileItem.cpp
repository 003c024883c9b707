/*
 * Derives an item's extension, category, size text and sort date. The hash mixes in every member,
 * so it agrees with the defaulted ==.
 */
#include "FileItem.h"

#include "Platform/ByteCountFormat.h"

QString FileItem::fileExtension() const
{
    QStringView component(name);
    // Trailing slashes are dropped and only the last component is kept. For example,
    // "photos/x.JPG/" gives "x.JPG" and then "jpg", while "a.b/c" has no extension.
    while (component.endsWith(QLatin1Char('/')))
        component.chop(1);
    const qsizetype slash = component.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        component = component.mid(slash + 1);
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    // A leading dot marks a hidden file, not an extension: ".profile" has none.
    if (dot <= 0)
        return QString();
    return component.mid(dot + 1).toString().toLower();
}

FileCategory FileItem::category() const
{
    if (isDirectory)
        return FileCategory::folder;
    return fileCategoryForExtension(fileExtension());
}

QString FileItem::formattedSize() const
{
    return isDirectory ? QStringLiteral("--") : formatByteCount(size);
}

QDateTime FileItem::modifiedDateOrEpoch() const
{
    return modifiedDate ? *modifiedDate : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

size_t qHash(const FileItem& item, size_t seed)
{
    // The presence flags are mixed in separately, so an absent optional hashes differently from
    // one that holds 0 or an empty string.
    seed = qHashMulti(seed, item.name, item.path, item.isDirectory, item.size, item.modifiedDate.has_value());
    if (item.modifiedDate)
        seed = qHashMulti(seed, item.modifiedDate->toMSecsSinceEpoch());
    seed = qHashMulti(seed, item.handle.has_value(), item.handle.value_or(0));
    seed = qHashMulti(seed, item.mtpAttachment.has_value(), item.mtpAttachment.value_or(QString()));
    seed = qHashMulti(seed, item.mtpStorage.has_value(), item.mtpStorage.value_or(0));
    seed = qHashMulti(seed, item.customId.has_value(), item.customId.value_or(QString()), item.isSymbolicLink);
    return seed;
}
