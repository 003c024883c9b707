// The folder readings kept per phone attachment: a look that is given the folder's handles anew keeps
// exactly the objects still among them, whatever the phone could or could not describe of the new ones.

#include "Services/Android/MTPFolderReadings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString phone = QStringLiteral("phone");
const QString attachment = QStringLiteral("usb:1-2");
constexpr std::uint32_t storage = 0x10001;
constexpr std::uint32_t folder = 7;

using Described = std::vector<std::pair<std::uint32_t, MTPFolderReadings::Entry>>;

MTPFolderReadings::Entry file(const char* name)
{
    return MTPFolderReadings::Entry { QString::fromUtf8(name), false, {} };
}

// One look at the folder: its handles now, and what the phone described of those the reading lacked.
std::vector<std::uint32_t> look(MTPFolderReadings& readings, const std::vector<std::uint32_t>& handles,
    Described described, const QString& name)
{
    MTPFolderReadings::Ticket ticket;
    readings.unknownAmong(phone, attachment, storage, folder, handles, ticket);
    std::vector<std::uint32_t> holders;
    EXPECT_TRUE(readings.update(phone, attachment, storage, folder, ticket, handles, std::move(described),
        false, [&](const MTPFolderReadings::Reading& reading) { holders = reading.holdersOf(name); }));
    return holders;
}

struct GoneCase {
    const char* name;
    std::vector<std::uint32_t> handlesNow;
    Described describedNow;
};

void PrintTo(const GoneCase& row, std::ostream* out)
{
    *out << row.name;
}

class MTPFolderReadingsGoneTest : public ::testing::TestWithParam<GoneCase> { };

TEST_P(MTPFolderReadingsGoneTest, AnObjectGoneFromTheFolderHoldsNoName)
{
    MTPFolderReadings readings;
    readings.sessionOpened(phone, attachment);
    ASSERT_EQ(look(readings, { 1, 2 }, { { 1, file("a.txt") }, { 2, file("b.txt") } }, "b.txt"),
        std::vector<std::uint32_t> { 2 });

    const GoneCase& row = GetParam();
    EXPECT_EQ(look(readings, row.handlesNow, row.describedNow, "b.txt"), std::vector<std::uint32_t>());
    EXPECT_EQ(look(readings, row.handlesNow, {}, "a.txt"), std::vector<std::uint32_t> { 1 });
}

INSTANTIATE_TEST_SUITE_P(Looks, MTPFolderReadingsGoneTest,
    ::testing::Values(GoneCase { "GoneAlone", { 1 }, {} },
        GoneCase { "GoneBesideANewObjectDescribed", { 1, 3 }, { { 3, file("c.txt") } } },
        // As many new objects the phone could not describe as old ones went: the counts agree.
        GoneCase { "GoneBesideANewObjectNotDescribed", { 1, 3 }, {} }),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

} // namespace
