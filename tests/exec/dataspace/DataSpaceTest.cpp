// Data spaces: creation with default data, the data size of a map, growth
// and exact resizing, and the refusal to move a data space that is in use.
#include <gtest/gtest.h>

#include "exec/support/DataSpaceTestSupport.h"
#include "exec/sched/ExecQueue.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/sched/ExecSystemTables.h"
#include "data/core/FlatSize.h"
#include "manager/report/LStr.h"
#include "manager/text/StringLStr.h"
#include "support/VITestSupport.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/string/TDStringHandles.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Checks the life of a data space block: creation from a type map, growth and exact resizing,
// added entries, lookup of inner tables, deflation, shrinking and statistics. Most tests build a
// small map, create the data space from it and read entries back by number, where entry 0 is the
// header. The map is shared, not copied: appending to it raises the size the data space needs, and
// the block follows only when a resize is asked for. A resize may move the block, so pointers into
// it must be fetched again, and it is refused while the data space is queued, held or running.
class DataSpaceTest : public testing::Test {
protected:
    DataServicesScope m_services;
};

TEST_F(DataSpaceTest, CreationInflatesEveryEntryButTheVoidOnes) {
    // Bounded strings are made with their room.
    TDR const bounded = FromFlat(flat::String(5));
    // Entry 3 is void and stands between two entries of the same type, so the offsets show whether
    // it took room.
    auto map = MapOf({{TDRInt32(), 0}, {bounded, 0}, {bounded, kDSTMVoidData}, {bounded, 0}});
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"));
    VirtualInstrument& vi = *viOwned;
    MgErr err = 1;
    OwnedDataSpace ds(DataSpace::CreateDefault(&err, &vi, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(ds->Size(), static_cast<int32_t>(map->GetDataSize()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ds->Header()) % 8, 0u);
    // The header pointer has to be the first thing in the DataSpace object, because here the
    // object's address is read as a pointer to it.
    EXPECT_EQ(*reinterpret_cast<DSHeader**>(ds.get()), ds->Header());
    EXPECT_EQ(ds->Header()->typeMap, map.get());
    EXPECT_EQ(ds->Header()->vi, &vi);
    EXPECT_EQ(ds->Header()->dataSpace, ds.get());
    EXPECT_EQ(ds->VI(), &vi);
    EXPECT_NE(At<LStrHandle>(ds.get(), 2), nullptr);
    // A bounded string starts as a real handle with count 0, not as a null handle.
    EXPECT_EQ((*At<LStrHandle>(ds.get(), 2))->cnt, 0);
    EXPECT_NE(At<LStrHandle>(ds.get(), 4), nullptr);
    // A void entry has an offset but no extent, so the next entry starts at the same place.
    EXPECT_EQ(map->GetEntry(3).GetDataOffset(), map->GetEntry(4).GetDataOffset());
}

TEST_F(DataSpaceTest, AMapEndingInAVoidEntryEndsAtItsOffset) {
    auto map = MapOf({{TDRInt32(), 0}, {TDRString(), kDSTMVoidData}});
    EXPECT_EQ(map->GetDataSize(), map->GetEntry(2).GetDataOffset());
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 4, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    // Only the header and the 4-byte integer count; the void string at the end adds nothing.
    EXPECT_EQ(ds->Size(), kDataSpaceHeaderSize + 4);
}

TEST_F(DataSpaceTest, CreationFailuresLeaveNothing) {
    auto map = MapOf({{TDRString(), 0}});
    struct Case {
        char const* what;
        int32_t alignment;
        int32_t size;
        MgErr err;
    };
    // 24 is a multiple of 8 but not a power of two. In the last case two bytes after the header
    // cannot hold the string's handle.
    Case const cases[] = {
        {"alignment 0", 0, 0, mgArgErr},
        {"alignment 24", 24, 0, mgArgErr},
        {"a block smaller than the map", 8, kDataSpaceHeaderSize + 2, mgArgErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so an error left by the one before cannot pass for this one's.
        MgErr err = 0;
        EXPECT_EQ(DataSpace::CreateDefault(&err, nullptr, c.alignment, c.size, map.get()), nullptr);
        EXPECT_EQ(err, c.err);
    }
    MgErr err = 0;
    // With neither a map, a VI nor a size there is nothing to build from.
    EXPECT_EQ(DataSpace::CreateDefault(&err, nullptr, 8, 0, nullptr), nullptr);
    EXPECT_EQ(err, mgArgErr);
}

// A map of 1000 bytes that then needs 1200.
std::unique_ptr<DSTM> GrownMap() {
    // The header's size depends on the pointer width; subtracting it makes the total 1000 on any
    // host, which the fixed sizes in the tests rely on.
    auto map = MapOf({{SizedBlock(1000 - kDataSpaceHeaderSize), 0}});
    EXPECT_EQ(map->GetDataSize(), 1000u);
    return map;
}

TEST_F(DataSpaceTest, GrowthLeavesRoomAndRoundsUpToTheAlignment) {
    for (int32_t const alignment : {8, 4096}) {
        SCOPED_TRACE(alignment);
        auto map = GrownMap();
        OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, alignment, 0, map.get()));
        ASSERT_NE(ds, nullptr);
        ASSERT_EQ(ds->Size(), 1000);
        // Set by hand so that the check after growth can show this pointer follows the header when
        // the block moves.
        ds->Header()->topElement.ds = ds->Header();
        // The map now needs 1200 bytes while the block still has 1000.
        ASSERT_EQ(map->AppendEntry(DSTMEntry(SizedBlock(200), 0)), mgNoErr);
        ASSERT_EQ(map->GetDataSize(), 1200u);
        ASSERT_EQ(GrowDataSpace(ds.get()), mgNoErr);
        if (alignment == 8) {
            // 3248 is the 1200 needed plus 2048 of room, and already a multiple of 8. With
            // alignment 4096 the smallest size that can pass the checks below is 4096.
            EXPECT_EQ(ds->Size(), 3248);
        }
        EXPECT_GE(ds->Size(), 1200);
        EXPECT_EQ(ds->Size() % alignment, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ds->Header()) % static_cast<uintptr_t>(alignment), 0u);
        EXPECT_EQ(ds->Header()->topElement.ds, ds->Header());
        EXPECT_EQ(ds->Header()->dataSpace, ds.get());
        DSHeader* const header = ds->Header();
        int32_t const size = ds->Size();
        // The room left by the first growth is enough, so a second call changes neither the size
        // nor the address.
        EXPECT_EQ(GrowDataSpace(ds.get()), mgNoErr);
        EXPECT_EQ(ds->Size(), size);
        EXPECT_EQ(ds->Header(), header);
        EXPECT_EQ(ResizeDataSpaceExact(ds.get()), mgNoErr);
        // An exact resize gives up the spare room and does not round: 1200 is not a multiple of
        // 4096.
        EXPECT_EQ(ds->Size(), 1200);
    }
}

