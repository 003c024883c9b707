// An upload over MTP reaches the phone under a hidden temporary name and is then placed under the file's
// name. Where the run found the name free, whatever the phone's own user saves there after the run's
// last look, and before the copy is placed, stays as it is: the placing neither replaces nor removes
// it, only takes its own temporary file away, and leaves the path to the next run.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

struct PlacingCase {
    const char* name;
    QString uploaded; // new on the computer
    QString savedOnThePhone; // what the phone's user saves at its name meanwhile
    QString listedFolder; // the folder that the last look lists, below the pair's
};

void PrintTo(const PlacingCase& row, std::ostream* out)
{
    *out << row.name;
}

const PlacingCase placingCases[] = {
    { "AFileInThePairsFolder", "z.txt", "z.txt", "" },
    { "AFileInAFolderTheRunMakes", "Notes/z.txt", "Notes/z.txt", "Notes" },
    { "AFolderOfTheFilesName", "z.txt", "z.txt/inside.txt", "" },
};

class SyncRunMTPPlacingTest : public SyncRunPairFixture, public ::testing::WithParamInterface<PlacingCase> {
protected:
    void SetUp() override { m_phone = &makeSide<MTPSide>(phone, dependencies(), privateFolder()); }

    // The names of the hidden files anywhere in the pair's folder on the phone.
    QStringList hiddenFilesOnThePhone() const
    {
        const std::uint32_t storage = 0x00010001; // the phone's first storage
        QStringList names;
        std::function<void(std::uint32_t)> walk = [&](std::uint32_t folder) {
            for (const std::uint32_t child : phone.children(storage, folder)) {
                const auto object = phone.object(child);
                if (object->isFolder())
                    walk(child);
                else if (object->name.starts_with('.'))
                    names.append(QString::fromStdString(object->name));
            }
        };
        walk(*phone.find(storage, "Pair"));
        return names;
    }

    MTPSide* m_phone = nullptr;
};

TEST_P(SyncRunMTPPlacingTest, WhatThePhoneSavesAfterTheLastLookAtAFreeNameIsKept)
{
    const PlacingCase& row = GetParam();
    writeLocal(row.uploaded, "new on the computer", past());
    m_phone->holdListingAfterNextUpload(row.listedFolder);
    syncWhileHeld([&] {
        m_phone->write(row.savedOnThePhone, "saved on the phone meanwhile", QDateTime::currentDateTimeUtc());
    });

    expectCompleted();
    EXPECT_EQ(m_phone->visibleFiles(), QStringList { row.savedOnThePhone });
    EXPECT_EQ(m_phone->read(row.savedOnThePhone), "saved on the phone meanwhile");
    EXPECT_EQ(hiddenFilesOnThePhone(), QStringList { SyncManifest::fileName });
    EXPECT_EQ(localFiles(), QStringList { row.uploaded });
    EXPECT_EQ(readLocal(row.uploaded), "new on the computer");
    EXPECT_EQ(trackedOnTheDevice(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncRunMTPPlacingTest, ::testing::ValuesIn(placingCases),
    [](const ::testing::TestParamInfo<PlacingCase>& info) { return std::string(info.param.name); });

} // namespace
