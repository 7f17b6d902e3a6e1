// Library results and engine error codes both ways, and the status table
// shared with the VI flex-data exchange.
#include <gtest/gtest.h>

#include "data/viflex/SharewireStatus.h"
#include "execsupp/sharewire/SharewireResults.h"

namespace ZB_FILE_LOCAL {

struct ResultRow {
    uint32_t result;
    MgErr code;
};

TEST(SharewireResultsTest, LibraryResultsBecomeErrorCodes) {
    ResultRow const rows[] = {
        {0, 0},              {1, 1},              {8383, 8383},        {0x80004005u, 42},   {0x80070057u, 1},
        {0x80070005u, 1101}, {0x8007000Eu, 2},    {0x80004001u, 53},   {0x80000002u, 1184}, {0x80000003u, 1184},
        {0x80000035u, 1184}, {0x8ABD0001u, 1139}, {0x8ABD0002u, 1140}, {0x8ABD0003u, 1141}, {0x8ABD0004u, 1142},
        {0x8ABE0001u, 1181}, {0x8ABE0002u, 1182}, {0x8ABE0003u, 1179}, {0x8ABE0004u, 1179}, {0x8ABE0005u, 1179},
        {0x8ABF0001u, 1179}, {0x8ABF0002u, 1178}, {0xC0040006u, 1179}, {0xC0040007u, 1185},
        // Engine codes sent back: facility 10, low word 18001 to 19999.
        {0x800A4651u, 1},    {0x800A4687u, 55},   {0x800A4692u, 66},   {0x800A4E1Fu, 1999},
        // Facility 10 outside that range, another facility, and 0x800401F8
        // (library missing) come back unchanged.
        {0x800A4650u, static_cast<MgErr>(0x800A4650u)}, {0x800A4E20u, static_cast<MgErr>(0x800A4E20u)},
        {0x800B4687u, static_cast<MgErr>(0x800B4687u)}, {0x800401F8u, static_cast<MgErr>(0x800401F8u)},
        {0xC00A4687u, static_cast<MgErr>(0xC00A4687u)},
    };
    for (ResultRow const& row : rows)
        EXPECT_EQ(SWResult::HResultToMgErr(static_cast<HRESULT>(row.result)), row.code) << std::hex << row.result;
}

TEST(SharewireResultsTest, ErrorCodesTravelInFacilityTen) {
    EXPECT_EQ(SWResult::MgErrToHResult(0), 0);
    EXPECT_EQ(static_cast<uint32_t>(SWResult::MgErrToHResult(55)), 0x800A4687u);
    EXPECT_EQ(static_cast<uint32_t>(SWResult::MgErrToHResult(66)), 0x800A4692u);
    for (MgErr code : {1, 42, 56, 1143, 1999})
        EXPECT_EQ(SWResult::HResultToMgErr(SWResult::MgErrToHResult(code)), code) << code;
}

// Codes from 2000 leave the range that comes back; from 47536 they carry into
// the facility bits, and negative codes wrap: such results stand for
// themselves or for another code.
TEST(SharewireResultsTest, CodesOutsideTheRangeDoNotComeBack) {
    struct Collision {
        MgErr code;
        uint32_t result;
        MgErr back;
    } const rows[] = {
        {2000, 0x800A4E20u, static_cast<MgErr>(0x800A4E20u)},
        {47535, 0x800AFFFFu, static_cast<MgErr>(0x800AFFFFu)},
        {47536, 0x800B0000u, static_cast<MgErr>(0x800B0000u)},
        {47537, 0x800B0001u, static_cast<MgErr>(0x800B0001u)},
        // The carry can fall on a bit of the facility that is set already:
        // 55 + 131072 is sent as 55 is and comes back as 55.
        {131127, 0x800A4687u, 55},
        {113073, 0x800A0001u, static_cast<MgErr>(0x800A0001u)},
        {-1, 0x800A464Fu, static_cast<MgErr>(0x800A464Fu)},
        {-17999, 0x800A0001u, static_cast<MgErr>(0x800A0001u)},
        {-18000, 0x800A0000u, static_cast<MgErr>(0x800A0000u)},
    };
    for (Collision const& row : rows) {
        HRESULT const sent = SWResult::MgErrToHResult(row.code);
        EXPECT_EQ(static_cast<uint32_t>(sent), row.result) << row.code;
        EXPECT_EQ(SWResult::HResultToMgErr(sent), row.back) << row.code;
    }
}

// The VI flex-data exchange keeps its answer for a negative status outside
// the table: 42, where the data connections keep the result.
TEST(SharewireResultsTest, EachCallerKeepsItsAnswerOutsideTheTable) {
    for (uint32_t status : {0x80000000u, 0x800A4687u, 0x800401F8u}) {
        EXPECT_EQ(SharewireStatusToMgErr(static_cast<int32_t>(status)), 42) << std::hex << status;
        EXPECT_NE(SWResult::HResultToMgErr(static_cast<int32_t>(status)), 42) << std::hex << status;
    }
    MgErr code = 7;
    EXPECT_FALSE(SharewireStatusCode(static_cast<int32_t>(0x80000000u), &code));
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(SharewireStatusCode(static_cast<int32_t>(0x8ABF0002u), &code));
    EXPECT_EQ(code, 1178);
}

}  // namespace ZB_FILE_LOCAL
