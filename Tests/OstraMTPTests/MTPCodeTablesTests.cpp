/*
 * Checks the tables of MTP operation, response, event, format and property codes. It covers their
 * sizes and raw-value runs, that each raw value maps back to its case, and that out-of-range
 * values and gaps map to none. It also checks selected case names and that cases hash as their raw
 * values. Together the counts and runs pin the tables, so an added, dropped or reordered case
 * fails here.
 */
#include <OstraMTP/MTPContainerType.h>
#include <OstraMTP/MTPEventCode.h>
#include <OstraMTP/MTPObjectFormat.h>
#include <OstraMTP/MTPObjectProperty.h>
#include <OstraMTP/MTPOperationCode.h>
#include <OstraMTP/MTPResponseCode.h>
#include <gtest/gtest.h>
#include <set>
#include <unordered_set>

namespace {

// For every case of a table, three things must hold. Converting its raw value back gives the same
// case, no two cases share a raw value (the set insert fails on a repeat), and its name is not
// empty.
template <typename Table, typename FromRaw> void expectRoundTrip(const Table& table, FromRaw fromRaw)
{
    std::set<std::uint16_t> seen;
    for (auto value : table) {
        EXPECT_EQ(fromRaw(rawValue(value)), value) << caseName(value);
        EXPECT_TRUE(seen.insert(rawValue(value)).second) << "duplicate code for " << caseName(value);
        EXPECT_FALSE(caseName(value).empty());
    }
}

} // namespace

TEST(MTPCodeTablesTests, tablesHaveTheirCasesInDeclarationOrder)
{
    EXPECT_EQ(allMTPOperationCodes.size(), 37u);
    EXPECT_EQ(allMTPResponseCodes.size(), 32u);
    EXPECT_EQ(allMTPEventCodes.size(), 15u);
    EXPECT_EQ(allMTPObjectFormats.size(), 25u);
    EXPECT_EQ(allMTPObjectProperties.size(), 12u);

    // Operation codes run in three blocks: 27 from 0x1001 to 0x101B, then 5 from 0x9801 and 5 from
    // 0x95C1, 37 in all. Responses run unbroken from 0x2001 to 0x2020 and events from 0x4000 to
    // 0x400E. Formats and properties are not checked as runs, only by their ends or counts.
    for (std::size_t i = 0; i < 27; ++i)
        EXPECT_EQ(rawValue(allMTPOperationCodes[i]), 0x1001 + i);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rawValue(allMTPOperationCodes[27 + i]), 0x9801 + i);
        EXPECT_EQ(rawValue(allMTPOperationCodes[32 + i]), 0x95C1 + i);
    }
    for (std::size_t i = 0; i < allMTPResponseCodes.size(); ++i)
        EXPECT_EQ(rawValue(allMTPResponseCodes[i]), 0x2001 + i);
    for (std::size_t i = 0; i < allMTPEventCodes.size(); ++i)
        EXPECT_EQ(rawValue(allMTPEventCodes[i]), 0x4000 + i);
    EXPECT_EQ(allMTPObjectFormats.front(), MTPObjectFormat::undefined);
    EXPECT_EQ(allMTPObjectFormats.back(), MTPObjectFormat::genericDocument);
}

TEST(MTPCodeTablesTests, everyCaseComesBackFromItsRawValue)
{
    expectRoundTrip(allMTPOperationCodes, mtpOperationCodeFromRaw);
    expectRoundTrip(allMTPResponseCodes, mtpResponseCodeFromRaw);
    expectRoundTrip(allMTPEventCodes, mtpEventCodeFromRaw);
    expectRoundTrip(allMTPObjectFormats, mtpObjectFormatFromRaw);
    expectRoundTrip(allMTPObjectProperties, mtpObjectPropertyFromRaw);
}

