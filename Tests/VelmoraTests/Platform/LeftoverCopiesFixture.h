#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace LeftoverCopiesTesting {

inline void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("copy");
}

// A folder in which earlier runs left a dragged copy and a cached one, beside what a test adds.
class LeftoverCopiesFixture : public testing::Test {
protected:
    // The leftover copies, and the file at other.
    void writeLeftovers(const QString& other)
    {
        ASSERT_TRUE(root.isValid());
        writeFile(path("VelmoraDrags/8C1B/photo.jpg"));
        writeFile(path("VelmoraCache/device/app/notes.txt"));
        writeFile(path(other));
    }

    QString path(const QString& relative) const { return root.filePath(relative); }

    QTemporaryDir root;
};

} // namespace LeftoverCopiesTesting
