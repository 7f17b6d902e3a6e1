// Real-time FIFOs over the test FIFO library: creating and opening by name,
// transfers of values and arrays, refused arrays, deleting one or every
// refnum of a FIFO, the data space's cleanup, and a library that lacks an
// entry point.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diagram/fifo/FifoServices.h"
#include "diagram/fifo/FifoTestSupport.h"
#include "execsupp/fileio/RefnumValidity.h"

namespace ZB_FILE_LOCAL {

using fifo_test::FifoShape;
using fifo_test::FifoTest;

// Runs the FIFO calls against a real loadable test library, which counts what reaches it and can
// be told to misbehave. The counts let a test tell a call refused beforehand from one the library
// answered. Tests that need a library with an entry missing use the base fixture directly, since
// this one places and binds the complete library before each test.
class FifoLibraryTest : public FifoTest {
protected:
    void SetUp() override {
        FifoTest::SetUp();
        // The library must be in place before the initialisation, which loads it and binds its
        // entries.
        PlaceLibrary();
        ASSERT_EQ(RTFIFOSysInit(), mgNoErr);
    }

    // An array handle of int32 values after a header of the size.
    static UHandle Array(std::vector<int32_t> const& values, int32_t length, uint32_t header = 4) {
        // The count is a 32-bit word at offset 0 and the values start after the header: three
        // values after a header of 8 take 20 bytes. The count is given apart from the values, so a
        // test can write one that doesn't match them.
        UHandle h = DSNewHClr(header + static_cast<uint32_t>(values.size() * sizeof(int32_t)));
        std::memcpy(*h, &length, sizeof length);
        if (!values.empty())
            std::memcpy(*h + header, values.data(), values.size() * sizeof(int32_t));
        return h;
    }
    // Copies the bytes out instead of casting the pointer, so the offset needs no particular
    // alignment.
    static int32_t Word(UHandle h, uint32_t offset) {
        int32_t w = 0;
        std::memcpy(&w, *h + offset, sizeof w);
        return w;
    }
};

TEST_F(FifoLibraryTest, AllEntriesBindAndFailedCreationsReportMemory) {
    for (int e = 0; e < kFifoEntryCount; ++e)
        EXPECT_FALSE(FifoEntryOnFallback(static_cast<FifoEntry>(e))) << gFIFODLLEntryNames[e];
    // With all entries bound, a creation that fails is taken as lack of memory. When an entry is
    // missing the same function gives kFifoNoLibrary.
    EXPECT_EQ(FifoDefaultCreateFailErr(), mFullErr);
    Control<void (*)(int32_t)>("TestFifoFailCreates")(1);
    MagicCookie_t refnum = 0;
    EXPECT_EQ(Create("A", &refnum), mFullErr);
    // The failed creation must not leave its name behind, or a later open would find a FIFO that
    // doesn't exist.
    EXPECT_TRUE(FIFOID::M_fifoNameMap().empty());
}

TEST_F(FifoLibraryTest, CreatesAndOpensByName) {
    MagicCookie_t first = 0;
    uint8_t created = 0;
    ASSERT_EQ(Create("A", &first, &created), mgNoErr);
    EXPECT_EQ(created, 1);
    // Each row is tried while the first FIFO "A" is open. An existing name matches on type key and
    // bytes per element: 2 values of 8 bytes equal 4 of 4, but 2 of 4 don't. A wrong type gives
    // one error when creating is allowed and another when only opening. In the 2 GB row 0x10000 *
    // 0x10000 is 2^32, which would wrap to 0 in 32 bits.
    struct Case {
        char const* what;
        char const* name;
        bool createIfMissing;
        uint32_t typeKey;
        int32_t values;
        int32_t depth;
        int32_t valueSize;
        MgErr err;
        uint8_t created;
    } const cases[] = {
        {"the same FIFO again", "A", true, 7, 4, 4, 4, mgNoErr, 0},
        {"the same FIFO, open only", "A", false, 7, 4, 4, 4, mgNoErr, 0},
        {"another type, create", "A", true, 8, 4, 4, 4, kFifoElementMismatch, 0},
        {"another type, open only", "A", false, 8, 4, 4, 4, kFifoTypeMismatch, 0},
        {"another element size", "A", true, 7, 2, 4, 4, kFifoElementMismatch, 0},
        {"same bytes, other split", "A", true, 7, 2, 4, 8, mgNoErr, 0},
        {"missing name, open only", "B", false, 7, 4, 4, 4, kFifoNameNotFound, 0},
        {"empty name, open only", "", false, 7, 4, 4, 4, kFifoNameNotFound, 0},
        {"no name, open only", nullptr, false, 7, 4, 4, 4, kFifoNoNameNotFound, 0},
        {"empty name", "", true, 7, 4, 4, 4, mgNoErr, 1},
        {"no name", nullptr, true, 7, 4, 4, 4, mgNoErr, 1},
        {"depth 0", "C", true, 7, 4, 0, 4, kFifoBadDimensions, 0},
        {"value size 0", "C", true, 7, 4, 4, 0, kFifoBadDimensions, 0},
        {"no values", "C", true, 7, 0, 4, 4, kFifoBadDimensions, 0},
        {"an element past 2 GB", "C", true, 7, 0x10000, 4, 0x10000, kFifoBadDimensions, 0},
    };
    std::vector<MagicCookie_t> refnums{first};
    for (Case const& c : cases) {
        FifoShape shape;
        shape.typeKey = c.typeKey;
        shape.values = c.values;
        shape.depth = c.depth;
        shape.valueSize = c.valueSize;
        // Refnum and flag start with values no failure should leave, so the checks prove that a
        // failed call sets both to 0.
        MagicCookie_t refnum = 1;
        uint8_t flag = 9;
        EXPECT_EQ(Create(c.name, &refnum, &flag, shape, c.createIfMissing), c.err) << c.what;
        EXPECT_EQ(flag, c.created) << c.what;
        EXPECT_EQ(refnum != 0, c.err == mgNoErr) << c.what;
        if (refnum)
            refnums.push_back(refnum);
    }
    // One named FIFO and two unnamed ones; failed opens left no instance.
    EXPECT_EQ(FIFOID::M_fifoNameMap().size(), 1u);
    // Creates are the first "A", the empty name and the missing name. An empty name is never
    // shared, so it makes a new FIFO just as a null one does.
    EXPECT_EQ(Count(kCountCreates), 3);
    // Six refnums are open: four on "A" and one on each unnamed FIFO. A surplus here would mean
    // that a refused open kept its instance.
    EXPECT_EQ(Count(kCountInstances) - Count(kCountInstanceDestroys), static_cast<int32_t>(refnums.size()));
    // Refnums of the one named FIFO share its elements.
    EXPECT_EQ(Write(refnums[0], 41), mgNoErr);
    // One read delivers a whole element, four values, even though only the first is checked.
    int32_t value[4] = {};
    uint8_t timedOut = 1;
    EXPECT_EQ(Read(refnums[1], value, &timedOut), mgNoErr);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(value[0], 41);
    for (MagicCookie_t r : refnums)
        EXPECT_EQ(Delete(r), mgNoErr);
    // Six deletes but three destroys: a FIFO goes only with the last of its refnums.
    EXPECT_EQ(Count(kCountDestroys), 3);
    EXPECT_TRUE(FIFOID::M_fifoNameMap().empty());
}

TEST_F(FifoLibraryTest, ForeignAndDeletedRefnumsAreRefusedAsTimedOut) {
    MagicCookie_t refnum = 0;
    ASSERT_EQ(Create("A", &refnum), mgNoErr);
    MagicCookieJar other = MCNewJar();
    uintptr_t word = 0;
    // A valid cookie from another jar: it exists, but not as a FIFO refnum.
    MagicCookie_t const foreign = MCNewCookie(other, &word);
    int32_t value = 0;
    // Three kinds of bad refnum: one from another jar, one never handed out, and zero.
    for (MagicCookie_t bad : {foreign, refnum + 1, MagicCookie_t{0}}) {
        uint8_t timedOut = 0;
        EXPECT_EQ(Read(bad, &value, &timedOut), kFifoBadRefnum);
        // A refused read also sets the timed-out flag, so a diagram that looks only at the flag
        // doesn't take the value as read. A refused write leaves the flag at 0.
        EXPECT_EQ(timedOut, 1);
        timedOut = 0;
        EXPECT_EQ(Write(bad, 1, &timedOut), kFifoBadRefnum);
        EXPECT_EQ(timedOut, 0);
        EXPECT_EQ(Delete(bad), kFifoBadRefnum);
    }
    // Refusal happens before the library is called, so it has counted no transfers.
    EXPECT_EQ(Count(kCountReads) + Count(kCountWrites), 0);
    // The general refnum check doesn't know FIFOs until their services are installed; the same
    // valid refnum gives 0 here and 1 two lines further on.
    EXPECT_EQ(IsARefnumOfKind(nullptr, refnum, 33, 0), 0);
    ASSERT_EQ(InstallFIFOServices(), mgNoErr);
    EXPECT_EQ(IsARefnumOfKind(nullptr, refnum, 33, 0), 1);
    EXPECT_EQ(IsARefnumOfKind(nullptr, foreign, 33, 0), 0);
    EXPECT_EQ(Delete(refnum), mgNoErr);
    EXPECT_EQ(IsARefnumOfKind(nullptr, refnum, 33, 0), 0);
    uint8_t timedOut = 0;
    EXPECT_EQ(Read(refnum, &value, &timedOut), kFifoBadRefnum);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(Delete(refnum), kFifoBadRefnum);
    // The cookie goes before the jar it came from.
    MCDisposeCookie(other, foreign, nullptr);
    MCDisposeJar(other);
}

TEST_F(FifoLibraryTest, TransfersTimeOutAndPassTheLibrarysErrors) {
    MagicCookie_t refnum = 0;
    FifoShape shape;
    // A depth of one makes the FIFO full after a single write, so the second write has to time
    // out.
    shape.depth = 1;
    shape.values = 1;
    ASSERT_EQ(Create("A", &refnum, nullptr, shape), mgNoErr);
    int32_t value = 0;
    uint8_t timedOut = 0;
    // A timeout is not an error: the call returns mgNoErr and only the flag tells that nothing was
    // transferred.
    EXPECT_EQ(Read(refnum, &value, &timedOut, 5), mgNoErr);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(Write(refnum, 3), mgNoErr);
    timedOut = 0;
    EXPECT_EQ(Write(refnum, 4, &timedOut, 5), mgNoErr);
    EXPECT_EQ(timedOut, 1);
    // Starts at 9 so that the 0 seen afterwards must have been written: the only element has just
    // been taken.
    uint32_t remaining = 9;
    EXPECT_EQ(RTFIFORead(&refnum, &value, &timedOut, 0, &remaining, 0), mgNoErr);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(remaining, 0u);
    // An unusual code, to show that the library's errors are passed on as they are and not mapped
    // to one of the caller's own.
    Control<void (*)(int32_t)>("TestFifoInjectError")(-77);
    EXPECT_EQ(Read(refnum, &value, &timedOut), -77);
    // Reset and unreserve hand their word on and report 0 whatever the library says.
    EXPECT_EQ(RTFIFOReset(11), mgNoErr);
    EXPECT_EQ(Control<uint32_t (*)()>("TestFifoLastWord")(), 11u);
    EXPECT_EQ(RTFIFOUnreserve(12), mgNoErr);
    EXPECT_EQ(Control<uint32_t (*)()>("TestFifoLastWord")(), 12u);
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

TEST_F(FifoLibraryTest, ArraysCountValuesAndGrowTheirHandles) {
    // The offset at which the values are expected for each header. A header of 8 moves them to 8,
    // while 6 gives 4, the same as a header of 4.
    struct Case {
        int32_t header;
        uint32_t offset;
    } const cases[] = {{4, 4}, {8, 8}, {6, 4}};
    for (Case const& c : cases) {
        FifoShape shape;
        shape.header = c.header;
        MagicCookie_t refnum = 0;
        ASSERT_EQ(Create("A", &refnum, nullptr, shape), mgNoErr);
        UHandle out = Array({5, 6, 7}, 3, c.offset);
        EXPECT_EQ(RTFIFOWriteArray(&refnum, out, nullptr, 0, nullptr, 0), mgNoErr);
        UHandle in = nullptr;
        uint8_t timedOut = 1;
        EXPECT_EQ(RTFIFOReadArray(&refnum, &in, &timedOut, 0, nullptr, 0), mgNoErr) << c.header;
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(timedOut, 0);
        // The handle gets room for a full element whatever arrived: with a header of 8 that is 8 +
        // 4 * 4 = 24 bytes, although only three values were sent.
        EXPECT_GE(DSGetHandleSize(in), static_cast<int32_t>(c.offset + 16));
        EXPECT_EQ(Word(in, 0), 3) << c.header;
        EXPECT_EQ(Word(in, c.offset), 5);
        EXPECT_EQ(Word(in, c.offset + 8), 7);
        // A null handle sends an empty array; a small handle grows.
        EXPECT_EQ(RTFIFOWriteArray(&refnum, nullptr, nullptr, 0, nullptr, 0), mgNoErr);
        // Cut down to the count word alone. The next read must enlarge it again before the library
        // fills it, even though the array that arrives is empty.
        ASSERT_EQ(DSSetHandleSize(in, 4), mgNoErr);
        EXPECT_EQ(RTFIFOReadArray(&refnum, &in, &timedOut, 0, nullptr, 0), mgNoErr);
        EXPECT_EQ(Word(in, 0), 0);
        EXPECT_GE(DSGetHandleSize(in), static_cast<int32_t>(c.offset + 16));
        DSDisposeHandle(out);
        DSDisposeHandle(in);
        EXPECT_EQ(Delete(refnum), mgNoErr);
    }
}

TEST_F(FifoLibraryTest, OversizedArraysAreRefusedBeforeTheLibrary) {
    MagicCookie_t refnum = 0;
    ASSERT_EQ(Create("A", &refnum), mgNoErr);
    // An element holds 4 values. 0x40000001 values of 4 bytes come to 0x100000004, which is 4 in
    // 32 bits and would look like a single value. In the last row the count fits the element but
    // the handle holds only two values, so a copy would run past its end.
    struct Case {
        char const* what;
        int32_t length;
        size_t held;
    } const cases[] = {
        {"more values than an element", 5, 5},
        {"a length whose bytes wrap in 32 bits", 0x40000001, 4},
        {"a negative length", -1, 4},
        {"more values than the handle holds", 4, 2},
    };
    for (Case const& c : cases) {
        UHandle h = Array(std::vector<int32_t>(c.held, 1), c.length);
        uint8_t timedOut = 0;
        EXPECT_EQ(RTFIFOWriteArray(&refnum, h, &timedOut, 0, nullptr, 0), mgArgErr) << c.what;
        DSDisposeHandle(h);
    }
    EXPECT_EQ(Count(kCountWrites), 0);
    // Exactly as many values as an element holds: the limit itself is allowed, and the count of 1
    // shows that accepted writes do get counted.
    UHandle full = Array({1, 2, 3, 4}, 4);
    EXPECT_EQ(RTFIFOWriteArray(&refnum, full, nullptr, 0, nullptr, 0), mgNoErr);
    EXPECT_EQ(Count(kCountWrites), 1);
    DSDisposeHandle(full);
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

TEST_F(FifoLibraryTest, ArrayReadsNeverCountMoreThanAnElement) {
    MagicCookie_t refnum = 0;
    FifoShape shape;
    shape.header = 4;
    ASSERT_EQ(Create("A", &refnum, nullptr, shape), mgNoErr);
    UHandle out = Array({1, 2}, 2);
    ASSERT_EQ(RTFIFOWriteArray(&refnum, out, nullptr, 0, nullptr, 0), mgNoErr);
    // Makes the library claim far more than it delivered. The caller must not trust that number
    // for the array's length.
    Control<void (*)(uint32_t)>("TestFifoOverstateReads")(1000);
    UHandle in = nullptr;
    EXPECT_EQ(RTFIFOReadArray(&refnum, &in, nullptr, 0, nullptr, 0), mgNoErr);
    ASSERT_NE(in, nullptr);
    // The claim is cut to the 4 values an element can hold, not to the 2 that were sent. A larger
    // count would let readers of the array run past the handle.
    EXPECT_EQ(Word(in, 0), 4);
    DSDisposeHandle(out);
    DSDisposeHandle(in);
    EXPECT_EQ(Delete(refnum), mgNoErr);
}

TEST_F(FifoLibraryTest, DeletingAllInvalidatesEveryRefnumAndDestroysOnce) {
    MagicCookie_t refnums[3] = {};
    for (MagicCookie_t& r : refnums)
        ASSERT_EQ(Create("A", &r), mgNoErr);
    MagicCookie_t unrelated = 0;
    ASSERT_EQ(Create("B", &unrelated), mgNoErr);
    // The middle refnum is used to show that deleting all doesn't depend on which one is given.
    EXPECT_EQ(Delete(refnums[1], true), mgNoErr);
    for (MagicCookie_t r : refnums) {
        EXPECT_FALSE(RTFIFOIsValidRefNum(r));
        EXPECT_EQ(Delete(r), kFifoBadRefnum);
    }
    // The FIFO is destroyed once, while hints and instance destroys come once for each of its
    // three refnums. "B" is untouched by any of it.
    EXPECT_EQ(Count(kCountDestroys), 1);
    EXPECT_EQ(Count(kCountHints), 3);
    EXPECT_EQ(Count(kCountInstanceDestroys), 3);
    EXPECT_TRUE(RTFIFOIsValidRefNum(unrelated));
    EXPECT_EQ(FIFOID::M_fifoNameMap().count("A"), 0u);
    EXPECT_EQ(Delete(unrelated), mgNoErr);
}

TEST_F(FifoLibraryTest, TheDataSpacesCleanupDeletesItsRefnums) {
    MagicCookie_t named = 0, unnamed = 0;
    ASSERT_EQ(Create("A", &named), mgNoErr);
    ASSERT_EQ(Create(nullptr, &unnamed), mgNoErr);
    // Creating a FIFO also registers its delete with the data space, which is what finds the two
    // refnums in the next step; no test code deletes them.
    EXPECT_EQ(CleanupModeOf(RTFIFODeleteByRefNum, named), kCleanupOutermostDS);
    RunCleanupProcsForDS(m_vi.DS());
    EXPECT_FALSE(RTFIFOIsValidRefNum(named));
    EXPECT_FALSE(RTFIFOIsValidRefNum(unnamed));
    EXPECT_EQ(Count(kCountDestroys), 2);
    EXPECT_TRUE(FIFOID::M_fifoNameMap().empty());
    // A deleted refnum's entry is gone: the cleanup finds nothing more.
    MagicCookie_t again = 0;
    ASSERT_EQ(Create("A", &again), mgNoErr);
    EXPECT_EQ(Delete(again), mgNoErr);
    // -1 means no cleanup entry. If one stayed behind, the cleanup would later try to delete a
    // refnum that is already gone.
    EXPECT_EQ(CleanupModeOf(RTFIFODeleteByRefNum, again), -1);
}

using FifoMissingEntryTest = FifoTest;

TEST_F(FifoMissingEntryTest, AnEntryNotFoundKeepsItsFallbackAndEndsTheBinding) {
    // Uses a library that lacks the read entry. The fixture's alias skips the complete library,
    // which would otherwise be bound already.
    PlaceLibrary(ZB_TEST_FIFO_LIBRARY_NOREAD);
    EXPECT_EQ(RTFIFOSysInit(), kExtCodeSymbolNotFound);
    EXPECT_TRUE(m_reports.contains("Couldn't load the required RT FIFO library functions"));
    // The library stays loaded: no new attempt.
    EXPECT_EQ(RTFIFOSysInit(), mgNoErr);
    EXPECT_EQ(FifoDefaultCreateFailErr(), kFifoNoLibrary);
    // Entries are bound in the order of the enum and the first one missing ends it, so everything
    // from kFifoRead on keeps its fallback.
    for (int e = 0; e < kFifoEntryCount; ++e)
        EXPECT_EQ(FifoEntryOnFallback(static_cast<FifoEntry>(e)), e >= kFifoRead) << gFIFODLLEntryNames[e];
    MagicCookie_t refnum = 0;
    // Creating still works, because its entry comes before the missing one and was bound.
    ASSERT_EQ(Create("A", &refnum), mgNoErr);
    int32_t value = 0;
    uint8_t timedOut = 0;
    EXPECT_EQ(Read(refnum, &value, &timedOut), kFifoNoLibrary);
    // The fallback for a read sets the flag too, so a missing library looks like a read that
    // brought no value.
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(Write(refnum, 1), kFifoNoLibrary);
    // The write was answered by its fallback and never reached the library.
    EXPECT_EQ(Count(kCountWrites), 0);
    EXPECT_EQ(Delete(refnum), mgNoErr);
    EXPECT_EQ(Count(kCountDestroys), 1);
}

}  // namespace ZB_FILE_LOCAL
