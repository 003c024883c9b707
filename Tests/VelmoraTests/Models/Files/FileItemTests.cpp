/*
 * Checks how a file entry derives its extension, category and icon from its name, how its size and
 * date texts are formed, and which fields take part in identity, equality and hashing. A
 * parameterized table feeds names through one builder that places every item under the same
 * folder, so only the name and folder flag vary between rows. The raw-value test walks every
 * category to prove the string mapping round-trips.
 */
#include "Models/Files/FileItem.h"

#include <gtest/gtest.h>

namespace {

// Every item's path is its name under one fixed folder, so the derived identity changes only with
// the name.
FileItem file(const QString& name, bool isDirectory = false, qint64 size = 0)
{
    return FileItem { .name = name, .path = QStringLiteral("/Documents/") + name, .isDirectory = isDirectory,
        .size = size };
}

struct CategoryCase {
    const char* name;
    bool isDirectory;
    FileCategory category;
    const char* extension;
};

// Gives each parameterized case readable output in test logs, naming it and marking folders.
void PrintTo(const CategoryCase& testCase, std::ostream* out)
{
    *out << testCase.name << (testCase.isDirectory ? " (folder)" : "");
}

class FileCategoryTest : public ::testing::TestWithParam<CategoryCase> { };

// The extension is the text after the last dot, lower-cased; a folder is categorized as a folder
// whatever its extension, and the icon follows the category alone.
TEST_P(FileCategoryTest, DerivesCategoryFromLowerCaseExtension)
{
    const CategoryCase& testCase = GetParam();
    const FileItem item = file(QString::fromUtf8(testCase.name), testCase.isDirectory);
    EXPECT_EQ(item.fileExtension(), QString::fromUtf8(testCase.extension));
    EXPECT_EQ(item.category(), testCase.category);
    EXPECT_EQ(item.iconName(), sfSymbol(testCase.category));
}

// Only the last dot counts (tar.gz gives gz), a leading or trailing dot gives no extension, and
// the extension list is exact, so markdown falls to other while md is a document; a non-Latin name
// still yields its extension.
INSTANTIATE_TEST_SUITE_P(Table, FileCategoryTest,
    ::testing::Values(CategoryCase { "Photo.JPG", false, FileCategory::image, "jpg" },
        CategoryCase { "archive.tar.gz", false, FileCategory::archive, "gz" },
        CategoryCase { "backup.zip", true, FileCategory::folder, "zip" },
        CategoryCase { "README", false, FileCategory::other, "" },
        CategoryCase { "notes.markdown", false, FileCategory::other, "markdown" },
        CategoryCase { "notes.md", false, FileCategory::document, "md" },
        CategoryCase { "main.C", false, FileCategory::code, "c" },
        CategoryCase { "clip.MOV", false, FileCategory::video, "mov" },
        CategoryCase { "song.opus", false, FileCategory::audio, "opus" },
        CategoryCase { "app.xapk", false, FileCategory::apk, "xapk" },
        CategoryCase { "trailing.", false, FileCategory::other, "" },
        CategoryCase { ".profile", false, FileCategory::other, "" },
        CategoryCase { "Фото.heic", false, FileCategory::image, "heic" }));

TEST(FileItemTest, SizeTextAndDates)
{
    // A folder shows -- instead of a size; a file of 1,200,000 bytes shows 1.2 MB in decimal
    // units.
    EXPECT_EQ(file(QStringLiteral("backup.zip"), true, 4096).formattedSize(), QStringLiteral("--"));
    EXPECT_EQ(file(QStringLiteral("a.txt"), false, 1'200'000).formattedSize(), QStringLiteral("1.2 MB"));
    // With no modification date the fallback is the Unix epoch in UTC.
    EXPECT_EQ(file(QStringLiteral("a.txt")).modifiedDateOrEpoch(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    FileItem dated = file(QStringLiteral("a.txt"));
    dated.modifiedDate = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    EXPECT_EQ(dated.modifiedDateOrEpoch(), *dated.modifiedDate);
}

TEST(FileItemTest, IdentityAndEquality)
{
    const FileItem small = file(QStringLiteral("a.txt"), false, 1);
    const FileItem large = file(QStringLiteral("a.txt"), false, 2);
    // Identity ignores size, but equality compares it.
    EXPECT_EQ(small.id(), large.id());
    EXPECT_NE(small, large);

    FileItem custom = small;
    // A custom id, once set, replaces the derived identity entirely and also breaks equality.
    custom.customId = QStringLiteral("storage-65537");
    EXPECT_EQ(custom.id(), QStringLiteral("storage-65537"));
    EXPECT_NE(custom, small);

    FileItem withHandle = small;
    // The handle takes part in equality too.
    withHandle.handle = 12;
    EXPECT_NE(withHandle, small);
    EXPECT_EQ(qHash(small), qHash(file(QStringLiteral("a.txt"), false, 1)));
}

TEST(FileCategoryRawValueTest, RoundTripsExactly)
{
    EXPECT_EQ(rawValue(FileCategory::apk), QStringLiteral("APK Package"));
    EXPECT_EQ(rawValue(FileCategory::other), QStringLiteral("File"));
    EXPECT_EQ(fileCategoryFromRaw(QStringLiteral("Source Code")), FileCategory::code);
    EXPECT_EQ(fileCategoryFromRaw(QStringLiteral("source code")), std::nullopt);
    // Every category maps to a raw string that parses back to itself; parsing is case-sensitive.
    for (FileCategory category : allFileCategories)
        EXPECT_EQ(fileCategoryFromRaw(rawValue(category)), category);
}

} // namespace
