// The seventeen copy routines of front-panel data objects, chosen by the
// record's copy-routine byte, and the refusal of an index past the table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/dataspace/CopyRoutines.h"
#include "manager/path/PathManager.h"
#include "manager/text/StringSupport.h"
#include "objmgr/sessions/GenericSessions.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;

// Drives the entries of gDCOCopyRoutines on small values built by the tests, then checks the
// destination, the returned code and, for some refusals, the captured reports. A Routine makes a
// test VI with one data object, and its Copy calls the table entry directly; the last test goes
// through CopyDCOValue instead, which picks the entry from the record. Routines that work on
// handles receive the address of the handle, not the handle, so that they can replace a null
// destination. The tests own the handles they make or get back and release them at the end.
class CopyRoutinesTest : public testing::Test {
protected:
    DataServicesScope m_services;
    HookScope m_hooks;
    CapturedReports m_reports;
};

// Release detaches the handle from its holder, so the caller owns it and must dispose of it or
// store it in something that is disposed of.
LStrHandle NewLStr(std::string const& text) {
    return HeldLStr(text).release();
}

void Dispose(void* h) {
    DSDisposeHandle(static_cast<UHandle>(h));
}

// A one-dimensional flat array of int32: its length word, then the values.
DSHandle Int32Array(std::vector<int32_t> const& values) {
    // Four bytes for the count and four per value: {1, 2, 3} takes 16 bytes, with 3 in the first
    // word.
    DSHandle h = DSNewHClr(static_cast<uint32_t>(4 + 4 * values.size()));
    auto* const words = reinterpret_cast<int32_t*>(*h);
    words[0] = static_cast<int32_t>(values.size());
    std::memcpy(words + 1, values.data(), 4 * values.size());
    return h;
}

std::vector<int32_t> Int32s(DSHandle h) {
    // A null handle reads as no values; otherwise the count word alone decides how far the read
    // goes.
    if (!h)
        return {};
    auto const* const words = reinterpret_cast<int32_t const*>(*h);
    return std::vector<int32_t>(words + 1, words + 1 + words[0]);
}

// The routine of index i for a DCO of the value type, on a data space of
// the test.
struct Routine {
    // Must stay declared before record: members are initialized in declaration order, and record
    // is taken from vi.
    TestVI vi;
    DCORecord* record;
    // The value type matters to the typed routines, such as 0, 11 and 16; the tests of 12 and 14
    // pass TDRInt32 although their data has another shape.
    explicit Routine(TDR const& value) : vi([&] {
        VISpec spec;
        spec.dcos = {DCOSpec{value}};
        return spec;
    }()), record(vi.Dco(0)) {}
    // The index goes into the table unchecked, so it must be 0 to 16. It is also stored in the
    // record, so the record agrees with the routine called.
    MgErr Copy(uint8_t index, void* src, void* dst) {
        record->copyRoutine = index;
        return gDCOCopyRoutines[index](vi.H(), record, src, dst);
    }
};

// The offsets count bytes from the start of the record, even the one named as a word. The int32
// arrays here use 4, 1, 4: a 4-byte header, one dimension, 4-byte elements, so three values make 4
// + 3 * 4 = 16 bytes.
void SetFlatArrayBytes(DCORecord* record, uint8_t headerSize, uint8_t dims, int32_t eltSize) {
    auto* const bytes = reinterpret_cast<uint8_t*>(record);
    bytes[kDCOByteHeaderSize] = headerSize;
    bytes[kDCOByteDims] = dims;
    std::memcpy(bytes + kDCOWordEltSize, &eltSize, 4);
}

TEST_F(CopyRoutinesTest, TheScalarAndFlatRoutinesMoveTheirBytes) {
    struct Case {
        uint8_t index;
        int32_t flatCount; // word 16, for routine 6
        size_t moved;
    };
    // Routines 1 to 5 have fixed sizes and run with a count of 0; routine 6 takes its size from
    // the record, so it runs with three counts.
    Case const cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 0, 4}, {4, 0, 8}, {5, 0, 16}, {6, 5, 5}, {6, 32, 32}, {6, 40, 40}};
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.index));
        SCOPED_TRACE(c.flatCount);
        Routine r{TDRInt32()};
        r.record->eltOffset = c.flatCount;
        uint8_t src[48];
        uint8_t dst[48];
        // The source bytes are 1 to 48 and never equal the 0xEE filler, so a byte moved past the
        // expected size shows up as a change.
        for (int i = 0; i < 48; ++i) {
            src[i] = static_cast<uint8_t>(i + 1);
            dst[i] = 0xEE;
        }
        EXPECT_EQ(r.Copy(c.index, src, dst), mgNoErr);
        for (size_t i = 0; i < 48; ++i)
            EXPECT_EQ(dst[i], i < c.moved ? src[i] : 0xEE) << i;
    }
}

