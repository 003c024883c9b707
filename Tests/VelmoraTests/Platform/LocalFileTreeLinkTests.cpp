/*
 * Checks that LocalFileTree::collectWithoutLinks skips symbolic links of every kind: one to a
 * folder, one to a file and one to nothing. Ordinary files and folders are still listed by paths
 * relative to the walked folder.
 */
#include "Platform/LocalFileTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Entry = LocalFileTree::Entry;

TEST(LocalFileTreeLinkTest, CollectingWithoutLinksPassesOverLinksOfEveryKind)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const QString& relativePath) {
        const QString path = folder.filePath(relativePath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("x"), 1);
    };
    write("Trip/a.txt");
    write("Trip/sub/b.txt");
    write("Trip/z.txt");
    write("Elsewhere/far.txt");
    ASSERT_TRUE(QFile::link(folder.filePath("Elsewhere"), folder.filePath("Trip/to-folder")));
    ASSERT_TRUE(QFile::link(folder.filePath("Elsewhere/far.txt"), folder.filePath("Trip/sub/to-file")));
    ASSERT_TRUE(QFile::link(folder.filePath("nothing-here"), folder.filePath("Trip/dangling")));

    // The bool marks folders. "sub" is listed before its contents. Its link "to-file" is dropped,
    // as are "to-folder" and "dangling", so nothing from "Elsewhere" appears.
    EXPECT_EQ(LocalFileTree::collectWithoutLinks(folder.filePath("Trip")),
        QList<Entry>({ { "a.txt", false }, { "sub", true }, { "sub/b.txt", false }, { "z.txt", false } }));
}

} // namespace