TEST_F(DataSpaceTest, AnAddedEntryGetsRoomAndItsDefault) {
    auto map = MapOf({{TDRInt32(), 0}});
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    uint32_t index = 0;
    ASSERT_EQ(DataSpaceAddEntry(ds.get(), DSTMEntry(FromFlat(flat::String(5)), 0), &index), mgNoErr);
    EXPECT_EQ(index, 2u);
    // Compared with at least, since growth may leave spare room beyond what the map needs.
    EXPECT_GE(ds->Size(), static_cast<int32_t>(map->GetDataSize()));
    EXPECT_NE(At<LStrHandle>(ds.get(), 2), nullptr);
    int32_t const size = ds->Size();
    // A void entry is numbered like the others but needs no room, so the block keeps its size.
    ASSERT_EQ(DataSpaceAddEntry(ds.get(), DSTMEntry(TDRString(), kDSTMVoidData), &index), mgNoErr);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(ds->Size(), size);
}

TEST_F(DataSpaceTest, ADataSpaceInAQueueOrHeldIsNotResized) {
    auto map = GrownMap();
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    // This pointer stays good because the resizes below are refused; it is not used after the
    // growth that succeeds.
    DSHeader* const h = ds->Header();
    h->topElement.ds = h;
    h->topElement.index = 1;
    ASSERT_EQ(map->AppendEntry(DSTMEntry(SizedBlock(200), 0)), mgNoErr);
    ExecQ* queue = nullptr;
    ASSERT_EQ(NewExecQ(&queue, 5), mgNoErr);
    EnQUnprotected(queue, &h->topElement);
    EXPECT_TRUE(ElementIsLinked(&h->topElement));
    EXPECT_TRUE(ds->Busy());
    // A queue links to the element inside the block, so moving the block would leave the queue
    // pointing at old memory.
    EXPECT_EQ(GrowDataSpace(ds.get()), kDataSpaceBusyErr);
    EXPECT_EQ(ResizeDataSpaceExact(ds.get()), kDataSpaceBusyErr);
    EXPECT_EQ(DataSpaceAddEntry(ds.get(), DSTMEntry(TDRInt32(), 0), nullptr), kDataSpaceBusyErr);
    EXPECT_EQ(DeQUnprotected(queue), &h->topElement);
    EXPECT_FALSE(ElementIsLinked(&h->topElement));
    // An owner on the VI entry counts as busy on its own, with the element out of any queue.
    h->viEntry.owner = &h->topElement;
    EXPECT_EQ(GrowDataSpace(ds.get()), kDataSpaceBusyErr);
    h->viEntry.owner = nullptr;
    EXPECT_EQ(ds->Size(), 1000);
    // The same call succeeds once both conditions are gone, and the size was still 1000 until
    // then, so the refusals changed nothing.
    EXPECT_EQ(GrowDataSpace(ds.get()), mgNoErr);
    EXPECT_EQ(ds->Size(), 3248);
    DisposeExecQ(queue);
}