TEST_F(CopyRoutinesTest, TheHandleRoutinesCopyIntoTheDestinationHandle) {
    {
        SCOPED_TRACE("0: a deep copy of the value's type");
        Routine r{TDRString()};
        LStrHandle src = NewLStr("deep");
        LStrHandle dst = nullptr;
        EXPECT_EQ(r.Copy(0, &src, &dst), mgNoErr);
        ASSERT_NE(dst, nullptr);
        // A shared handle would be disposed of twice below.
        EXPECT_NE(dst, src);
        EXPECT_EQ(LStrText(dst), "deep");
        Dispose(src);
        Dispose(dst);
    }
    {
        SCOPED_TRACE("7: the string");
        Routine r{TDRString()};
        LStrHandle src = NewLStr("text");
        // The old text has 15 characters and the new one 4, so the check fails if the old length
        // or tail survives.
        LStrHandle dst = NewLStr("longer old text");
        EXPECT_EQ(r.Copy(7, &src, &dst), mgNoErr);
        EXPECT_EQ(LStrText(dst), "text");
        Dispose(src);
        Dispose(dst);
    }
    {
        SCOPED_TRACE("8: the path");
        Routine r{TDRPath()};
        Path_t** src = NewPath(0, {"c", "dir"});
        Path_t** dst = nullptr;
        EXPECT_EQ(r.Copy(8, &src, &dst), mgNoErr);
        ASSERT_NE(dst, nullptr);
        EXPECT_TRUE(FPathEqual(src, dst));
        FDestroyPath(&src);
        FDestroyPath(&dst);
    }
    {
        SCOPED_TRACE("9: a flat array, resized");
        Routine r{TDRInt32()};
        SetFlatArrayBytes(r.record, 4, 1, 4);
        DSHandle src = Int32Array({1, 2, 3});
        DSHandle dst = nullptr;
        EXPECT_EQ(r.Copy(9, &src, &dst), mgNoErr);
        EXPECT_EQ(Int32s(dst), (std::vector<int32_t>{1, 2, 3}));
        Dispose(src);
        Dispose(dst);
    }
}

TEST_F(CopyRoutinesTest, FixedBoundDataMovesIntoTheExistingBlockOnly) {
    Routine r{TDRInt32()};
    SetFlatArrayBytes(r.record, 4, 1, 4);
    DSHandle src = Int32Array({4, 5});
    DSHandle dst = Int32Array({0, 0});
    // The handle stays the same even if its block moves, so the block's address is kept to detect
    // a resize.
    UPtr const block = *dst;
    EXPECT_EQ(r.Copy(10, &src, &dst), mgNoErr);
    EXPECT_EQ(*dst, block) << "not resized";
    EXPECT_EQ(Int32s(dst), (std::vector<int32_t>{4, 5}));

    DSHandle none = nullptr;
    EXPECT_EQ(r.Copy(10, &none, &dst), mgNoErr) << "a null source copies nothing";
    EXPECT_EQ(Int32s(dst), (std::vector<int32_t>{4, 5}));
    EXPECT_TRUE(m_reports.contains("NULL source handle ??? why"));
    EXPECT_EQ(m_reports.last().level, kDPrintf);

    // Three values need 16 bytes and the destination has room for 8. The copy must be refused
    // before anything is written, so small still holds its 9.
    DSHandle small = Int32Array({9});
    DSHandle big = Int32Array({1, 2, 3});
    EXPECT_EQ(r.Copy(10, &big, &small), mgArgErr) << "the destination block is too small";
    EXPECT_EQ(Int32s(small), (std::vector<int32_t>{9}));

    // A fixed-bound string: count and text into the existing block.
    LStrHandle text = NewLStr("abc");
    LStrHandle room = NewLStr("xyz");
    EXPECT_EQ(r.Copy(13, &text, &room), mgNoErr);
    EXPECT_EQ(LStrText(room), "abc");
    LStrHandle nullText = nullptr;
    EXPECT_EQ(r.Copy(13, &nullText, &room), mgNoErr);
    EXPECT_EQ(LStrText(room), "abc");
    // Six characters do not fit the block made for three.
    LStrHandle longer = NewLStr("abcdef");
    EXPECT_EQ(r.Copy(13, &longer, &room), mgArgErr);
    for (void* h : {static_cast<void*>(src), static_cast<void*>(dst), static_cast<void*>(small),
                    static_cast<void*>(big), static_cast<void*>(text), static_cast<void*>(room),
                    static_cast<void*>(longer)})
        Dispose(h);
}

// Routine 12 gets only untyped pointers, so field order and alignment must match the layout it
// reads.
struct ErrorCluster {
    uint8_t status;
    int32_t code;
    LStrHandle source;
};

TEST_F(CopyRoutinesTest, TheErrorClusterCopiesStatusCodeAndSource) {
    Routine r{TDRInt32()};
    ErrorCluster src{1, 5003, NewLStr("Open File")};
    ErrorCluster dst{0, 0, nullptr};
    EXPECT_EQ(r.Copy(12, &src, &dst), mgNoErr);
    EXPECT_EQ(dst.status, 1);
    EXPECT_EQ(dst.code, 5003);
    EXPECT_EQ(LStrText(dst.source), "Open File");
    EXPECT_NE(dst.source, src.source);
    Dispose(src.source);
    Dispose(dst.source);
}

