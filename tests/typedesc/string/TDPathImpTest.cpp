// The path descriptor: default data, release, shrink, flattened paths,
// copies, conversions and comparison.
#include <gtest/gtest.h>

#include "manager/path/FlatPathRecord.h"
#include "support/PathTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/ScalarTestSupport.h"
#include "typedesc/support/StringTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Tests the descriptor whose datum is a handle to a path, stored in a pointer-sized slot. The
// fixture supplies one unbounded descriptor, and each test passes it slots holding a null, an
// empty or a filled path. Ownership is the common thread: operations may allocate a path, empty it
// in place or dispose of it, so the tests release whatever remains in their slots.
class TDPathImpTest : public StringFamilyTest {
protected:
    TDRPath const m_path{nullptr, kTDUnboundedSize};
};

// An empty absolute path is not a null handle: it is a four-byte block with the type and a
// component count of 0.
bool IsEmptyAbsolute(Path_t** p) {
    return p && SizeOf(p) == 4 && (*p)->type == fAbsPath && (*p)->count == 0;
}

// The flattened record of the path.
Bytes Flattened(Path_t** p) {
    // The first call, with a null buffer, only returns the size; the second writes the record into
    // a buffer of that length.
    Bytes out(static_cast<size_t>(FFlattenPath(p, nullptr)));
    FFlattenPath(p, out.data());
    return out;
}

