// The flat fast paths, flat handles sized against both handles, latched
// Booleans and the values of global VIs.
#include <gtest/gtest.h>

#include <vector>

#include "manager/report/NativeBytes.h"
#include "panel/fpdata/FlatTransfer.h"
#include "panel/fpdata/FPDataFixture.h"
#include "support/CapturedReports.h"

namespace fptest {
namespace {

// Exercises the flat routines on int32 and eight-byte objects and on the one array object, whose
// transfer slot holds a handle. Array values are built as bytes, written through the transfer
// handle and decoded again for comparison. The size argument decides how many bytes a handle write
// may take, and the parameterized cases cover its forms. The remaining tests cover the reset of
// latched Booleans and the refusal of globals that have no code.
constexpr int32_t kArray = 6;

class FlatTransferTest : public FPDataFixture {
protected:
    // A one-dimensional int32 array of the values: its count, then them.
    static std::vector<uint8_t> ArrayBytes(std::vector<int32_t> const& values) {
        // The values {7, 8, 9, 10} give 4 + 4 * 4 = 20 bytes: the count 4, then the four elements.
        std::vector<uint8_t> bytes(4 + 4 * values.size());
        zb::StoreNative<int32_t>(bytes.data(), static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            zb::StoreNative<int32_t>(bytes.data() + 4 + 4 * i, values[i]);
        return bytes;
    }
    static std::vector<int32_t> ArrayOf(UHandle h) {
        std::vector<int32_t> v;
        // A null or empty handle counts as an empty array. Otherwise the stored count is taken as
        // it is, so the handle must hold 4 + 4 * n bytes.
        if (!h || !*h)
            return v;
        int32_t const n = zb::LoadNative<int32_t>(*h);
        for (int32_t i = 0; i < n; ++i)
            v.push_back(zb::LoadNative<int32_t>(*h + 4 + 4 * i));
        return v;
    }
    void TearDown() override {
        // This handle is not in the fixture's list, so it is freed here, while the data space
        // holding the slot still exists.
        if (TransferHandle(kArray))
            DSDisposeHandle(TransferHandle(kArray));
        TransferHandle(kArray) = nullptr;
        FPDataFixture::TearDown();
    }
};

TEST_F(FlatTransferTest, AFlatWriteWithoutAPanelTakesTheFastPathAndOwesTheUpdate) {
    int32_t value = 12;
    // No panel is shown, so the value is stored and marked pending, and the missing queue record
    // is noted in updateOwed.
    ASSERT_EQ(fp::WriteFlatTransferData(H(), 0, &value, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(TransferInt(0), 12);
    EXPECT_EQ(Record(0)->newForDiagram, 1);
    EXPECT_EQ(Record(0)->pendingForPanel, 1);
    EXPECT_EQ(Record(0)->updateOwed, 1);
    EXPECT_EQ(Queue()->records->size(), 0u);
    // The next full write with a shown panel queues what is owed.
    ShowPanel();
    value = 13;
    ASSERT_EQ(fp::WriteFlatTransferData(H(), 0, &value, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(Queue()->records->size(), 1u);
    EXPECT_EQ(Record(0)->updateOwed, 0);
    int32_t read = 0;
    ASSERT_EQ(fp::ReadFlatTransferData(H(), 0, &read, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(read, 13);
}

TEST_F(FlatTransferTest, EightByteValuesMoveAsTwoWords) {
    // Both settings are needed: the size for the value and the flag that selects the two-word
    // copy.
    Entry(1)->eltOffset = 8;
    SetDCOByte(Entry(1), fp::kEntTwoWords, 1);
    double const value = 2.5;
    ASSERT_EQ(fp::WriteFlatTransferData(H(), 1, const_cast<double*>(&value), nullptr, nullptr), mgNoErr);
    double read = 0;
    ASSERT_EQ(fp::ReadFlatTransferData(H(), 1, &read, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(read, 2.5);
}

TEST_F(FlatTransferTest, AnIndexBeyondTheObjectCountIsRefused) {
    int32_t value = 1;
    void* h = nullptr;
    // Valid indices run from 0 to 7, so kObjects is the first one refused. The flat routines
    // return an error here, unlike the mode-based ones, which return success.
    EXPECT_EQ(fp::WriteFlatTransferData(H(), kObjects, &value, nullptr, nullptr), mgArgErr);
    EXPECT_EQ(fp::ReadFlatTransferData(H(), kObjects + 100, &value, nullptr, nullptr), mgArgErr);
    EXPECT_EQ(fp::WriteFlatHandleTransferData(H(), kObjects, &h, nullptr, nullptr, 0), mgArgErr);
    EXPECT_EQ(fp::ReadFlatHandleTransferData(H(), 0x7FFFFFFF, &h, nullptr, nullptr, 0), mgArgErr);
}

TEST_F(FlatTransferTest, ASizeZeroWriteFromAnEmptySourceLeavesTheHeaderWithAZeroDimension) {
    TransferHandle(kArray) = DSNewHandle(16);
    // The old count of 3 makes the reset visible: the 16-byte handle shrinks to 4 bytes holding a
    // count of 0.
    zb::StoreNative<int32_t>(*TransferHandle(kArray), 3);
    void* source = nullptr;
    ASSERT_EQ(fp::WriteFlatHandleTransferData(H(), kArray, &source, nullptr, nullptr, 0), mgNoErr);
    ASSERT_NE(TransferHandle(kArray), nullptr);
    EXPECT_EQ(DSGetHandleSize(TransferHandle(kArray)), 4);
    EXPECT_EQ(zb::LoadNative<int32_t>(*TransferHandle(kArray)), 0);
    EXPECT_EQ(Record(kArray)->updateOwed, 1);
}

TEST_F(FlatTransferTest, AWriteByDimensionsGrowsTheTransferHandleAndReadsBack) {
    UHandle source = Handle(ArrayBytes({1, 2, 3, 4, 5}));
    TransferHandle(kArray) = DSNewHandle(4);  // far too small for the value
    void* s = source;
    // Size -1 takes the length from the source's own count: 5 elements need 4 + 5 * 4 = 24 bytes,
    // so the 4-byte transfer handle has to grow.
    ASSERT_EQ(fp::WriteFlatHandleTransferData(H(), kArray, &s, nullptr, nullptr, -1), mgNoErr);
    EXPECT_GE(DSGetHandleSize(TransferHandle(kArray)), 24);
    EXPECT_EQ(ArrayOf(TransferHandle(kArray)), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    UHandle dest = DSNewHandle(4);
    Keep(dest);
    void* d = dest;
    ASSERT_EQ(fp::ReadFlatHandleTransferData(H(), kArray, &d, nullptr, nullptr, -1), mgNoErr);
    EXPECT_EQ(ArrayOf(static_cast<UHandle>(d)), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Size 0 reads the transfer handle's size into a new handle.
    void* fresh = nullptr;
    ASSERT_EQ(fp::ReadFlatHandleTransferData(H(), kArray, &fresh, nullptr, nullptr, 0), mgNoErr);
    // The routine creates this handle and the test owns it, so it can be handed to the fixture
    // only after the call.
    Keep(static_cast<UHandle>(fresh));
    EXPECT_EQ(ArrayOf(static_cast<UHandle>(fresh)), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

struct SizeCase {
    char const* name;
    // With the top bit set, the low 31 bits are an explicit byte count; a positive value is an
    // upper bound on the size worked out from the count; -1 sets no bound.
    int32_t size;
    int32_t sourceBytes;  // what the source handle really holds
    MgErr result;
};

class FlatHandleSizeTest : public FlatTransferTest, public testing::WithParamInterface<SizeCase> {};

// Counts that the source does not hold or that pass the bound are refused;
// the transfer handle is never written past its end (AddressSanitizer).
TEST_P(FlatHandleSizeTest, CountsAreCheckedAgainstBothHandles) {
    SizeCase const& c = GetParam();
    std::vector<uint8_t> bytes = ArrayBytes({7, 8, 9, 10});
    // Cuts the bytes but not the stored count: at 12 bytes the array still claims 4 elements,
    // which need 20. At 2 bytes even the count is incomplete.
    bytes.resize(static_cast<size_t>(c.sourceBytes));
    UHandle source = Handle(bytes);
    // Four bytes are too few for any accepted case, so each successful write must enlarge the
    // handle.
    TransferHandle(kArray) = DSNewHandle(4);
    void* s = source;
    CapturedReports reports;
    EXPECT_EQ(fp::WriteFlatHandleTransferData(H(), kArray, &s, nullptr, nullptr, c.size), c.result);
    if (c.result == mgNoErr) {
        // For the explicit form, 0x80000014 masks to 20; the other accepted case needs 20 bytes
        // from its count of 4.
        EXPECT_GE(DSGetHandleSize(TransferHandle(kArray)), c.size < -1 ? (c.size & 0x7FFFFFFF) : 20);
    }
}

// Against 20 source bytes, an explicit 400 asks for too much, a bound of 64 leaves room and a
// bound of 8 is too small.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FlatHandleSizeTest,
    testing::Values(SizeCase{"ExplicitCountGrowsTheTransferHandle", static_cast<int32_t>(0x80000000u | 20), 20, mgNoErr},
                    SizeCase{"ExplicitCountPastTheSourceIsRefused", static_cast<int32_t>(0x80000000u | 400), 20,
                             mgArgErr},
                    SizeCase{"DimensionsWithinTheBound", 64, 20, mgNoErr},
                    SizeCase{"DimensionsPastTheBoundAreRefused", 8, 20, mgArgErr},
                    SizeCase{"DimensionsPastTheSourceAreRefused", -1, 12, mgArgErr},
                    SizeCase{"ASourceWithoutItsDimensionIsRefused", -1, 2, mgArgErr}),
    [](testing::TestParamInfo<SizeCase> const& info) { return std::string(info.param.name); });

TEST_F(FlatTransferTest, ALatchedBooleanIsResetAfterTheDiagramReadItAndTheUpdateQueued) {
    ShowPanel();
    // The Boolean under test is data[2]. With 0x3 the two low bits agree and the byte stays 1;
    // with 0x1 they differ, so it becomes 0 and an update is queued.
    uint8_t* const data = At(PanelOffset(0));
    data[2 * 1 + 0] = 1;
    // Read and reset states equal: nothing happens.
    EXPECT_EQ(fp::LatchedBoolTxDataHasBeenRead(H(), 0, Record(0), data, 1, 0, 0, 0x3), mgNoErr);
    EXPECT_EQ(data[2], 1);
    EXPECT_EQ(Queue()->records->size(), 0u);
    // Read true, reset to false.
    EXPECT_EQ(fp::LatchedBoolTxDataHasBeenRead(H(), 0, Record(0), data, 1, 0, 0, 0x1), mgNoErr);
    EXPECT_EQ(data[2], 0);
    EXPECT_EQ(Record(0)->newForDiagram, 1);
    EXPECT_EQ(Record(0)->pendingForPanel, 1);
    EXPECT_EQ(Queue()->records->size(), 1u);
    // A record of another object is refused.
    EXPECT_EQ(fp::LatchedBoolTxDataHasBeenRead(H(), 0, Record(1), data, 1, 0, 0, 0x1), mgArgErr);
}

TEST_F(FlatTransferTest, AGlobalWithoutCodeIsRefusedThroughItsCopyProcedures) {
    int32_t value = 0;
    // The fixture's VI has no code, so both calls must fail; the test leaves the exact error open.
    // A null header is refused with mgArgErr.
    EXPECT_NE(fp::ReadZBGlobal(H(), 0, &value, nullptr, nullptr), mgNoErr);
    EXPECT_NE(fp::WriteZBGlobal(H(), 0, &value, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(fp::ReadZBGlobal(nullptr, 0, &value, nullptr, nullptr), mgArgErr);
}

}  // namespace
}  // namespace fptest