LStrArrayHandle StringArray(std::vector<std::string> const& texts) {
    LStrArrayHandle a = nullptr;
    // The array is sized first, because the element slots must exist before the strings are stored
    // in them.
    EXPECT_EQ(LStrArraySetSize(&a, static_cast<int32_t>(texts.size())), mgNoErr);
    for (size_t i = 0; i < texts.size(); ++i)
        (*a)->elt[i] = NewLStr(texts[i]);
    return a;
}

TEST_F(CopyRoutinesTest, AnArrayOfStringsTakesTheSourcesCount) {
    Routine r{TDRInt32()};
    LStrArrayHandle src = StringArray({"one", "two"});
    // The destination starts with more strings than the source, so its count has to drop from 3 to
    // 2.
    LStrArrayHandle dst = StringArray({"a", "b", "c"});
    EXPECT_EQ(r.Copy(14, &src, &dst), mgNoErr);
    ASSERT_NE(dst, nullptr);
    ASSERT_EQ((*dst)->dimSize, 2);
    EXPECT_EQ(LStrText((*dst)->elt[0]), "one");
    EXPECT_EQ(LStrText((*dst)->elt[1]), "two");
    EXPECT_NE((*dst)->elt[0], (*src)->elt[0]);

    LStrArrayHandle empty = nullptr;
    EXPECT_EQ(r.Copy(14, &empty, &dst), mgNoErr);
    EXPECT_EQ(dst, nullptr) << "an empty source leaves the destination null";
    LStrArraySetSize(&src, 0);
}

// The 100 is added only if both the data space and the record arrive, so 5 becomes 105; the
// unusual result 77 shows that the return value is passed through.
MgErr CustomCopy(DSHeader* ds, DCORecord* record, void* src, void* dst) {
    *static_cast<int32_t*>(dst) = *static_cast<int32_t*>(src) + (ds && record ? 100 : 0);
    return 77;
}

TEST_F(CopyRoutinesTest, TheCustomCopyIsTheCodeAtItsOffset) {
    Routine r{TDRInt32()};
    constexpr int32_t kOffset = 0x40;
    // The base is set 0x40 below the function, so base plus the offset stored in the record gives
    // exactly its address.
    r.vi.H()->codeBase = reinterpret_cast<uintptr_t>(&CustomCopy) - kOffset;
    std::memcpy(reinterpret_cast<uint8_t*>(r.record) + kDCOWordCustomCopy, &kOffset, 4);
    int32_t src = 5;
    int32_t dst = 0;
    EXPECT_EQ(r.Copy(15, &src, &dst), 77);
    EXPECT_EQ(dst, 105);
    r.vi.H()->codeBase = 0;
    EXPECT_EQ(r.Copy(15, &src, &dst), mgArgErr) << "without code";
}

TEST_F(CopyRoutinesTest, TypedRoutinesRefuseOtherTypes) {
    int32_t src = 1;
    int32_t dst = 0;
    {
        SCOPED_TRACE("11: a value that is no measurement data");
        Routine r{TDRInt32()};
        EXPECT_EQ(r.Copy(11, &src, &dst), mgArgErr);
        EXPECT_EQ(dst, 0);
    }
    {
        SCOPED_TRACE("16: a refnum copy of a value that is no user-defined refnum");
        Routine r{TDRInt32()};
        // This refusal has its own code, bogusError, unlike the mgArgErr of routine 11.
        EXPECT_EQ(r.Copy(16, &src, &dst), bogusError);
    }
    {
        SCOPED_TRACE("16: a user-defined refnum without a destination");
        Routine r(GMMakeUDRefnumType(20, "CopyKind", "CopyClass"));
        EXPECT_EQ(r.Copy(16, &src, nullptr), mgNoErr);
    }
}

TEST_F(CopyRoutinesTest, MeasurementDataIsCopiedByItsFlavor) {
    Routine r{TDRTimestamp()};
    // Sixteen bytes held in place, so the arrays themselves are passed and not the address of a
    // handle.
    uint32_t src[4] = {1, 2, 3, 4};
    uint32_t dst[4] = {};
    EXPECT_EQ(r.Copy(11, src, dst), mgNoErr);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
}

TEST_F(CopyRoutinesTest, AnIndexPastTheTableIsRefused) {
    Routine r{TDRInt32()};
    // The first index past the table's last, 16. Routine::Copy would read outside the table with
    // it, so the call goes through CopyDCOValue.
    r.record->copyRoutine = 17;
    int32_t src = 1;
    int32_t dst = 0;
    EXPECT_EQ(CopyDCOValue(r.vi.H(), r.record, &src, &dst), mgArgErr);
    EXPECT_EQ(dst, 0);
    EXPECT_TRUE(m_reports.contains("copyProcIdx is out of range fpe->copyProcIdx:17"));
    // The same record works again once its index is valid: routine 3 moves the four bytes of the
    // int32.
    r.record->copyRoutine = 3;
    EXPECT_EQ(CopyDCOValue(r.vi.H(), r.record, &src, &dst), mgNoErr);
    EXPECT_EQ(dst, 1);
}

}  // namespace ZB_FILE_LOCAL
