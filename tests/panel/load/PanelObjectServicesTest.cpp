// The panel object services: pre-order element numbers of clusters, the
// visibility bits of panel objects, the scratch reservation, long-string
// replacement and the resource counter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "objheap/ObjScratch.h"
#include "panel/load/AutoScratchReserve.h"
#include "panel/load/ClusterElementIndex.h"
#include "panel/load/LStrReplace.h"
#include "panel/load/PanelObjVisibility.h"
#include "panel/load/PanelStubs.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"
#include "support/ProcessZone.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

// Runs the panel object services on small hand-made inputs: cluster descriptors for element
// numbers, zeroed handles for flag bits and the scratch reservation, and long strings for range
// replacement. The deleter here gives raw handles back even when an assertion ends a test early.
// Handles need the process zone, so the fixture sets it up before each test. The owner lookup and
// the resource counter are process-wide, and the tests that change them set them back as their
// last steps.
struct HandleDisposer {
    void operator()(UHandle h) const { DSDisposeHandle(h); }
};
using HeldHandle = std::unique_ptr<unsigned char*, HandleDisposer>;

class PanelObjectServicesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
};

// The outer cluster is a, inner, e and inner holds c, d. A cluster is numbered before its
// elements, which gives a 0, inner 1, c 2, d 3 and e 4.
TEST_F(PanelObjectServicesTest, ClusterElementsAreNumberedInPreOrder) {
    TDWCluster inner;
    ASSERT_EQ(inner.AppendEltTD(TDRInt16()), mgNoErr);  // c
    ASSERT_EQ(inner.AppendEltTD(TDRInt32()), mgNoErr);  // d
    TDRCluster const in(inner);
    TDWCluster outer;
    ASSERT_EQ(outer.AppendEltTD(TDRInt8()), mgNoErr);  // a
    ASSERT_EQ(outer.AppendEltTD(in), mgNoErr);
    ASSERT_EQ(outer.AppendEltTD(TDRInt64()), mgNoErr);  // e
    TDRCluster const cluster(outer);
    constexpr int32_t kBase = 100;
    constexpr int32_t kMode = 0;
    int32_t const innerAt = cluster.GetEltOffset(1, kMode);
    // With an offset of 0, inner could not be told from the outer cluster's start, and a result
    // that left out the inner offset would still pass.
    ASSERT_GT(innerAt, 0);
    struct Case {
        int32_t index;
        int32_t offset;  // -1: not there
        TDTypeCode code;
    } const cases[] = {
        {0, kBase, TDRInt8().GetTypeCode()},
        {1, kBase + innerAt, in.GetTypeCode()},
        {2, kBase + innerAt + in.GetEltOffset(0, kMode), TDRInt16().GetTypeCode()},
        {3, kBase + innerAt + in.GetEltOffset(1, kMode), TDRInt32().GetTypeCode()},
        {4, kBase + cluster.GetEltOffset(2, kMode), TDRInt64().GetTypeCode()},
        {5, -1, kEmptyTDTypeCode},
    };
    for (Case const& c : cases) {
        // The call changes the index it is given, so each row works on a copy.
        int32_t index = c.index;
        // The type starts as int8, so the row that is not found shows that the call itself sets it
        // to the empty type code.
        TDR type = TDRInt8();
        EXPECT_EQ(TargetedNmxIndexToDSO(cluster, &index, kBase, &type, kMode), c.offset) << c.index;
        EXPECT_EQ(type.GetTypeCode(), c.code) << c.index;
    }
    // Past the end, what remains to be skipped is left in the index.
    int32_t index = 7;
    TDR type;
    EXPECT_EQ(TargetedNmxIndexToDSO(cluster, &index, 0, &type, kMode), -1);
    // The five elements, with inner counted as one, use up 5 of the 7, leaving 2. A caller can go
    // on with this remainder in whatever follows the cluster.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(TargetedNmxIndexToDSO(cluster, nullptr, 0, &type, kMode), -1);
}

