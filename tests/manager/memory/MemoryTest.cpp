// Handles, pointers, copies and block helpers of the memory manager.

#include <malloc.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "manager/memory/AllocTracker.h"
#include "manager/memory/HandleSizeInline.h"
#include "manager/memory/MemZone.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// Drives the memory manager through handles and plain pointers and checks what each call returns,
// stores and reports. A handle is the address of a master pointer; that points at data lying
// kMemHeaderSize bytes into its block, and the header links back to the master pointer. Failure
// tests call MemInjectAllocFailures directly before the request that must fail, then look at the
// error, the unchanged handle and MMGetMemFullInfo. Disposed master pointers are handed out again,
// so tests of stale handles make no new handle between the disposal and the check. The check hook,
// the trackers and gMemoryDebugger are global, so a test that sets one puts it back.
std::string Bytes(UHandle h) {
    return std::string(reinterpret_cast<char const*>(*h), DSGetHandleSize(h));
}

// The length comes from strlen, so the terminating zero is not part of the handle: HandleOf("abc")
// has size 3. A failure is only recorded as an expectation, and h is returned whatever it then
// holds.
UHandle HandleOf(char const* text) {
    UHandle h = nullptr;
    EXPECT_EQ(DSNewHandleFromPtr(text, &h, static_cast<uint32_t>(std::strlen(text))), mgNoErr);
    return h;
}

// Goes through integers because adding to a UHandle would step by whole master pointers, not
// bytes. The result may be unaligned, so it is only for passing to checks, not for dereferencing
// here.
UHandle Offset(UHandle h, intptr_t bytes) {
    return reinterpret_cast<UHandle>(reinterpret_cast<uintptr_t>(h) + bytes);
}

TEST_F(MemoryTest, ForgedHandlesAreInvalid) {
    UHandle h = DSNewHandle(4);
    // The address of the local variable h: readable and aligned, and the word there even holds a
    // pointer, yet it is no master pointer of the zone. Alignment and a readable address alone
    // must not make a handle valid.
    UHandle stackWord = reinterpret_cast<UHandle>(&h);
    // A master pointer given back just now: free whatever other tests left
    // in the zone.
    UHandle freed = DSNewHandle(4);
    // No handle may be made from here to the end of the loop: it would take this master pointer
    // and turn the "free master pointer" case into a valid handle.
    ASSERT_NE(freed, nullptr);
    ASSERT_EQ(DSDisposeHandle(freed), mgNoErr);
    struct Case {
        char const* what;
        UHandle handle;
    } const cases[] = {
        {"null", nullptr},
        {"stack address", stackWord},
        {"unaligned inside a block", Offset(h, 1)},
        {"half a word inside a block", Offset(h, sizeof(void*) / 2)},
        {"free master pointer", freed},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DSCheckHandle(c.handle), mZoneErr);
        EXPECT_EQ(DSHandleIsValid(c.handle), 0);
        // Null is the one case where the two answers differ: DSCheckHandle calls it invalid, but
        // disposing it succeeds as a no-op. The free master pointer shows that a second disposal
        // is refused with an error.
        EXPECT_EQ(DSDisposeHandle(c.handle), c.handle ? mZoneErr : mgNoErr);
    }
    // Checking and disposing forged handles answers through the return value alone. The
    // neighbouring handle h, whose block the offsets point into, must come through the refused
    // disposals still valid.
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(DSHandleIsValid(h), 1);
    DSDisposeHandle(h);
}

// The size read without a call trusts only a handle whose block names it;
// any other goes to DSGetHandleSize, which reports it.
TEST_F(MemoryTest, QuickSizeTrustsOnlyHandlesTheirBlocksName) {
    UHandle h = DSNewHandle(40);
    uint32_t size = 0;
    // The zone's check puts the handle's master block in its cache; only a
    // handle of a cached master block is read without a call.
    ASSERT_EQ(DSGetHandleSize(h), 40);
    EXPECT_EQ(DSLinkedHandleData(h, &size), *h);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(DSHandleSizeQuick(h), 40);
    EXPECT_EQ(m_reports.count(), 0u);
    UHandle stackWord = reinterpret_cast<UHandle>(&h);
    EXPECT_EQ(DSLinkedHandleData(stackWord, &size), nullptr);
    EXPECT_EQ(DSHandleSizeQuick(stackWord), 0);
    // DSLinkedHandleData refuses with a silent null; the one report comes from DSHandleSizeQuick,
    // which falls back to the full call.
    EXPECT_EQ(m_reports.count(), 1u);
    DSDisposeHandle(h);
    // Disposal leaves the variable h as it was, so this is a stale handle that was readable
    // without a call a moment ago. Again only the quick size adds a report, taking the count from
    // 1 to 2.
    EXPECT_EQ(DSLinkedHandleData(h, &size), nullptr);
    EXPECT_EQ(DSHandleSizeQuick(h), 0);
    EXPECT_EQ(m_reports.count(), 2u);
    EXPECT_EQ(DSLinkedHandleData(nullptr, &size), nullptr);
}

