// Locking a datum flat and back: handles recorded in order and replaced by
// pointers to their bytes, restored in place; a list too short stops the
// pass without writing past it.
#include "data/mutation/LockFlat.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/DataTDServices.h"
#include "data/core/ArraySizing.h"
#include "data/core/TDParts.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/report/NativeBytes.h"
#include "support/CapturedReports.h"
#include "typedesc/core/dstm/DSTM.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class LockFlatTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

// A list of that many slots with its cursor at 0.
DSHandle NewList(int32_t slots) {
    return DSNewHClr(HandleListSize(slots));
}

void ResetCursor(DSHandle list) {
    zb::StoreNative<int32_t>(*list, 0);
}

DSHandle SlotOf(DSHandle list, int32_t i) {
    return zb::LoadNative<DSHandle>(*list + HandleListSlotOffset(i));
}

template <class T>
T At(std::vector<uint8_t> const& datum, int32_t off) {
    return zb::LoadNative<T>(datum.data() + off);
}

// Offsets of a cluster's elements in its datum.
std::vector<int32_t> Offsets(TDR const& cluster) {
    std::vector<int32_t> offs;
    int32_t off = 0;
    for (int32_t i = 0; i < NumElts(cluster); ++i) {
        off = EltAt(cluster, i).AlignDatumCore(off, 0);
        offs.push_back(off);
        off += EltAt(cluster, i).DataSizeCore(0);
    }
    return offs;
}

TEST_F(LockFlatTest, AClusterLocksToPointersAndUnlocksToItsHandles) {
    TDR const td = TD(Cluster({I32(), String(), Array({-1}, Num(0x0A))}));
    std::vector<int32_t> const off = Offsets(td);
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)));
    DSHandle const text = NewText("abc");
    TDR const elt = EltOf(EltAt(td, 2));
    int32_t const header = ArrayHeaderSize(elt, 1);
    DSHandle const array = NewArray<double>({3}, {1.5, 2.5, 3.5}, header);
    zb::StoreNative<int32_t>(datum.data() + off[0], 77);
    zb::StoreNative<DSHandle>(datum.data() + off[1], text);
    zb::StoreNative<DSHandle>(datum.data() + off[2], array);
    std::vector<uint8_t> const before = datum;

    int32_t count = 0;
    EXPECT_EQ(CountHandlesTDR(td, datum.data(), &count), 0);
    EXPECT_EQ(count, 2);
    DSHandle const list = NewList(count);
    std::vector<uint8_t> out(datum.size());
    LockFlatTDR(datum.data(), out.data(), td, list);
    EXPECT_EQ(At<int32_t>(datum, off[0]), 77);
    EXPECT_EQ(At<uint8_t*>(datum, off[1]), *text + 4);
    EXPECT_EQ(*At<uint8_t*>(datum, off[1]), 'a');
    EXPECT_EQ(At<uint8_t*>(datum, off[2]), *array + header);
    EXPECT_EQ(*At<double*>(datum, off[2]), 1.5);
    EXPECT_EQ(At<uint8_t*>(out, off[1]), *text + 4);
    EXPECT_EQ(At<int32_t>(out, off[0]), 77);
    EXPECT_EQ(SlotOf(list, 0), text);
    EXPECT_EQ(SlotOf(list, 1), array);

    ResetCursor(list);
    UnlockUnflatTDR(datum.data(), out.data(), td, list);
    EXPECT_EQ(datum, before);
    EXPECT_EQ(At<DSHandle>(out, off[1]), text) << "the locked copy gets its handles back too";
    td.DeflateData(datum.data(), 1);
    DSDisposeHandle(list);
}

TEST_F(LockFlatTest, EmptyAndNullStringsLockToNullAndComeBack) {
    TDR const td = TD(Cluster({String(), String()}));
    std::vector<int32_t> const off = Offsets(td);
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)));
    DSHandle const empty = NewText("");
    zb::StoreNative<DSHandle>(datum.data() + off[0], empty);
    std::vector<uint8_t> const before = datum;
    DSHandle const list = NewList(2);
    LockFlatTDR(datum.data(), nullptr, td, list);
    EXPECT_EQ(At<void*>(datum, off[0]), nullptr);
    EXPECT_EQ(At<void*>(datum, off[1]), nullptr);
    EXPECT_EQ(SlotOf(list, 0), empty);
    EXPECT_EQ(SlotOf(list, 1), nullptr);
    ResetCursor(list);
    UnlockUnflatTDR(datum.data(), nullptr, td, list);
    EXPECT_EQ(datum, before);
    td.DeflateData(datum.data(), 1);
    DSDisposeHandle(list);
}

TEST_F(LockFlatTest, CountsHandlesInArraysOfStrings) {
    TDR const strings = TD(Array({-1}, String()));
    TDR const doubles = TD(Array({-1}, Num(0x0A)));
    int32_t const header = ArrayHeaderSize(EltOf(strings), 1);
    DSHandle array = NewArray<DSHandle>({4}, {NewText("a"), nullptr, NewText("b"), NewText("")}, header);
    int32_t count = 0;
    EXPECT_EQ(CountHandlesTDR(strings, &array, &count), 1);
    EXPECT_EQ(count, 5);
    DSHandle numbers = NewArray<double>({2}, {1, 2}, ArrayHeaderSize(EltOf(doubles), 1));
    count = 0;
    EXPECT_EQ(CountHandlesTDR(doubles, &numbers, &count), 0);
    EXPECT_EQ(count, 1);
    count = 9;
    EXPECT_EQ(CountDSHandles_Old(nullptr, 0, &array, &count), 0);
    EXPECT_EQ(count, 0);

    DSHandle const list = NewList(5);
    LockFlatTDR(&array, nullptr, strings, list);
    ResetCursor(list);
    UnlockUnflatTDR(&array, nullptr, strings, list);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ArrayHandleEltCount(array, 1), 4);
    strings.DeflateData(&array, 1);
    doubles.DeflateData(&numbers, 1);
    DSDisposeHandle(list);
}

