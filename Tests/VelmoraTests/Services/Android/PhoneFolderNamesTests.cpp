// Which names an Android phone's shared storage takes for one: letter case and the composed or
// decomposed form of a letter do not count.

#include "Services/Android/PhoneFolderNames.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneFolderNamesTest, NamesThatDifferInCaseOrFormOnlyAreOneName)
{
    const struct {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        { "IMG_1.JPG", "img_1.jpg", true },
        { "Photo.jpg", "photo.jpg", true },
        { "ÄRGER.txt", "ärger.txt", true },
        { "\u00C5ngstr\u00F6m", "A\u030Angstro\u0308m", true }, // composed against decomposed
        { "STRASSE", "stra\u00DFe", true },
        { "\u03A3\u039F\u03A6\u039F\u03A3", "\u03C3\u03BF\u03C6\u03BF\u03C2", true }, // final sigma
        { "photo.jpg", "photo.jpeg", false },
        { "notes.txt", "notes.txt ", false },
        { "a", "\u00E0", false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        EXPECT_EQ(PhoneFolderNames::isSameName(QString::fromUtf8(row.first), QString::fromUtf8(row.second)),
            row.same);
    }
}

TEST(PhoneFolderNamesTest, AFolderTellsWhatHoldsANameInAnyCase)
{
    PhoneFolderNames names;
    names.add("img_1.jpg", PhoneFolderNames::Kind::taken);
    names.add("Trip", PhoneFolderNames::Kind::folder);
    EXPECT_EQ(names.kindOf("IMG_1.JPG"), PhoneFolderNames::Kind::taken);
    EXPECT_EQ(names.kindOf("img_1.jpg"), PhoneFolderNames::Kind::taken);
    EXPECT_EQ(names.kindOf("TRIP"), PhoneFolderNames::Kind::folder);
    EXPECT_EQ(names.kindOf("img_2.jpg"), PhoneFolderNames::Kind::free);
    EXPECT_EQ(names.spellingOf("Img_1.Jpg"), "img_1.jpg");
    EXPECT_EQ(names.spellingOf("img_2.jpg"), std::nullopt);

    QList<FileItem> listing;
    for (const char* name : { "photo.jpg", "Photo.jpg", "PHOTO.JPG" }) {
        FileItem item;
        item.name = name;
        listing.append(item);
    }
    EXPECT_EQ(PhoneFolderNames::entryHolding(listing, "Photo.jpg")->name, "Photo.jpg")
        << "the very spelling first";
    EXPECT_EQ(PhoneFolderNames::entryHolding(listing, "photo.JPG")->name, "photo.jpg");
    EXPECT_EQ(PhoneFolderNames::entryHolding(listing, "video.mp4"), std::nullopt);
}

} // namespace