TEST_F(MemoryTest, DataIsSixteenByteAligned) {
    // The handles stay alive until the end so that each size gets a block of its own instead of
    // one just given back by the size before.
    std::vector<UHandle> handles;
    for (uint32_t size : {0u, 1u, 3u, 15u, 16u, 17u, 100u, 4095u}) {
        UHandle h = DSNewHandle(size);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(*h) % 16, 0u) << size;
        // Growth must keep the alignment too, whether or not the block moves: size 0 becomes 5, 17
        // becomes 56 and 4095 becomes 12290.
        ASSERT_EQ(DSSetHandleSize(h, size * 3 + 5), mgNoErr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(*h) % 16, 0u) << size;
        handles.push_back(h);
    }
    for (UHandle h : handles)
        DSDisposeHandle(h);
}

TEST_F(MemoryTest, MasterPointersComeBackLastInFirstOut) {
    UHandle a = DSNewHandle(1);
    UHandle b = DSNewHandle(1);
    DSDisposeHandle(a);
    DSDisposeHandle(b);
    UHandle first = DSNewHandle(1);
    UHandle second = DSNewHandle(1);
    // b was disposed last and so heads the free chain; a lies behind it. Other tests rely on this
    // order when they expect a given master pointer back.
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    DSDisposeHandle(first);
    DSDisposeHandle(second);
}

TEST_F(MemoryTest, ResizeKeepsContentsAndCountsMoves) {
    UHandle h = HandleOf("abcdef");
    auto before = Counters();
    // Grows from 6 bytes to 1048576, far enough that the block has to move; the cut to 3 bytes
    // below may stay in place. Hence exactly two resizes but only a lower bound of one for the
    // moves.
    ASSERT_EQ(DSSetHandleSize(h, 1 << 20), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 1 << 20);
    EXPECT_EQ(std::memcmp(*h, "abcdef", 6), 0);
    ASSERT_EQ(DSSetHandleSize(h, 3), mgNoErr);
    EXPECT_EQ(Bytes(h), "abc");
    auto after = Counters();
    EXPECT_EQ(after[MemZoneRec::kResizes], before[MemZoneRec::kResizes] + 2);
    EXPECT_GE(after[MemZoneRec::kMoves], before[MemZoneRec::kMoves] + 1);
    // Recovery goes from the data address back to the master pointer, so it succeeds only if the
    // link in the header still names h after the move.
    EXPECT_EQ(DSRecoverHandle(*h), h);
    DSDisposeHandle(h);
}

// A handle grown a few bytes at a time, cleared or not, then shrunk and
// grown again: its size is always the one asked for, its bytes are kept and
// the cleared ones are zero; the block moves a few times only, but every
// resize can be made to fail and then keeps the handle as it was.
TEST_F(MemoryTest, StepwiseGrowthKeepsExactSizesAndMovesRarely) {
    UHandle h = HandleOf("abcdef");
    auto before = Counters();
    uint32_t const steps = 20000;
    for (uint32_t size = 7; size < 7 + steps; ++size) {
        // Odd sizes take the clearing call and even ones the plain call, so both paths share one
        // block and one history.
        ASSERT_EQ(size % 2 ? DSSetHSzClr(h, size) : DSSetHandleSize(h, size), mgNoErr);
        ASSERT_EQ(DSGetHandleSize(h), static_cast<int32_t>(size));
        if (size % 2) {
            // Must run before the new last byte is written below, or it would read the pattern
            // instead of what the call cleared.
            ASSERT_EQ((*h)[size - 1], 0) << size;
        }
        (*h)[size - 1] = static_cast<uChar>(size);
    }
    auto after = Counters();
    // A step counts as a resize even when the new size fits into the block in place; only the move
    // counter tells the two apart.
    EXPECT_EQ(after[MemZoneRec::kResizes], before[MemZoneRec::kResizes] + steps);
    // The bound on moves holds only where blocks are given spare room. Without it a resize may
    // move the block each time, so the check is left out.
    if (MemZoneRec::kGrowthRoom) {
        EXPECT_LT(after[MemZoneRec::kMoves], before[MemZoneRec::kMoves] + 100);
    }
    EXPECT_EQ(std::memcmp(*h, "abcdef", 6), 0);
    // The byte at offset size - 1 holds size modulo 256: offset 6 holds 7, offset 255 holds 0 and
    // offset 256 holds 1. One lost or shifted byte anywhere in the 20000 breaks the pattern.
    for (uint32_t size = 7; size < 7 + steps; ++size)
        ASSERT_EQ((*h)[size - 1], static_cast<uChar>(size)) << size;
    ASSERT_EQ(DSSetHandleSize(h, 300), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 300);
    // Before the cut to 300, offsets 300 to 303 held 45 to 48 (301 to 304 modulo 256). Growing
    // back within the same block must zero these old bytes, not assume that they are clean.
    ASSERT_EQ(DSSetHSzClr(h, 304), mgNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(*h) + 300, 4), std::string(4, '\0'));
    UPtr const data = *h;
    // One byte more might well fit without an allocation, but the injected failure must still
    // strike. Callers' error paths can then be tested at any resize, not only at one that needs a
    // new block.
    MemInjectAllocFailures(1);
    EXPECT_EQ(DSSetHSzClr(h, 305), mFullErr);
    EXPECT_EQ(*h, data);
    EXPECT_EQ(DSGetHandleSize(h), 304);
    EXPECT_EQ(DSRecoverHandle(*h), h);
    DSDisposeHandle(h);
}