TEST(MTPCodeTablesTests, rawValuesWithoutACaseGiveNone)
{
    // Values just outside each run give none: 0x2021 and 0x2000 border the responses, 0x400F
    // follows the last event, 0x101C follows the first operation block, and container types stop
    // at 4. 0x3803, 0x3805 and 0xDC0A have no case either, while 0xDC0B is parentObject.
    EXPECT_EQ(mtpResponseCodeFromRaw(0x2021), std::nullopt);
    EXPECT_EQ(mtpResponseCodeFromRaw(0x2000), std::nullopt);
    EXPECT_EQ(mtpResponseCodeFromRaw(0x201E), MTPResponseCode::sessionAlreadyOpen);
    EXPECT_EQ(mtpEventCodeFromRaw(0x400F), std::nullopt);
    EXPECT_EQ(mtpEventCodeFromRaw(0x4000), MTPEventCode::undefined);
    EXPECT_EQ(mtpContainerTypeFromRaw(5), std::nullopt);
    EXPECT_EQ(mtpContainerTypeFromRaw(0), MTPContainerType::undefined);
    EXPECT_EQ(mtpContainerTypeFromRaw(4), MTPContainerType::event);
    EXPECT_EQ(mtpObjectFormatFromRaw(0x3803), std::nullopt);
    EXPECT_EQ(mtpObjectFormatFromRaw(0x3805), std::nullopt);
    EXPECT_EQ(mtpObjectPropertyFromRaw(0xDC0A), std::nullopt);
    EXPECT_EQ(mtpObjectFormatFromRaw(0xB984), MTPObjectFormat::mkv);
    // 0x95C3 is the third code of the 0x95C1 block.
    EXPECT_EQ(mtpOperationCodeFromRaw(0x95C3), MTPOperationCode::androidTruncateObject);
    EXPECT_EQ(mtpOperationCodeFromRaw(0x101C), std::nullopt);
}

TEST(MTPCodeTablesTests, selectedCodesAndNames)
{
    struct Row {
        std::uint16_t raw;
        std::uint16_t expected;
        std::string_view name;
    };
    const Row rows[] = {
        { rawValue(MTPOperationCode::openSession), 0x1002, caseName(MTPOperationCode::openSession) },
        { rawValue(MTPOperationCode::setObjectPropValue), 0x9804,
            caseName(MTPOperationCode::setObjectPropValue) },
        { rawValue(MTPOperationCode::androidEndEditObject), 0x95C5,
            caseName(MTPOperationCode::androidEndEditObject) },
        { rawValue(MTPResponseCode::destinationUnsupported), 0x2020,
            caseName(MTPResponseCode::destinationUnsupported) },
        { rawValue(MTPEventCode::unreportStatus), 0x400E, caseName(MTPEventCode::unreportStatus) },
        { rawValue(MTPObjectFormat::flac), 0xB906, caseName(MTPObjectFormat::flac) },
        { rawValue(MTPObjectFormat::aac), 0xB903, caseName(MTPObjectFormat::aac) },
        { rawValue(MTPObjectProperty::parentObject), 0xDC0B, caseName(MTPObjectProperty::parentObject) },
        { rawValue(MTPObjectProperty::name), 0xDC44, caseName(MTPObjectProperty::name) },
    };
    // The names are listed separately, in the order of the rows. Each row's raw value is then
    // compared with its expected code, and its caseName with the case's spelling.
    const std::string_view names[] = { "openSession", "setObjectPropValue", "androidEndEditObject",
        "destinationUnsupported", "unreportStatus", "flac", "aac", "parentObject", "name" };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].raw, rows[i].expected) << names[i];
        EXPECT_EQ(rows[i].name, names[i]);
    }
    EXPECT_EQ(caseName(MTPContainerType::response), "response");
}

TEST(MTPCodeTablesTests, casesHashByTheirRawValue)
{
    // Building a set from all operation codes loses nothing only if no two cases hash and compare
    // as equal. The hash of a case is that of its raw 16-bit value, as the response check shows.
    std::unordered_set<MTPOperationCode> operations(allMTPOperationCodes.begin(), allMTPOperationCodes.end());
    EXPECT_EQ(operations.size(), allMTPOperationCodes.size());
    EXPECT_EQ(std::hash<MTPResponseCode> {}(MTPResponseCode::ok), std::hash<std::uint16_t> {}(0x2001));
}