class RunningDataSpaceTest : public ExecSystemsTest {
protected:
    DataServicesScope m_services;
};

TEST_F(RunningDataSpaceTest, ADataSpaceThatRunsIsNotResized) {
    auto map = GrownMap();
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(map->AppendEntry(DSTMEntry(SizedBlock(200), 0)), mgNoErr);
    ExecContext* const context = ExecContextAt(3);
    ASSERT_NE(context, nullptr);
    // The element is neither queued nor owned here; being a context's current element is enough to
    // refuse the resize.
    context->current = &ds->Header()->viEntry.element;
    ds->Header()->viEntry.element.ds = ds->Header();
    EXPECT_EQ(GrowDataSpace(ds.get()), kDataSpaceBusyErr);
    // Cleared before growing, since the context would otherwise keep a pointer into a block that
    // may move.
    context->current = nullptr;
    EXPECT_EQ(GrowDataSpace(ds.get()), mgNoErr);
    EXPECT_EQ(ds->Header()->viEntry.element.ds, ds->Header());
}

TEST_F(DataSpaceTest, TheInformationAndDCOTablesAreFoundInsideTheBlock) {
    auto map = MapOf({{SizedBlock(sizeof(DSInfo)), 0}, {SizedBlock(2 * sizeof(DCORecord)), 0}});
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(DSInfoPtr(ds.get())), ds->Data() + kDataSpaceHeaderSize);
    // The header names no table yet, so the result is null.
    EXPECT_EQ(DSDCOTable(ds.get()), nullptr);
    DSHeader* const h = ds->Header();
    h->dcoCount = 2;
    h->dcoTableOffset = static_cast<int32_t>(map->GetEntry(2).GetDataOffset());
    EXPECT_EQ(reinterpret_cast<uint8_t*>(DSDCOTable(ds.get())), ds->Data() + h->dcoTableOffset);
    // Three records starting at entry 2 would run past the end of the data, which has room for
    // two, so no table is returned.
    h->dcoCount = 3;
    EXPECT_EQ(DSDCOTable(ds.get()), nullptr);
}

TEST_F(DataSpaceTest, PatchingFollowsTheHeaderByte) {
    auto map = MapOf({});
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(DSPatchingDisabled(ds.get()), 0);
    DSSetPatchingDisabled(ds.get(), 3);
    // The byte comes back as the value 3, not reduced to 0 or 1.
    EXPECT_EQ(DSPatchingDisabled(ds.get()), 3);
    EXPECT_EQ(DSPatchingDisabled(nullptr), 0);
}

