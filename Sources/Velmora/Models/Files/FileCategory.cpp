/*
 * Gives each file category its shown name and symbol, parses a name back, and classifies a
 * lower-case extension through a lookup table built on first use. Parsing walks allFileCategories,
 * so a name matches only if rawValue gives exactly that text.
 */
#include "FileCategory.h"

#include <QHash>

QString rawValue(FileCategory category)
{
    switch (category) {
    case FileCategory::folder:
        return QStringLiteral("Folder");
    case FileCategory::image:
        return QStringLiteral("Image");
    case FileCategory::video:
        return QStringLiteral("Video");
    case FileCategory::audio:
        return QStringLiteral("Audio");
    case FileCategory::document:
        return QStringLiteral("Document");
    case FileCategory::archive:
        return QStringLiteral("Archive");
    case FileCategory::apk:
        return QStringLiteral("APK Package");
    case FileCategory::code:
        return QStringLiteral("Source Code");
    case FileCategory::other:
        return QStringLiteral("File");
    }
    Q_UNREACHABLE();
}

// Case-sensitive: "image" gives nothing and only "Image" matches; "File" gives other, not a
// missing value.
std::optional<FileCategory> fileCategoryFromRaw(const QString& raw)
{
    for (FileCategory category : allFileCategories) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

QString sfSymbol(FileCategory category)
{
    switch (category) {
    case FileCategory::folder:
        return QStringLiteral("folder.fill");
    case FileCategory::image:
        return QStringLiteral("photo");
    case FileCategory::video:
        return QStringLiteral("film");
    case FileCategory::audio:
        return QStringLiteral("music.note");
    case FileCategory::document:
        return QStringLiteral("doc.richtext");
    case FileCategory::archive:
        return QStringLiteral("doc.zipper");
    case FileCategory::apk:
        return QStringLiteral("shippingbox.fill");
    case FileCategory::code:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case FileCategory::other:
        return QStringLiteral("doc");
    }
    Q_UNREACHABLE();
}

// The extension must already be in lower case, because the table holds only lower-case keys and
// "JPG" would fall to other. Anything not listed, the empty extension included, is other.
FileCategory fileCategoryForExtension(const QString& lowerCaseExtension)
{
    // Built once; a listing of ten thousand files asks for every one of them.
    static const QHash<QString, FileCategory> categories = [] {
        QHash<QString, FileCategory> table;
        // Each insert overwrites an existing key, so an extension listed under two categories
        // would keep the category of the later add.
        const auto add = [&table](FileCategory category, std::initializer_list<const char*> extensions) {
            for (const char* extension : extensions)
                table.insert(QString::fromLatin1(extension), category);
        };
        add(FileCategory::image, { "jpg", "jpeg", "png", "gif", "heic", "webp", "bmp", "raw", "dng" });
        add(FileCategory::video, { "mp4", "mov", "avi", "mkv", "webm", "3gp", "flv" });
        add(FileCategory::audio, { "mp3", "aac", "wav", "m4a", "flac", "ogg", "opus" });
        add(FileCategory::document,
            { "pdf", "doc", "docx", "txt", "rtf", "md", "xls", "xlsx", "ppt", "pptx", "log" });
        // A name such as "backup.tar.gz" arrives here as "gz", because FileItem passes only the
        // text after the last dot, so compound suffixes need no entries of their own.
        add(FileCategory::archive, { "zip", "tar", "gz", "7z", "rar", "bz2", "xz" });
        add(FileCategory::apk, { "apk", "xapk", "apks" });
        add(FileCategory::code,
            { "swift", "kt", "java", "py", "c", "cpp", "h", "js", "ts", "json", "xml", "html", "css" });
        return table;
    }();
    return categories.value(lowerCaseExtension, FileCategory::other);
}