TEST_F(LockFlatTest, AListOneSlotShortStopsWithoutWritingPastIt) {
    TDR const td = TD(Cluster({String(), String(), String()}));
    std::vector<int32_t> const off = Offsets(td);
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)));
    DSHandle const texts[] = {NewText("a"), NewText("b"), NewText("c")};
    for (int i = 0; i < 3; ++i)
        zb::StoreNative<DSHandle>(datum.data() + off[static_cast<size_t>(i)], texts[i]);
    DSHandle const list = NewList(2);
    CapturedReports reports;
    LockFlatTDR(datum.data(), nullptr, td, list);
    EXPECT_EQ(reports.count(kDWarn), 1u);
    EXPECT_EQ(At<DSHandle>(datum, off[2]), texts[2]) << "the handle without a slot stays";
    EXPECT_EQ(zb::LoadNative<int32_t>(*list), 2);
    ResetCursor(list);
    UnlockUnflatTDR(datum.data(), nullptr, td, list);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(At<DSHandle>(datum, off[static_cast<size_t>(i)]), texts[i]);
    td.DeflateData(datum.data(), 1);
    DSDisposeHandle(list);
}

TEST_F(LockFlatTest, TypesWithoutALockedFormAreReported) {
    TDR const path = TD(Desc(0x32, U32(0xFFFFFFFF)));
    int32_t count = 0;
    EXPECT_EQ(CountHandlesTDR(path, nullptr, &count), 0);
    EXPECT_EQ(count, 1);
    DSHandle const list = NewList(1);
    void* slot = nullptr;
    CapturedReports reports;
    LockFlatTDR(&slot, nullptr, path, list);
    EXPECT_TRUE(reports.contains("LockFlat: bad type=0x32"));
    UnlockUnflatTDR(&slot, nullptr, path, list);
    EXPECT_TRUE(reports.contains("UnlockUnflat: bad type=0x32"));
    EXPECT_EQ(zb::LoadNative<int32_t>(*list), 0);
    DSDisposeHandle(list);
}

TEST_F(LockFlatTest, MapEntriesCountAndSummarize) {
    DSTM map;
    TDR const strings = TD(Array({-1}, String()));
    TDR const number = TD(I32());
    ASSERT_EQ(map.AppendEntry(DSTMEntry(number, 0)), mgNoErr);
    ASSERT_EQ(map.AppendEntry(DSTMEntry(strings, 0)), mgNoErr);
    int32_t const header = ArrayHeaderSize(EltOf(strings), 1);
    DSHandle array = NewArray<DSHandle>({4}, {NewText("a"), NewText("b"), NewText("c"), NewText("d")}, header);
    int32_t count = 0;
    EXPECT_EQ(CountDSHandles_Old(&map, 1, &array, &count), 1);
    EXPECT_EQ(count, 5);
    DSHandle const list = NewList(5);
    LockFlat(&array, nullptr, &map, 1, list);
    ResetCursor(list);
    UnlockUnflat(&array, nullptr, &map, 1, list);
    EXPECT_EQ(ArrayHandleEltCount(array, 1), 4);
    strings.DeflateData(&array, 1);
    DSDisposeHandle(list);

    EXPECT_EQ(DSTMSummarizeFlags(&map), 1) << "the array's entry keeps flags 0";
    EXPECT_EQ(map.GetEntry(0).GetFlags(), 0x1000u);
    EXPECT_EQ(map.GetEntry(1).GetFlags(), 0u);
    EXPECT_EQ(map.GetFlags() & 0x1080u, 0u);
    ASSERT_EQ(map.AppendEntry(DSTMEntry(TD(Desc(0x3F, U32(0xFFFFFFFF))), 0)), mgNoErr);
    DSTMSummarizeFlags(&map);
    EXPECT_EQ(map.GetEntry(2).GetFlags() & 0x80u, 0x80u);
    EXPECT_EQ(map.GetFlags() & 0x80u, 0x80u);
}

TEST_F(LockFlatTest, GeneratedCodeSlots) {
    ASSERT_EQ(InstallDataGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(506), reinterpret_cast<uintptr_t>(&LockFlat));
    EXPECT_EQ(GenCallbackSlotRoutine(507), reinterpret_cast<uintptr_t>(&UnlockUnflat));
    EXPECT_EQ(GenCallbackSlotRoutine(508), reinterpret_cast<uintptr_t>(&CountDSHandles_Old));
}

TEST_F(LockFlatTest, SubTypesBecomePlainTypes) {
    Bytes const subString = Desc(0x3F, U32(0xFFFFFFFF));
    Bytes subArray = Array({-1}, subString);
    subArray[3] = 0x4F;
    Bytes td = Cluster({I32(), Typedef(subArray, 0, "t")});
    unsigned char* p = td.data();
    BastardizeMutate(&p, static_cast<uint32_t>(td.size()), 1);
    EXPECT_EQ(td, Cluster({I32(), Typedef(Array({-1}, String()), 0, "t")}));
    Bytes untouched = Cluster({subString});
    p = untouched.data();
    BastardizeMutate(&p, static_cast<uint32_t>(untouched.size()), 0);
    EXPECT_EQ(untouched, Cluster({subString}));
    CapturedReports reports;
    BastardizeMutateChecked(&p, static_cast<uint32_t>(untouched.size()), 0, 1);
    EXPECT_TRUE(reports.contains("Error calculating mutation in BastardizeMutate."));
}

}  // namespace ZB_FILE_LOCAL