TEST_F(TDPathImpTest, Kind) {
    EXPECT_EQ(m_path.GetTypeCode(), 0x32);
    EXPECT_TRUE(m_path.IsPath() && m_path.IsStringBase() && !m_path.IsString());
    EXPECT_EQ(m_path.DataSizeCore(0), static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(FlatOf(TDRPath(nullptr, Bounded(7))), Desc(0x32, U32(7)));
    EXPECT_NE(TDRPath(nullptr, Bounded(7)), m_path);
    EXPECT_EQ(m_path.GetTDImpPtr()->CmpTD(TDRString(nullptr, kTDUnboundedSize).GetTDImpPtr().get(), 0), 256);
    // Two paths that differ only in their size word give 8, while a string gives 256.
    EXPECT_EQ(m_path.GetTDImpPtr()->CmpTD(TDRPath(nullptr, Bounded(7)).GetTDImpPtr().get(), 0), 8);
}

TEST_F(TDPathImpTest, DefaultReleaseAndShrink) {
    // The slot starts with an invalid address to show that options 0 treats it as uninitialized
    // and overwrites it without following it.
    Path_t** slot = reinterpret_cast<Path_t**>(0x1);
    EXPECT_EQ(m_path.InflateDefData(&slot, 0), mgNoErr);
    EXPECT_TRUE(IsEmptyAbsolute(slot));
    Path_t** const held = slot;
    EXPECT_EQ(m_path.InflateDefData(&slot, 1), mgNoErr);
    // With options 1 the path already in the slot is kept, so the handle itself must not change.
    EXPECT_EQ(slot, held);
    // Without memory: 2, the slot null.
    Path_t** none = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(m_path.InflateDefData(&none, 0), mFullErr);
    // Injection is switched off at once so that the allocations below succeed.
    MemInjectAllocFailures(0);
    EXPECT_EQ(none, nullptr);
    // Release 0 empties in place; release 1 disposes.
    Path_t** two = NewPath(fAbsPath, {"a", "bc"});
    EXPECT_EQ(m_path.GetTDImpPtr()->DeflateData(&two, &two + 1, 0), 0);
    EXPECT_TRUE(IsEmptyAbsolute(two));
    EXPECT_EQ(m_path.GetTDImpPtr()->DeflateData(&two, &two + 1, 1), 0);
    EXPECT_EQ(two, nullptr);
    // Shrink: an empty path gives nothing; one one-letter component, 2.
    EXPECT_EQ(m_path.GetTDImpPtr()->ShrinkData(&slot, &slot + 1, 0), 0);
    Path_t** one = NewPath(fAbsPath, {"a"});
    EXPECT_EQ(m_path.GetTDImpPtr()->ShrinkData(&one, &one + 1, 1), 0);
    // The call with options 1 returned 0 and left the path alone, which is why this one still
    // finds 2 bytes to give back: a length byte and one letter.
    EXPECT_EQ(m_path.GetTDImpPtr()->ShrinkData(&one, &one + 1, 0), 2);
    EXPECT_TRUE(IsEmptyAbsolute(one));
    // Reset empties a path; a null slot stays null.
    Path_t** reset = NewPath(fRelPath, {"x"});
    EXPECT_EQ(m_path.ResetToDefaultData(&reset), mgNoErr);
    EXPECT_TRUE(IsEmptyAbsolute(reset));
    EXPECT_EQ(m_path.ResetToDefaultData(&none), mgNoErr);
    EXPECT_EQ(none, nullptr);
    // Only these three are still allocated; two was disposed of by the release and none was never
    // filled.
    for (Path_t** p : {slot, one, reset})
        FDestroyPath(&p);
}

TEST_F(TDPathImpTest, ReadData) {
    OwnedPath const ab(NewPath(fAbsPath, {"a", "b"}));
    Bytes const one = Flattened(ab.get());
    Bytes broken = one;
    // Changes the tag at the start of the record from PTH0 to PTH1.
    broken[3] = '1';
    // A bad second record costs eight bytes beyond the first record, and the first path stays
    // stored. An error set on entry is passed through and nothing is read. In the last row, -1
    // means that no exact value is required, only a nonzero error.
    struct Case {
        char const* what;
        Bytes in;
        int32_t count;
        int32_t errIn;
        MgErr err;
        int32_t consumed;
        int32_t stored;
    } const cases[] = {
        {"two paths", Cat({one, one}), 2, 0, mgNoErr, 2 * static_cast<int32_t>(one.size()), 2},
        {"second without PTH0", Cat({one, broken}), 2, 0, mCorruptErr, static_cast<int32_t>(one.size()) + 8, 1},
        {"error already set", Cat({one, one}), 2, 5, 5, 0, 0},
        {"no count", one, 0, 0, mgNoErr, 0, 0},
        {"cut body", Bytes(one.begin(), one.end() - 1), 1, 0, -1, -1, 0},
    };
    for (Case const& c : cases) {
        Path_t** slots[2] = {};
        MemInputBuf buf(c.in.data(), static_cast<uint32_t>(c.in.size()));
        TDDataReader reader(&buf, 0, kBigEndianizer);
        int32_t err = c.errIn;
        int32_t const consumed = m_path.GetTDImpPtr()->ReadData(&reader, slots, c.count, &err);
        if (c.err >= 0) {
            EXPECT_EQ(err, c.err) << c.what;
        } else {
            EXPECT_NE(err, 0) << c.what;
        }
        if (c.consumed >= 0) {
            EXPECT_EQ(consumed, c.consumed) << c.what;
        }
        // The returned count must match what really left the buffer, in the failing rows too.
        EXPECT_EQ(static_cast<uint32_t>(consumed), buf.GetBytesRead()) << c.what;
        for (int32_t i = 0; i < 2; ++i) {
            // Stored paths fill the slots from the front, and slots after a failure stay null.
            EXPECT_EQ(slots[i] != nullptr, i < c.stored) << c.what << " " << i;
            if (slots[i]) {
                EXPECT_TRUE(FPathEqual(slots[i], ab.get()));
                FDestroyPath(&slots[i]);
            }
        }
    }
    // A null data pointer reads and drops the paths.
    Bytes const twice = Cat({one, one});
    // The bytes are still consumed in full, so a reader can skip unwanted paths and carry on with
    // what follows.
    ReadResult const dropped = ReadAtVersion(m_path, twice, 0, 2, nullptr);
    EXPECT_EQ(dropped.err, 0);
    EXPECT_EQ(dropped.consumed, static_cast<int32_t>(twice.size()));
}

TEST_F(TDPathImpTest, CopyAndConvert) {
    OwnedPath const ab(NewPath(fAbsPath, {"a", "b"}));
    Path_t** src = ab.get();
    Path_t** dst = nullptr;
    EXPECT_EQ(m_path.CopyData(&src, &dst, nullptr, 0), mgNoErr);
    EXPECT_TRUE(FPathEqual(dst, ab.get()));
    // The destination receives a path of its own, so either one can be destroyed without affecting
    // the other.
    EXPECT_NE(dst, ab.get());
    Path_t** null = nullptr;
    EXPECT_EQ(m_path.CopyData(&null, &dst, nullptr, 0), mgNoErr);
    // A null source does not make the destination null: it becomes a path of type fNotAPath.
    EXPECT_EQ((*dst)->type, fNotAPath);
    // Into a path of another size word: copied; into anything else: refused.
    EXPECT_EQ(m_path.CopyDataConvert(TDRPath(nullptr, Bounded(3)), &src, &dst, 0), mgNoErr);
    EXPECT_TRUE(FPathEqual(dst, ab.get()));
    LStrHandle str = nullptr;
    EXPECT_EQ(m_path.CopyDataConvert(TDRString(nullptr, kTDUnboundedSize), &src, &str, 0), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "CopyDataConvert:  destination is not a path!");
    EXPECT_EQ(m_reports.last().file, kTDStringBaseModule);
    EXPECT_EQ(str, nullptr);
    // The source belongs to OwnedPath, so only the copy is released by hand.
    FDestroyPath(&dst);
}

}  // namespace ZB_FILE_LOCAL