TEST_F(PanelObjectServicesTest, HiddenBitsOfAnObjectAndItsOwners) {
    HeldHandle heap(DSNewHClr(64));
    ASSERT_NE(heap, nullptr);
    // An object's flags are the 32-bit word at its offset. The handle is dereferenced on each
    // write, and memcpy asks for no alignment.
    auto const set = [&](int32_t offset, uint32_t flags) { std::memcpy(*heap + offset, &flags, sizeof flags); };
    // Bit 0x080 gives reason 2 and wins over 0x200, which gives reason 1: 0x280 answers 2 while
    // its flag 9 still reads 1. Bit 0x008 does not hide by itself and is reported as 2, not 1.
    struct Case {
        uint32_t flags;
        int32_t why, flag9, bit3;
    } const cases[] = {
        {0x000, 0, 0, 0}, {0x080, 2, 0, 0}, {0x200, 1, 1, 0}, {0x280, 2, 1, 0}, {0x008, 0, 0, 2}, {0x088, 2, 0, 2},
    };
    for (Case const& c : cases) {
        set(16, c.flags);
        EXPECT_EQ(WhyIsObjHidden(heap.get(), 16, kCheckACLNone), c.why) << c.flags;
        EXPECT_EQ(IsObjFlag9Set(heap.get(), 16, kCheckACLRead), c.flag9) << c.flags;
        EXPECT_EQ(ObjFlagHiddenBit3(heap.get(), 16, kCheckACLNone), c.bit3) << c.flags;
        EXPECT_EQ(IsObjFlagHiddenBit3(heap.get(), 16, kCheckACLNone), c.bit3 != 0) << c.flags;
    }
    // Offsets outside the block read no flags.
    set(60, 0x80);
    // The block has 64 bytes, so a flags word fits at 60 at the latest; at 61 it would end at 65.
    // Both bad offsets and a null heap answer 0, meaning not hidden.
    EXPECT_EQ(WhyIsObjHidden(heap.get(), 61, kCheckACLNone), 0);
    EXPECT_EQ(WhyIsObjHidden(heap.get(), -4, kCheckACLNone), 0);
    EXPECT_EQ(WhyIsObjHidden(nullptr, 16, kCheckACLNone), 0);

    // 16 lies in 32, which lies in 48; a hidden owner hides what it holds.
    set(16, 0);
    set(32, 0);
    set(48, 0x80);
    EXPECT_EQ(IsObjOrOwnerHidden(heap.get(), 16, kCheckACLNone), 0);  // without owners, alone
    // The owner function leads 16 to 32 to 48 and then answers 0, which ends the chain. Only 48 is
    // hidden, so the walk has to go past the direct owner.
    gPanelObjOwner.store([](UHandle, int32_t offset) { return offset < 48 ? offset + 16 : 0; });
    EXPECT_EQ(IsObjOrOwnerHidden(heap.get(), 16, kCheckACLNone), 1);
    set(48, 0);
    EXPECT_EQ(IsObjOrOwnerHidden(heap.get(), 16, kCheckACLNone), 0);
    // An owner chain that loops ends.
    gPanelObjOwner.store([](UHandle, int32_t offset) { return offset == 16 ? 32 : 16; });
    // 16 and 32 own each other and neither is hidden, so there is no early answer: the walk
    // returns only because it is bounded.
    EXPECT_EQ(IsObjOrOwnerHidden(heap.get(), 16, kCheckACLNone), 0);
    // The lookup is process-wide, and the check without owners above relies on it being null.
    gPanelObjOwner.store(nullptr);
}