TEST_F(MemoryTest, FailedResizeKeepsTheOldBlock) {
    UHandle h = HandleOf("keep");
    UPtr data = *h;
    auto before = Counters();
    MemInjectAllocFailures(1);
    EXPECT_EQ(DSSetHSzClr(h, 64), mFullErr);
    EXPECT_EQ(*h, data);
    EXPECT_EQ(Bytes(h), "keep");
    auto after = Counters();
    // The counters record attempts: a resize that fails for want of memory still adds one resize
    // and one move, although the data address stays the same.
    EXPECT_EQ(after[MemZoneRec::kResizes], before[MemZoneRec::kResizes] + 1);
    EXPECT_EQ(after[MemZoneRec::kMoves], before[MemZoneRec::kMoves] + 1);
    uint32_t pending = 0;
    EXPECT_EQ(MMGetMemFullInfo(&pending), 1);
    // The amount reported is that of the whole block asked for, header included, not the 64 bytes
    // the caller named.
    EXPECT_EQ(pending, kMemHeaderSize + 64);
    DSDisposeHandle(h);
}

TEST_F(MemoryTest, FailedNewHandleGivesItsMasterPointerBack) {
    // Making and disposing a handle puts its master pointer at the head of the free chain, so the
    // failing call below takes this very one and the test can tell whether it came back.
    UHandle h = DSNewHandle(1);
    DSDisposeHandle(h);
    MemInjectAllocFailures(1);
    EXPECT_EQ(DSNewHClr(10), nullptr);
    uint32_t pending = 0;
    EXPECT_EQ(MMGetMemFullInfo(&pending), 1);
    EXPECT_EQ(pending, kMemHeaderSize + 10);
    // Getting h again shows that the failed call returned the master pointer to the head of the
    // chain. Had it been kept, each failure would use one up and another address would appear
    // here.
    UHandle again = DSNewHandle(1);
    EXPECT_EQ(again, h);
    DSDisposeHandle(again);
}

TEST_F(MemoryTest, NewHandleWhoseBlockSizeWrapsFails) {
    // In 32 bits UINT32_MAX plus the header wraps to kMemHeaderSize - 1, a tiny block that would
    // be allocated without trouble. The request must fail instead, and the amount reported is
    // UINT32_MAX, not the wrapped sum.
    EXPECT_EQ(DSNewHandle(UINT32_MAX), nullptr);
    uint32_t pending = 0;
    EXPECT_EQ(MMGetMemFullInfo(&pending), 1);
    EXPECT_EQ(pending, UINT32_MAX);
}

// Holds the first amount reported since it was set to 0, despite its name: while it is not 0,
// later reports are ignored. Set it to 0 before each step whose request is to be read.
uint32_t gLastMemFull = 0;
void RecordMemFull(uint32_t bytes) {
    if (gLastMemFull == 0)
        gLastMemFull = bytes;
}

