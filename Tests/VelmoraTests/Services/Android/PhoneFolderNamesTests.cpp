// Which names an Android phone's shared storage takes for one: the case of ASCII letters never counts;
// other letters' case and the composed or decomposed form of a letter count on some storages only.

#include "Services/Android/PhoneFolderNames.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneFolderNamesTest, NamesAreOneTwoOrMaybeOne)
{
    using Match = PhoneFolderNames::Match;
    const struct {
        const char* first;
        const char* second;
        Match match;
    } cases[] = {
        { "IMG_1.JPG", "img_1.jpg", Match::same },
        { "Photo.jpg", "photo.jpg", Match::same },
        { "photo.jpg", "photo.jpg", Match::same },
        // Folded by storages that fold case as Unicode does, not by those that fold ASCII letters only.
        { "\u00C4RGER.txt", "\u00E4rger.txt", Match::maybeSame },
        { "\u00C5ngstr\u00F6m", "\u00C5ngstro\u0308m", Match::maybeSame }, // composed against decomposed
        { "\u00C5ngstr\u00F6m", "A\u030Angstro\u0308m", Match::maybeSame },
        { "Stra\u00DFe.pdf", "Strasse.pdf", Match::maybeSame },
        { "STRASSE", "stra\u00DFe", Match::maybeSame },
        { "stra\u1E9Ee", "stra\u00DFe", Match::maybeSame }, // capital and small sharp s
        { "\uFB01le.txt", "file.txt", Match::maybeSame }, // the ligature fi
        { "\u0130stanbul", "i\u0307stanbul", Match::maybeSame }, // capital I with a dot
        { "\u03A3\u039F\u03A6\u039F\u03A3", "\u03C3\u03BF\u03C6\u03BF\u03C2",
            Match::maybeSame }, // final sigma
        { "\u0424\u043E\u0442\u043E", "\u0444\u043E\u0442\u043E", Match::maybeSame }, // Cyrillic
        { "\u212Aelvin", "kelvin", Match::maybeSame }, // the Kelvin sign
        // Folded by no storage.
        { "k\u0131sa.txt", "kisa.txt", Match::different }, // dotless i
        { "K\u0131sa.txt", "KISA.txt", Match::different },
        { "\u0130stanbul", "istanbul", Match::different },
        { "photo.jpg", "photo.jpeg", Match::different },
        { "notes.txt", "notes.txt ", Match::different },
        { "a", "\u00E0", Match::different },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        const QString first = QString::fromUtf8(row.first);
        const QString second = QString::fromUtf8(row.second);
        EXPECT_EQ(PhoneFolderNames::match(first, second), row.match);
        EXPECT_EQ(PhoneFolderNames::match(second, first), row.match);
        EXPECT_EQ(PhoneFolderNames::isSameName(first, second), row.match == Match::same);
        EXPECT_EQ(
            PhoneFolderNames::key(first) == PhoneFolderNames::key(second), row.match != Match::different);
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

TEST(PhoneFolderNamesTest, ANameThatMayBeTheSameIsNeitherFreeNorTheOneAskedFor)
{
    PhoneFolderNames names;
    names.add(QString::fromUtf8("Stra\u00DFe.pdf"), PhoneFolderNames::Kind::taken);
    names.add(QString::fromUtf8("k\u0131sa.txt"), PhoneFolderNames::Kind::taken);
    EXPECT_EQ(names.kindOf("Strasse.pdf"), PhoneFolderNames::Kind::maybeTaken);
    EXPECT_EQ(names.spellingOf("STRASSE.pdf"), QString::fromUtf8("Stra\u00DFe.pdf"));
    EXPECT_EQ(names.kindOf("kisa.txt"), PhoneFolderNames::Kind::free);
    EXPECT_EQ(names.kindOf(QString::fromUtf8("K\u0131SA.TXT")), PhoneFolderNames::Kind::taken);

    // Where a storage kept the two apart, a name the folder holds for certain stands first.
    names.add("STRASSE.PDF", PhoneFolderNames::Kind::folder);
    EXPECT_EQ(names.kindOf("strasse.pdf"), PhoneFolderNames::Kind::folder);
    EXPECT_EQ(names.spellingOf("strasse.pdf"), "STRASSE.PDF");
    EXPECT_EQ(names.kindOf(QString::fromUtf8("STRA\u00DFE.pdf")), PhoneFolderNames::Kind::taken);

    QList<FileItem> listing;
    for (const char* name : { "Stra\u00DFe.pdf", "k\u0131sa.txt" }) {
        FileItem item;
        item.name = QString::fromUtf8(name);
        listing.append(item);
    }
    EXPECT_EQ(PhoneFolderNames::entryHolding(listing, "Strasse.pdf"), std::nullopt);
    EXPECT_EQ(PhoneFolderNames::entryThatMayHold(listing, "Strasse.pdf")->name,
        QString::fromUtf8("Stra\u00DFe.pdf"));
    EXPECT_EQ(PhoneFolderNames::entryThatMayHold(listing, "kisa.txt"), std::nullopt);
    EXPECT_EQ(PhoneFolderNames::entryThatMayHold(listing, QString::fromUtf8("k\u0131sa.txt")), std::nullopt)
        << "held for certain";
}

} // namespace
