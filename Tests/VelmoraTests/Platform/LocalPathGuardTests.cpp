/*
 * Table-driven tests for LocalPathGuard. isSafeName and requireChild run over one table of names,
 * and resolveInside runs over a table of relative paths. Each row carries its own name, so a
 * failure reports which case broke. A name passes only as a single component, and a path only when
 * it resolves to something below the folder.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/QtPrinters.h"
#include "Platform/LocalPathGuard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct NameCase {
    const char* name;
    QString text;
    bool safe;

    // Lets Google Test print a case by its row name instead of dumping the struct's bytes.
    friend void PrintTo(const NameCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LocalPathGuardNameTest : public ::testing::TestWithParam<NameCase> { };

TEST_P(LocalPathGuardNameTest, AcceptsOnlyOnePlainComponent)
{
    EXPECT_EQ(LocalPathGuard::isSafeName(GetParam().text), GetParam().safe);
}

TEST_P(LocalPathGuardNameTest, RequireChildJoinsSafeNamesAndRefusesTheRest)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The expected result is the folder normalized by QDir::cleanPath, joined to the name by one
    // slash.
    const QString root = QDir::cleanPath(folder.path());
    if (GetParam().safe) {
        EXPECT_EQ(LocalPathGuard::requireChild(folder.path(), GetParam().text), root + "/" + GetParam().text);
        return;
    }
    try {
        LocalPathGuard::requireChild(folder.path(), GetParam().text);
        ADD_FAILURE() << "an unsafe name was joined";
    } catch (const VelmoraError& error) {
        EXPECT_EQ(error.kind(), VelmoraError::Kind::fileIOError);
        EXPECT_EQ(error.description(), "File I/O error: Unsafe name from the device: " + GetParam().text);
    }
    // A refused name must leave the folder empty, so requireChild creates nothing before refusing.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A backslash passes because only "/" splits components. "a..b" and "..." pass because only the
// exact names "." and ".." are refused. An embedded NUL is refused.
const NameCase nameCases[] = {
    { "PlainName", QStringLiteral("report.pdf"), true },
    { "HiddenName", QStringLiteral(".profile"), true },
    { "DotsInside", QStringLiteral("a..b"), true },
    { "ThreeDots", QStringLiteral("..."), true },
    { "Spaces", QStringLiteral("My Notes"), true },
    { "Backslash", QStringLiteral("a\\b"), true },
    { "NonAscii", QStringLiteral("Übersicht ✓"), true },
    { "Empty", QString(), false },
    { "Dot", QStringLiteral("."), false },
    { "DotDot", QStringLiteral(".."), false },
    { "Slash", QStringLiteral("a/b"), false },
    { "Absolute", QStringLiteral("/etc/passwd"), false },
    { "ClimbsUp", QStringLiteral("../secret"), false },
    { "Nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false },
};

// The fourth argument names each generated test after its row, for example
// Names/LocalPathGuardNameTest.AcceptsOnlyOnePlainComponent/DotDot.
INSTANTIATE_TEST_SUITE_P(Names, LocalPathGuardNameTest, ::testing::ValuesIn(nameCases),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

struct PathCase {
    const char* name;
    QString relativePath;
    // std::nullopt means resolveInside must refuse the path.
    std::optional<QString> expected; // relative to the folder
    friend void PrintTo(const PathCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LocalPathGuardPathTest : public ::testing::TestWithParam<PathCase> { };

TEST_P(LocalPathGuardPathTest, KeepsTheResultInsideTheFolder)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::optional<QString> resolved
        = LocalPathGuard::resolveInside(folder.path(), GetParam().relativePath);
    if (GetParam().expected)
        EXPECT_EQ(resolved, std::optional<QString>(folder.path() + QLatin1Char('/') + *GetParam().expected));
    else
        EXPECT_EQ(resolved, std::nullopt);
}

// A leading slash is read as relative to the folder, and "." and doubled slashes drop out. Every
// row containing "..", even "a/../b" which ends inside, is refused, as is a path that resolves to
// the folder itself.
const PathCase pathCases[] = {
    { "OneName", QStringLiteral("a.txt"), QStringLiteral("a.txt") },
    { "Nested", QStringLiteral("a/b/c.txt"), QStringLiteral("a/b/c.txt") },
    { "LeadingSlashStaysInside", QStringLiteral("/etc/passwd"), QStringLiteral("etc/passwd") },
    { "DotComponentsGoNowhere", QStringLiteral("./a/./b"), QStringLiteral("a/b") },
    { "DoubledSlash", QStringLiteral("a//b"), QStringLiteral("a/b") },
    { "ClimbsOut", QStringLiteral("../outside.txt"), std::nullopt },
    { "ClimbsOutFromInside", QStringLiteral("a/../../outside.txt"), std::nullopt },
    { "ClimbsAndComesBack", QStringLiteral("a/../b"), std::nullopt },
    { "OnlyDotDot", QStringLiteral(".."), std::nullopt },
    { "Nul", QStringLiteral("a") + QChar(0) + QStringLiteral("/b"), std::nullopt },
    { "Empty", QString(), std::nullopt },
    { "OnlyDot", QStringLiteral("."), std::nullopt },
    { "OnlySlash", QStringLiteral("/"), std::nullopt },
};

INSTANTIATE_TEST_SUITE_P(Paths, LocalPathGuardPathTest, ::testing::ValuesIn(pathCases),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The folder argument is normalized before the join, so a trailing slash or a "sub/.." step still
// gives folder + "/x".
TEST(LocalPathGuardTest, AFolderWithATrailingSlashOrDotsIsCleanedFirst)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(LocalPathGuard::resolveInside(folder.path() + QStringLiteral("/"), QStringLiteral("x")),
        std::optional<QString>(folder.path() + QStringLiteral("/x")));
    EXPECT_EQ(LocalPathGuard::resolveInside(folder.path() + QStringLiteral("/sub/.."), QStringLiteral("x")),
        std::optional<QString>(folder.path() + QStringLiteral("/x")));
    // An empty folder gives no result at all.
    EXPECT_EQ(LocalPathGuard::resolveInside(QString(), QStringLiteral("x")), std::nullopt);
}

} // namespace