TEST_F(MemoryTest, ZoneGrowsOneBlockAtATimeWhenItsFreeChainIsEmpty) {
    // A zone of its own, because the test must use up the free chain exactly; the process zone's
    // chain depends on what other tests did.
    MemZoneRec* zone = MemZoneRec::New(RecordMemFull, 1);
    ASSERT_NE(zone, nullptr);
    std::vector<UHandle> handles;
    for (int i = 0; i < MemZoneRec::kMastersPerBlock; ++i)
        handles.push_back(zone->NewHandle(0, false));
    // Neighbouring handles lie one pointer apart in rising order, so all of them come from a
    // single master block, taken from front to back.
    for (size_t i = 1; i < handles.size(); ++i)
        ASSERT_EQ(reinterpret_cast<uintptr_t>(handles[i]) - reinterpret_cast<uintptr_t>(handles[i - 1]), sizeof(void*));

    // The free chain is empty: the next handle needs a new block.
    gLastMemFull = 0;
    // The one failure is used up by the request for the master block, before any data block is
    // asked for. The same call without a failure then succeeds below.
    MemInjectAllocFailures(1);
    EXPECT_EQ(zone->NewHandle(4, false), nullptr);
    // The amount tells which request failed: a block of kMastersPerBlock master pointers and one
    // more word, not the 4 data bytes.
    EXPECT_EQ(gLastMemFull, sizeof(void*) * (1 + MemZoneRec::kMastersPerBlock));
    EXPECT_EQ(zone->CheckChains(), mgNoErr);

    UHandle grown = zone->NewHandle(4, false);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(zone->IsValid(grown));
    EXPECT_TRUE(zone->IsValid(handles.front()));
    EXPECT_TRUE(zone->IsValid(handles.back()));
    EXPECT_EQ(zone->CheckChains(), mgNoErr);
    EXPECT_EQ(DSCheckHandle(grown), mZoneErr);  // not a handle of the process zone
    for (UHandle h : handles)
        EXPECT_EQ(zone->DisposeHandle(h), mgNoErr);
    EXPECT_EQ(zone->DisposeHandle(grown), mgNoErr);
    // All handles are given back first, those of the grown block too, so the deletion has nothing
    // left to recover and says so with two zeros.
    MemZoneRec::Delete(zone);
    EXPECT_EQ(m_reports.last().text, "Recovered 0 Handles for 0 bytes.");
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

TEST_F(MemoryTest, InvalidHandleToResizeGivesTwoAbortReports) {
    UHandle h = DSNewHandle(1);
    DSDisposeHandle(h);
    EXPECT_EQ(DSSetHandleSize(h, 10), mZoneErr);
    // One bad resize gives two abort reports. The list is cleared before the second variant, so
    // that its count starts from 0 and the name searched for can only come from that call.
    EXPECT_EQ(m_reports.count(kDAbort), 2u);
    m_reports.clear();
    EXPECT_EQ(DSSetHSzClr(h, 10), mZoneErr);
    EXPECT_EQ(m_reports.count(kDAbort), 2u);
    EXPECT_TRUE(m_reports.contains("DSSetHSzClr"));
}

TEST_F(MemoryTest, RecoverRefusesAddressesThatAreNotLinked) {
    UHandle h = DSNewHClr(64);
    UHandle other = DSNewHandle(8);
    // The forged header starts at offset 32 - kMemHeaderSize of h's data, so it lies within the 64
    // bytes only while the header is no longer than 32 bytes.
    UPtr inside = *h + 32;
    // The would-be header in front of `inside` lies in h's data: a null link,
    // an unmapped link, and another handle's master pointer.
    uintptr_t links[] = {0, 0x10, reinterpret_cast<uintptr_t>(other)};
    // 0x10 has to be refused without being read, or the test would crash. The last link is a
    // genuine master pointer, but it points at other's data and not at `inside`, so recovery must
    // check the link in both directions.
    for (uintptr_t link : links) {
        // Writes only the link field, at its offset in the header; the rest of the would-be header
        // keeps the zeros of the cleared handle.
        std::memcpy(inside - kMemHeaderSize + offsetof(MemBlockHeader, master), &link, sizeof link);
        m_reports.clear();
        EXPECT_EQ(DSRecoverHandle(inside), nullptr);
        EXPECT_EQ(m_reports.last().text, "Pointer passed to BRecoverHandle not linked to master pointer!");
        EXPECT_EQ(m_reports.last().level, kDAbort);
    }
    m_reports.clear();
    EXPECT_EQ(DSRecoverHandle(nullptr), nullptr);
    EXPECT_EQ(m_reports.count(kDAbort), 1u);
    DSDisposeHandle(h);
    DSDisposeHandle(other);
}

TEST_F(MemoryTest, CountersFollowTheOperations) {
    uint32_t zero[4] = {};
    MemSetCounters(zero);
    UHandle h = DSNewHandle(4);
    UPtr p = DSNewPClr(4);
    DSSetHandleSize(h, 8);
    // The move count is read back from the counters themselves, which leaves open whether growing
    // from 4 to 8 bytes moves the block.
    EXPECT_EQ(Counters(), (std::vector<uint32_t>{1, 2, 1, Counters()[MemZoneRec::kMoves]}));
    uint32_t set[4] = {7, 8, 9, 10};
    MemSetCounters(set);
    EXPECT_EQ(Counters(), (std::vector<uint32_t>{7, 8, 9, 10}));
    // Both calls accept null and do nothing that the test could see.
    MemSetCounters(nullptr);
    MemGetCounters(nullptr);
    DSDisposeHandle(h);
    DSDisposePtr(p);
}

TEST_F(MemoryTest, ClearedAllocationsAreZero) {
    // 33 is no multiple of a word, so clearing in whole words that forgot the tail could leave the
    // last byte dirty.
    UHandle h = DSNewHClr(33);
    UPtr p = DSNewPClr(33);
    EXPECT_EQ(Bytes(h), std::string(33, '\0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 33), std::string(33, '\0'));
    DSDisposeHandle(h);
    DSDisposePtr(p);
}

// A disposed handle's data block may serve the thread's next handle of a like
// size: it has room for every size it may then be given, and a cleared handle
// made from it is zero however the block was used before.
TEST_F(MemoryTest, ReusedDataBlocksHaveRoomAndClear) {
    // malloc_usable_size needs the address malloc gave out, which is the start of the header and
    // not the data address.
    auto room = [](UHandle h) { return malloc_usable_size(*h - kMemHeaderSize); };
    for (uint32_t size : {0u, 1u, 15u, 16u, 17u, 100u, 241u, 255u, 256u, 257u}) {
        SCOPED_TRACE(size);
        // Made larger and then cut down, so that a block of another history is disposed.
        UHandle used = DSNewHandle(size + 200);
        ASSERT_EQ(DSSetHandleSize(used, size), mgNoErr);
        EXPECT_GE(room(used), kMemHeaderSize + size);
        // Fills the data with a non-zero value, so that a reused block that was not cleared shows
        // up in the comparison below.
        std::memset(*used, 0xAB, size);
        DSDisposeHandle(used);
        // Rounds up to a multiple of 16: 17 gives 32, 241 gives 256, while 0 and 16 stay as they
        // are.
        uint32_t const likeSize = (size + 15) / 16 * 16;
        // The second request may be larger than the disposed handle was: after a size of 17, 32
        // bytes are asked for. A block reused on the strength of its rounded size must really have
        // room for all 32.
        for (uint32_t asked : {size, likeSize}) {
            UHandle h = DSNewHClr(asked);
            ASSERT_NE(h, nullptr);
            EXPECT_GE(room(h), kMemHeaderSize + asked);
            EXPECT_EQ(Bytes(h), std::string(asked, '\0'));
            std::memset(*h, 0xCD, asked);
            DSDisposeHandle(h);
        }
    }
}

// The data address of an empty handle lies inside its block, made empty or
// cut to nothing, so that a leak checker finds the block of a live handle.
TEST_F(MemoryTest, EmptyHandlesKeepTheirDataInsideTheirBlock) {
    // Reads the room that the block's header records, unlike the allocator's own figure checked
    // further down; both must leave at least one byte behind the header.
    auto room = [](UHandle h) { return reinterpret_cast<MemBlockHeader const*>(*h - kMemHeaderSize)->room; };
    UHandle made = DSNewHandle(0);
    UHandle cut = DSNewHandle(40);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(DSSetHandleSize(cut, 0), mgNoErr);
    for (UHandle h : {made, cut}) {
        EXPECT_EQ(DSGetHandleSize(h), 0);
        EXPECT_GE(room(h), 1u);
        // The data address is the end of the header. Without at least one more byte it would point
        // just past the block, no longer into it.
        EXPECT_GE(malloc_usable_size(*h - kMemHeaderSize), kMemHeaderSize + 1);
    }
    DSDisposeHandle(made);
    DSDisposeHandle(cut);
}

TEST_F(MemoryTest, SetOrNewVariants) {
    UHandle h = nullptr;
    // A null variable makes the call create a handle; with the handle in place the next call
    // resizes it instead.
    EXPECT_EQ(DSSetHandleSizeOrNewHandle(&h, 5), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 5);
    EXPECT_EQ(DSSetHSzClrOrNewHClr(&h, 9), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 9);
    // Only offsets 5 to 8 are checked: the first five bytes come from a handle that was not
    // cleared, so their values are open.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*h) + 5, 4), std::string(4, '\0'));
    EXPECT_EQ(DSDisposeHandleAndNull(&h), mgNoErr);
    EXPECT_EQ(h, nullptr);
    // The first call set the variable to null, which makes a repeated disposal harmless; a null
    // address of the variable is accepted as well.
    EXPECT_EQ(DSDisposeHandleAndNull(&h), mgNoErr);
    EXPECT_EQ(DSDisposeHandleAndNull(nullptr), mgNoErr);
    EXPECT_EQ(DSSetHSzClrOrNewHClr(&h, 3), mgNoErr);
    EXPECT_EQ(Bytes(h), std::string(3, '\0'));
    DSDisposeHandle(h);
    EXPECT_EQ(DSSetHandleSizeOrNewHandle(nullptr, 1), mgArgErr);
}

TEST_F(MemoryTest, CopyHelpers) {
    UHandle dst = nullptr;
    UHandle src = HandleOf("source");
    EXPECT_EQ(DSCopyHandle(&dst, src), mgNoErr);
    EXPECT_EQ(Bytes(dst), "source");
    UHandle longer = HandleOf("a longer source");
    EXPECT_EQ(DSCopyHandle(&dst, longer), mgNoErr);
    EXPECT_EQ(Bytes(dst), "a longer source");

    EXPECT_EQ(DSSetHandleFromPtr(&dst, "xy", 2), mgNoErr);
    EXPECT_EQ(Bytes(dst), "xy");
    // This variant takes the handle itself, not the address of a variable, so it cannot create
    // one; a null handle is therefore an argument error.
    EXPECT_EQ(DSSetHandleFromPtrCopy("pqr", dst, 3), mgNoErr);
    EXPECT_EQ(Bytes(dst), "pqr");
    EXPECT_EQ(DSSetHandleFromPtrCopy("pqr", nullptr, 3), mgArgErr);
    EXPECT_EQ(DSAppendPtr("st", dst, 2), mgNoErr);
    EXPECT_EQ(Bytes(dst), "pqrst");
    EXPECT_EQ(DSAppendHandle(src, dst), mgNoErr);
    EXPECT_EQ(Bytes(dst), "pqrstsource");
    EXPECT_EQ(DSSetOrDisposeHandleFromPtr(&dst, "z", 1), mgNoErr);
    EXPECT_EQ(Bytes(dst), "z");
    // A null source with 0 bytes means no data: the handle is disposed and the variable set to
    // null. A null source with a count of 4 is an argument error in the next call.
    EXPECT_EQ(DSSetOrDisposeHandleFromPtr(&dst, nullptr, 0), mgNoErr);
    EXPECT_EQ(dst, nullptr);
    EXPECT_EQ(DSSetHandleFromPtr(&dst, nullptr, 4), mgArgErr);
    EXPECT_EQ(m_reports.count(), 0u);
    DSDisposeHandle(src);
    DSDisposeHandle(longer);
}

TEST_F(MemoryTest, CopiesFromAHandleIntoItselfSurviveTheMove) {
    UHandle h = HandleOf("0123456789");
    // The source lies in the block being grown. If growth moves the block, a source address taken
    // beforehand points to freed memory, so it has to be found again from its offset.
    EXPECT_EQ(DSAppendHandle(h, h), mgNoErr);
    EXPECT_EQ(Bytes(h), "01234567890123456789");
    EXPECT_EQ(DSAppendPtr(*h + 2, h, 3), mgNoErr);
    EXPECT_EQ(Bytes(h), "01234567890123456789234");
    // Here the handle shrinks from 23 bytes to the 3 at offset 20. They must be copied to the
    // front before the cut, or they would be lost.
    EXPECT_EQ(DSSetHandleFromPtr(&h, *h + 20, 3), mgNoErr);
    EXPECT_EQ(Bytes(h), "234");
    // A span that starts inside the data and runs past its end is refused.
    EXPECT_EQ(DSAppendPtr(*h + 1, h, 5), mgArgErr);
    EXPECT_EQ(DSSetHandleFromPtr(&h, *h + 1, 5), mgArgErr);
    EXPECT_EQ(Bytes(h), "234");
    DSDisposeHandle(h);
}

TEST_F(MemoryTest, AppendThatWouldWrapTheSizeFails) {
    UHandle h = HandleOf("abc");
    // 3 + (UINT32_MAX - 1) is 4294967297, which wraps to 1 in 32 bits. The call must fail before
    // it copies, since the source has nowhere near that many bytes.
    EXPECT_EQ(DSAppendPtr("x", h, UINT32_MAX - 1), mFullErr);
    EXPECT_EQ(Bytes(h), "abc");
    DSDisposeHandle(h);
}

TEST_F(MemoryTest, CopiesFromInvalidHandlesGive3) {
    UHandle h = HandleOf("ok");
    UHandle gone = DSNewHandle(4);
    DSDisposeHandle(gone);
    UHandle dst = nullptr;
    // The source has to be checked before a destination is made: a new handle would take the
    // master pointer just freed, and `gone` would look valid again.
    EXPECT_EQ(DSCopyHandle(&dst, gone), mZoneErr);
    EXPECT_EQ(dst, nullptr);
    // DSHandToHand takes the address of its argument, so it gets a copy and `gone` keeps its value
    // for the calls below.
    UHandle var = gone;
    EXPECT_EQ(DSHandToHand(&var), mZoneErr);
    EXPECT_EQ(DSAppendHandle(gone, h), mZoneErr);
    EXPECT_EQ(DSAppendPtr("x", gone, 1), mZoneErr);
    EXPECT_EQ(Bytes(h), "ok");
    DSDisposeHandle(h);
}

TEST_F(MemoryTest, ApplicationZoneFamilyAnswersLikeTheDataSpace) {
    UHandle h = AZNewHClr(4);
    UHandle gone = AZNewHandle(1);
    AZDisposeHandle(gone);
    // The expected answers stand in the table because the families differ: locking and checking
    // give an error code, 0 for a valid handle, while the purge calls answer 1 for a valid handle
    // and 0 for an invalid one.
    struct Case {
        char const* what;
        int32_t valid;
        int32_t invalid;
        int32_t (*op)(UHandle);
    } const cases[] = {
        {"AZHLock", 0, 3, AZHLock},   {"AZHUnlock", 0, 3, AZHUnlock},
        {"AZHPurge", 1, 0, AZHPurge}, {"AZHNoPurge", 1, 0, AZHNoPurge},
        {"AZCheckHandle", 0, 3, AZCheckHandle},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.op(h), c.valid);
        EXPECT_EQ(c.op(gone), c.invalid);
    }
    EXPECT_EQ(AZSetHSzClr(h, 6), mgNoErr);
    EXPECT_EQ(AZGetHandleSize(h), 6);
    EXPECT_EQ(AZAppendPtr("ab", h, 2), mgNoErr);
    // The length is given because the text begins with zero bytes: four from the new handle, two
    // from the cleared growth to 6, then "ab".
    EXPECT_EQ(Bytes(h), std::string("\0\0\0\0\0\0ab", 8));
    EXPECT_EQ(AZRecoverHandle(*h), h);
    EXPECT_EQ(AZMaxMem(), 0);
    EXPECT_EQ(AZHeapCheck(0), mgNoErr);
    UPtr p = AZNewPClr(3);
    EXPECT_EQ(AZCheckPtr(p), mgNoErr);
    EXPECT_EQ(AZCheckPtr(nullptr), mZoneErr);
    EXPECT_EQ(AZDisposePtr(p), mgNoErr);
    AZDisposeHandle(h);
}

TEST_F(MemoryTest, StatisticsGiveThePartitionFiguresClampedToSigned32Bits) {
    MemStatsRecord stats;
    // Fills the record with 0xFF first, so that a field the call leaves unwritten cannot pass for
    // a zero in the comparison below.
    std::memset(&stats, 0xFF, sizeof stats);
    EXPECT_EQ(DSMemStats(&stats), mgNoErr);
    // An unclamped figure could turn negative: 3 GiB read as a signed 32-bit number is
    // -1073741824.
    EXPECT_GT(stats.totFreeSize, 0);
    EXPECT_EQ(stats.maxFreeSize, stats.totFreeSize);
    // A sanitizer's allocator reports no heap in use.
    EXPECT_GE(stats.totAllocSize, 0);
    MemStatsRecord rest = stats;
    rest.totFreeSize = rest.maxFreeSize = rest.totAllocSize = 0;
    MemStatsRecord zero{};
    EXPECT_EQ(std::memcmp(&rest, &zero, sizeof rest), 0);
    EXPECT_EQ(DSMemStats(nullptr), mgNoErr);
    EXPECT_EQ(DSMaxMem(), 0);
}

TEST_F(MemoryTest, VerboseHeapCheckReports) {
    EXPECT_EQ(DSHeapCheck(1), mgNoErr);
    auto all = m_reports.all();
    ASSERT_EQ(all.size(), 3u);
    const std::regex free("Free: totSize [0-9]+, maxSize [0-9]+, nBlocks 0");
    EXPECT_TRUE(std::regex_match(all[0].text, free)) << all[0].text;
    EXPECT_TRUE(std::regex_match(all[1].text, std::regex("Allocated: totSize [0-9]+, maxSize 0"))) << all[1].text;
    EXPECT_EQ(all[2].text, "    nPointers 0, nUnlockedHdls 0, nLockedHdls 0");
    m_reports.clear();
    EXPECT_EQ(DSHeapCheckIfChecking(), mgNoErr);
    EXPECT_EQ(m_reports.count(), 0u);
    // Gives its three reports although gMemoryDebugger is off, where DSHeapCheckIfChecking just
    // stayed silent, and leaves the flag off afterwards.
    ForcedHeapCheck();
    EXPECT_EQ(m_reports.count(kDPrintf), 3u);
    EXPECT_FALSE(gMemoryDebugger);
}

TEST_F(MemoryTest, MemoryCheckingFindsNothingInAHealthyZone) {
    gMemoryDebugger = true;
    std::vector<UHandle> handles;
    for (int i = 0; i < 20; ++i)
        handles.push_back(DSNewHandle(i));
    UPtr p = DSNewPtr(7);
    for (UHandle h : handles)
        DSDisposeHandle(h);
    DSDisposePtr(p);
    EXPECT_EQ(DSHeapCheckIfChecking(), mgNoErr);
    // Switched off by hand, since the flag is global and would stay on for the tests that follow.
    gMemoryDebugger = false;
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

int gChecks = 0;
void CountCheck() {
    ++gChecks;
}

TEST_F(MemoryTest, BlockHelpers) {
    SetMemoryCheckFunc(CountCheck);
    gChecks = 0;
    char buf[] = "0123456789";
    // The source comes first, then the destination. Five bytes move up by two over themselves; a
    // plain forward copy would read bytes it had already overwritten and repeat "01".
    MoveBlock(buf, buf + 2, 5);
    EXPECT_STREQ(buf, "0101234789");
    MoveBlock(buf + 3, buf, 4);
    EXPECT_STREQ(buf, "1234234789");
    MoveBlock(buf, buf + 1, 0);
    // A move of 0 bytes does not call the check function, so three moves give two calls.
    EXPECT_EQ(gChecks, 2);
    ClearMem(buf + 8, 2);
    EXPECT_EQ(std::string(buf, 10), std::string("12342347\0\0", 10));
    EXPECT_EQ(gChecks, 3);
    SetMemoryCheckFunc(nullptr);
}

// Every size around the short moves, forwards and backwards over the same
// bytes by every shift and from unaligned places: memmove's result, and one
// check call per move.
TEST_F(MemoryTest, MovesOfEverySizeOverlappingOrNotAsMemmove) {
    SetMemoryCheckFunc(CountCheck);
    gChecks = 0;
    int moves = 0;
    // The furthest byte written is 23 + 40 - 1 = 62 of 80, which leaves bytes behind every move to
    // show an overrun. The loops make 40 * 8 * 24 = 7680 moves, those onto the same place
    // included.
    for (uint32_t n = 1; n <= 40; ++n) {
        for (int from = 0; from < 8; ++from) {
            for (int to = 0; to < 24; ++to) {
                uChar buf[80], expected[80];
                for (int i = 0; i < 80; ++i)
                    buf[i] = expected[i] = uChar(i * 7 + 1);
                MoveBlock(buf + from, buf + to, n);
                // memmove takes the destination first, the reverse of MoveBlock's order.
                std::memmove(expected + to, expected + from, n);
                ++moves;
                ASSERT_EQ(std::memcmp(buf, expected, sizeof buf), 0) << n << " bytes from " << from << " to " << to;
            }
        }
    }
    EXPECT_EQ(gChecks, moves);
    SetMemoryCheckFunc(nullptr);
}

TEST_F(MemoryTest, SwapBlockAlignedAndNot) {
    for (int shiftA : {0, 1, 2, 3}) {
        for (int shiftB : {0, 1, 3}) {
            for (uint32_t n : {0u, 1u, 3u, 4u, 7u, 13u}) {
                // Both arrays are aligned, so the shifts alone decide which spans are unaligned,
                // and whether the two are so in the same way.
                alignas(16) uChar a[32], b[32];
                for (int i = 0; i < 32; ++i) {
                    a[i] = uChar(i);
                    b[i] = uChar(100 + i);
                }
                // With shifts 1 and 3 and n = 4, a[1..4] becomes 103 to 106 and b[3..6] becomes 1
                // to 4.
                SwapBlock(a + shiftA, b + shiftB, n);
                for (uint32_t i = 0; i < n; ++i) {
                    ASSERT_EQ(a[shiftA + i], 100 + shiftB + i);
                    ASSERT_EQ(b[shiftB + i], shiftA + i);
                }
                // The first byte behind each span must keep its value, which catches a swap that
                // rounds the count up to whole words; with n = 0 it shows that nothing was
                // touched.
                ASSERT_EQ(a[shiftA + n], shiftA + n);
                ASSERT_EQ(b[shiftB + n], 100 + shiftB + n);
            }
        }
    }
}

TEST_F(MemoryTest, TrackersRecordWhileTrackingIsOn) {
    AllocTracker* handles = NewAllocTracker();
    AllocTracker* pointers = NewAllocTracker();
    MemSetTrackers(handles, pointers);
    UHandle h = DSNewHandle(3);
    UPtr p = DSNewPtr(5);
    EXPECT_EQ(handles->VerifyItem(reinterpret_cast<intptr_t>(h)), 1);
    EXPECT_EQ(pointers->VerifyItem(reinterpret_cast<intptr_t>(p)), 1);
    MemSetTracking(false);
    UHandle untracked = DSNewHandle(3);
    // Still 1: the handle made while tracking was off is not counted, though the trackers stayed
    // in place.
    EXPECT_EQ(handles->GetNumUnreleasedObjs(), 1);
    MemSetTracking(true);
    DSDisposeHandle(h);
    DSDisposePtr(p);
    EXPECT_EQ(handles->GetNumUnreleasedObjs(), 0);
    EXPECT_EQ(pointers->GetNumUnreleasedObjs(), 0);
    DSDisposeHandle(untracked);
    MemSetTrackers(nullptr, nullptr);
}

TEST_F(MemoryTest, ZBHandleHoldsOneHandle) {
    UHandle first = DSNewHandle(1);
    UHandle second = DSNewHandle(1);
    {
        ZBHandle holder(first);
        EXPECT_EQ(holder.Get(), first);
        EXPECT_EQ(holder.Detach(), first);
        holder.Attach(first);
        EXPECT_EQ(m_reports.count(), 0u);
        // Attaching to a full holder reports an abort but still replaces the handle. The holder
        // does not dispose the one it drops, so `first` is left for the test to dispose.
        holder.Attach(second);
        EXPECT_EQ(m_reports.last().text, "Can't attach to non null ZBHandle.");
        EXPECT_EQ(m_reports.last().level, kDAbort);
        EXPECT_EQ(holder.Get(), second);
    }
    // The holder disposed `second` when it left its scope, so disposing it here again would be
    // wrong.
    EXPECT_EQ(DSCheckHandle(second), mZoneErr);
    DSDisposeHandle(first);
}

}  // namespace ZB_FILE_LOCAL
