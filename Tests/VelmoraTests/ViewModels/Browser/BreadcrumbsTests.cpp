/*
 * Checks the breadcrumb trails built for an app container and for an Android device. Each trail is
 * flattened to "name -> path" strings so that a whole trail compares as one list. Two table-driven
 * suites feed paths through Breadcrumbs::forContainer and Breadcrumbs::forAndroid. A last test
 * checks that crumbs built from the same path still differ by id.
 */
#include "ViewModels/Browser/Breadcrumbs.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// "name -> path" per crumb.
QStringList describe(const QList<PathComponent>& trail)
{
    // Ids are left out on purpose, so that two trails built separately compare equal whenever
    // their names and paths match, and gtest prints a readable diff when they don't.
    QStringList crumbs;
    for (const PathComponent& crumb : trail)
        crumbs.append(crumb.name + QStringLiteral(" -> ") + crumb.path);
    return crumbs;
}

// One table row: the folder shown, the container's root, the name given to the root crumb, and the
// crumbs expected in order.
struct ContainerCase {
    QString path;
    QString rootPath;
    QString appName;
    QStringList crumbs;
};

class ContainerCrumbsTest : public ::testing::TestWithParam<ContainerCase> { };

TEST_P(ContainerCrumbsTest, LeadFromTheAppDownToTheFolder)
{
    const ContainerCase& row = GetParam();
    EXPECT_EQ(describe(Breadcrumbs::forContainer(row.path, row.rootPath, row.appName)), row.crumbs);
}

// The path is accumulated one component at a time, e.g. "/Documents/Trips" under root "/" gives
// the app crumb at "/", then "/Documents", then "/Documents/Trips".
INSTANTIATE_TEST_SUITE_P(Table, ContainerCrumbsTest,
    ::testing::Values(ContainerCase { "/", "/", "Journal", { "Journal -> /" } },
        ContainerCase { "", "/", "Journal", { "Journal -> /" } },
        ContainerCase { "/Documents/Trips", "/", "Journal",
            { "Journal -> /", "Documents -> /Documents", "Trips -> /Documents/Trips" } },
        // Empty components are skipped.
        ContainerCase { "/a//b", "/", "Journal", { "Journal -> /", "a -> /a", "b -> /a/b" } },
        ContainerCase { "/a/b/", "/", "Journal", { "Journal -> /", "a -> /a", "b -> /a/b" } },
        // Without an app name the first crumb is "Documents".
        ContainerCase { "/a", "/", "", { "Documents -> /", "a -> /a" } },
        // Below a root other than "/", the root's own components are not repeated.
        ContainerCase { "/Documents", "/Documents", "Notes", { "Notes -> /Documents" } },
        ContainerCase { "/Documents/a/b", "/Documents", "Notes",
            { "Notes -> /Documents", "a -> /Documents/a", "b -> /Documents/a/b" } }));

struct AndroidCase {
    QString path;
    QStringList crumbs;
};

class AndroidCrumbsTest : public ::testing::TestWithParam<AndroidCase> { };

TEST_P(AndroidCrumbsTest, BeginWithTheInternalStorage)
{
    EXPECT_EQ(describe(Breadcrumbs::forAndroid(GetParam().path)), GetParam().crumbs);
}

// Every trail opens with the internal-storage crumb at /sdcard, even for paths outside it, so "/"
// yields that crumb alone.
INSTANTIATE_TEST_SUITE_P(Table, AndroidCrumbsTest,
    ::testing::Values(AndroidCase { "/sdcard", { "Internal Storage -> /sdcard" } },
        AndroidCase { "/sdcard/", { "Internal Storage -> /sdcard" } },
        AndroidCase { "/sdcard/DCIM/Camera",
            { "Internal Storage -> /sdcard", "DCIM -> /sdcard/DCIM", "Camera -> /sdcard/DCIM/Camera" } },
        AndroidCase { "/sdcard//DCIM", { "Internal Storage -> /sdcard", "DCIM -> /sdcard/DCIM" } },
        // Outside /sdcard each crumb opens the folder it names.
        AndroidCase { "/storage/sdcard",
            { "Internal Storage -> /sdcard", "storage -> /storage", "sdcard -> /storage/sdcard" } },
        AndroidCase {
            "/sdcardX/a", { "Internal Storage -> /sdcard", "sdcardX -> /sdcardX", "a -> /sdcardX/a" } },
        AndroidCase { "/", { "Internal Storage -> /sdcard" } }));

// The same path is built twice: the text matches, yet the lists differ and all four ids are
// distinct, so crumb equality takes in more than name and path.
TEST(BreadcrumbsTest, EveryCrumbBuiltIsNew)
{
    const QList<PathComponent> first = Breadcrumbs::forAndroid("/sdcard/DCIM");
    const QList<PathComponent> second = Breadcrumbs::forAndroid("/sdcard/DCIM");
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(describe(first), describe(second));
    EXPECT_NE(first, second);
    QSet<QUuid> ids;
    for (const PathComponent& crumb : first + second)
        ids.insert(crumb.id);
    EXPECT_EQ(ids.size(), 4);
}

} // namespace
