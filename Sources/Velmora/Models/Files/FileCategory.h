#pragma once

#include <QString>

#include <array>
#include <optional>

// The display category of a listed item, derived from its extension; the raw value is shown.
enum class FileCategory { folder, image, video, audio, document, archive, apk, code, other };

inline constexpr std::array<FileCategory, 9> allFileCategories { FileCategory::folder, FileCategory::image,
    FileCategory::video, FileCategory::audio, FileCategory::document, FileCategory::archive, FileCategory::apk,
    FileCategory::code, FileCategory::other };

QString rawValue(FileCategory category);
std::optional<FileCategory> fileCategoryFromRaw(const QString& raw);
// Symbol image drawn for items of the category.
QString sfSymbol(FileCategory category);
// The category of a file (not a folder) with the given lower-case extension.
FileCategory fileCategoryForExtension(const QString& lowerCaseExtension);