TEST_F(DataSpaceTest, DeflationDisposesEveryHandle) {
    auto map = MapOf({{TDRString(), 0}, {TDR(TDRArray(1, TDRInt32())), 0}, {TDRInt32(), 0}});
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(LStrFromPtr(&At<LStrHandle>(ds.get(), 1), 5, "hello"), mgNoErr);
    // A reference to the slot inside the block, so the last check sees the null that deflation
    // wrote there.
    UHandle& array = At<UHandle>(ds.get(), 2);
    // Sixteen bytes: a 4-byte count and three 4-byte elements.
    ASSERT_EQ(DSSetHandleSizeOrNewHandle(&array, 4 + 3 * sizeof(int32_t)), mgNoErr);
    EXPECT_GT(DeflateDataSpace(ds.get()), 0);
    EXPECT_EQ(At<LStrHandle>(ds.get(), 1), nullptr);
    EXPECT_EQ(array, nullptr);
}

TEST_F(DataSpaceTest, ShrinkingFollowsTheMapsAndTheEntriesFlags) {
    auto map = MapOf({{TDRString(), 0}, {TDRString(), 0x80}, {TDRString(), 0x1}});
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    // Refills only the slots that a shrink emptied. A failed ASSERT here leaves the lambda, not
    // the test, and the macro requires that the lambda return nothing.
    auto fill = [&] {
        for (uint32_t i = 1; i <= 3; ++i) {
            if (!At<LStrHandle>(ds.get(), i)) {
                ASSERT_EQ(LStrFromPtr(&At<LStrHandle>(ds.get(), i), 5, "hello"), mgNoErr);
            }
        }
    };
    // Bytes freed per string: the 4-byte count and the five characters of "hello".
    int32_t const one = 4 + 5;
    fill();
    EXPECT_EQ(ShrinkDataSpace(ds.get(), 1), 0);
    // Frees entries 1 and 2, 18 bytes; entry 3 is kept by its flag 0x1.
    EXPECT_EQ(ShrinkDataSpace(ds.get(), 0), 2 * one);
    EXPECT_EQ(At<LStrHandle>(ds.get(), 1), nullptr);
    EXPECT_NE(At<LStrHandle>(ds.get(), 3), nullptr);
    fill();
    map->SetFlagBits(0x80);
    // With 0x80 set on the map, the call that freed nothing before now frees one string, and entry
    // 1 is not the one.
    EXPECT_EQ(ShrinkDataSpace(ds.get(), 1), one);
    EXPECT_NE(At<LStrHandle>(ds.get(), 1), nullptr);
    fill();
    map->SetFlagBits(0x1000);
    // 0x1000 on the map stops shrinking altogether, even with the argument that freed two strings
    // earlier.
    EXPECT_EQ(ShrinkDataSpace(ds.get(), 0), 0);
    EXPECT_EQ(ShrinkDataSpace(nullptr, 0), 0);
}

// Counts each datum walked as one handle of its size.
void CountDatum(void*, int32_t size, TDR const&, int32_t* handles, int32_t* bytes) {
    *handles += 1;
    *bytes += size;
}

TEST_F(DataSpaceTest, TheStatisticsWalkEveryDatumButTheVoidOnes) {
    auto map = MapOf({{TDRString(), 0}, {TDRInt32(), kDSTMVoidData}, {TDRInt32(), 0}});
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    // The procedure stays installed after the call, so it is taken out again at the end; only
    // EXPECT checks lie between, which do not leave the test early.
    SetComputeDSStatsProc(CountDatum);
    int32_t handles = -1;
    int32_t bytes = -1;
    DataSpaceStats(ds.get(), &handles, &bytes);
    // The header, the string and the last integer make three; the void integer is skipped.
    // Starting from -1 also shows that the totals are set to 0 before counting.
    EXPECT_EQ(handles, 3);
    EXPECT_EQ(bytes, kDataSpaceHeaderSize + static_cast<int32_t>(sizeof(LStrHandle)) + 4);
    // Either total may be left out, and a null data space gives zeros.
    DataSpaceStats(ds.get(), nullptr, &bytes);
    DataSpaceStats(nullptr, &handles, &bytes);
    EXPECT_EQ(handles, 0);
    EXPECT_EQ(bytes, 0);
    SetComputeDSStatsProc(nullptr);
}

}  // namespace ZB_FILE_LOCAL
