/*
 * Checks two ParentFolder path helpers against tables. One drops the last component of a path. The
 * other picks the folder that going up opens, given the current path, the pane's root and whether
 * the device is a phone; nullopt means nothing happens.
 */
#include "ViewModels/Browser/ParentFolder.h"

#include <gtest/gtest.h>

namespace {

struct ComponentCase {
    QString path;
    QString parent;
};

class RemovingLastComponentTest : public ::testing::TestWithParam<ComponentCase> { };

TEST_P(RemovingLastComponentTest, FollowsThePathRule)
{
    EXPECT_EQ(ParentFolder::removingLastComponent(GetParam().path), GetParam().parent);
}

// Trailing and doubled slashes are skipped, so "/a/b/" and "/a//b" both give "/a". A lone
// top-level component gives "/", and a relative name with no slash gives the empty string. "/" and
// "" come back unchanged.
INSTANTIATE_TEST_SUITE_P(Table, RemovingLastComponentTest,
    ::testing::Values(ComponentCase { "/a/b", "/a" }, ComponentCase { "/a/b/", "/a" },
        ComponentCase { "/a", "/" }, ComponentCase { "/", "/" }, ComponentCase { "a", "" },
        ComponentCase { "", "" }, ComponentCase { "a/b", "a" }, ComponentCase { "/a//b", "/a" }));

struct UpCase {
    QString current;
    QString root;
    bool isAndroid;
    std::optional<QString> target;
};

class UpTargetTest : public ::testing::TestWithParam<UpCase> { };

TEST_P(UpTargetTest, StaysWithinThePane)
{
    const UpCase& row = GetParam();
    EXPECT_EQ(ParentFolder::upTarget(row.current, row.root, row.isAndroid), row.target);
}

// In an app container, a path outside the root goes straight to the root: "/Other/a" under root
// "/Documents" gives "/Documents", not "/Other". On a phone, "/storage" has the parent "/", which
// becomes the root "/sdcard".
INSTANTIATE_TEST_SUITE_P(Table, UpTargetTest,
    ::testing::Values(
        // At the root, or at "/", nothing happens.
        UpCase { "/", "/", false, std::nullopt }, UpCase { "/sdcard", "/sdcard", true, std::nullopt },
        UpCase { "/", "/sdcard", true, std::nullopt },
        // An app container.
        UpCase { "/Documents", "/", false, "/" }, UpCase { "/Documents/a/", "/", false, "/Documents" },
        UpCase { "/Documents/a/b", "/", false, "/Documents/a" },
        UpCase { "/Other/a", "/Documents", false, "/Documents" },
        // A phone opens the parent wherever it lies; "/" gives the root.
        UpCase { "/sdcard/DCIM", "/sdcard", true, "/sdcard" },
        UpCase { "/sdcard/DCIM/Camera", "/sdcard", true, "/sdcard/DCIM" },
        UpCase { "/storage/sdcard", "/sdcard", true, "/storage" },
        UpCase { "/storage", "/sdcard", true, "/sdcard" }));

} // namespace