TEST_F(PanelObjectServicesTest, AScratchReserveIsHeldOnceAndReturnedAtTheEnd) {
    HeldHandle heap(DSNewHClr(sizeof(ObjHeapHeader)));
    ASSERT_NE(heap, nullptr);
    // First object and end both lie right behind the header, which describes a heap without
    // objects.
    ObjHeapHeaderOf(heap.get())->firstObject = sizeof(ObjHeapHeader);
    ObjHeapHeaderOf(heap.get())->end = sizeof(ObjHeapHeader);
    CapturedReports reports;
    {
        AutoScratchReserve reserve(heap.get(), 5);
        EXPECT_EQ(ObjScratchReason(heap.get()), 5);
        // A second reserve while one is held is reported and changes nothing: reason 5 stays both
        // in the guard and in the heap.
        reserve.reserve(6);
        EXPECT_TRUE(reports.contains("Multiple reserves invalid"));
        EXPECT_EQ(reserve.reason(), 5);
        EXPECT_EQ(ObjScratchReason(heap.get()), 5);
        reserve.release();
        EXPECT_EQ(ObjScratchReason(heap.get()), 0);
        // After a release the same guard may reserve again; this reservation is left for the
        // destructor to return at the closing brace.
        reserve.reserve(7);
        EXPECT_EQ(ObjScratchReason(heap.get()), 7);
    }
    EXPECT_EQ(ObjScratchReason(heap.get()), 0);
    EXPECT_EQ(ObjHeapHeaderOf(heap.get())->scratch, nullptr);
}

// The range runs from start up to but not including end, with 0 <= start <= end <= length.
// Replacing 1 to 4 of abcdef drops bcd and gives aXYef; start 6 is still valid and appends.
TEST_F(PanelObjectServicesTest, ReplacingARangeOfALongString) {
    struct Case {
        char const* text;
        char const* insert;  // null: no insert handle
        int32_t start, end;
        MgErr result;
        char const* after;
    } const cases[] = {
        {"abcdef", "XY", 2, 2, mgNoErr, "abXYcdef"},  // start = end inserts
        {"abcdef", "XY", 1, 4, mgNoErr, "aXYef"},
        {"abcdef", "XYZ", 2, 5, mgNoErr, "abXYZf"},  // same length
        {"abcdef", "", 0, 6, mgNoErr, ""},
        {"abcdef", nullptr, 3, 6, mgNoErr, "abc"},
        {"", "new", 0, 0, mgNoErr, "new"},
        {"abcdef", "XY", 6, 6, mgNoErr, "abcdefXY"},
        {"abcdef", "XY", 4, 3, mgArgErr, "abcdef"},
        {"abcdef", "XY", -1, 2, mgArgErr, "abcdef"},
        {"abcdef", "XY", 2, 7, mgArgErr, "abcdef"},
    };
    for (Case const& c : cases) {
        LStrHolder dst = HeldLStr(c.text);
        // A null insert is allowed and just deletes the range, whereas a null destination, tried
        // at the end, is an argument error.
        LStrHolder ins = c.insert ? HeldLStr(c.insert) : LStrHolder();
        EXPECT_EQ(LStrReplaceSubstring(dst.get(), ins.get(), c.start, c.end), c.result) << c.text << c.start;
        // Checked for the refused ranges as well: the string must come back unchanged.
        EXPECT_EQ(LStrText(dst.get()), c.after) << c.text << " " << c.start << "-" << c.end;
    }
    // A string replaced into itself.
    LStrHolder same = HeldLStr("abc");
    // Source and destination are one handle. Replacing b with the whole of abc gives a, abc, c, so
    // the inserted text has to be the string as it was before the change.
    EXPECT_EQ(LStrReplaceSubstring(same.get(), same.get(), 1, 2), mgNoErr);
    EXPECT_EQ(LStrText(same.get()), "aabcc");
    EXPECT_EQ(LStrReplaceSubstring(nullptr, same.get(), 0, 0), mgArgErr);
}

TEST_F(PanelObjectServicesTest, ResourceCounterAndFixedAnswers) {
    int32_t const saved = GetRsrcCounter();
    SetRsrcCounter(41);
    // The counter is raised first and the new value returned, so 41 gives 42. At the largest value
    // it wraps to the smallest instead of failing.
    EXPECT_EQ(NextRsrcNum(), 42);
    EXPECT_EQ(GetRsrcCounter(), 42);
    SetRsrcCounter(INT32_MAX);
    EXPECT_EQ(NextRsrcNum(), INT32_MIN);
    SetRsrcCounter(saved);
    EXPECT_EQ(GetMinimumStructSize(nullptr), 48);
}

}  // namespace ZB_FILE_LOCAL
