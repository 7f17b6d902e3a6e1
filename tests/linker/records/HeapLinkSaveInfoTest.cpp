// Heap, heap-to-VI and aliased records at the version words of their path,
// second path and alias.

#include <gtest/gtest.h>

#include <cstring>

#include "SavedRecordBytes.h"
#include "linker/records/HeapLinkSaveInfo.h"
#include "manager/report/FourCharCode.h"

namespace ZB_FILE_LOCAL {

using HeapLinkSaveInfoTest = SavedRecordTest;

// Pins the version words at which three kinds of heap record gain or change a field. Each test
// fills a record, writes it at a version just below and just at a boundary, compares the bytes
// with hand-built ones and reads them back. The three kinds share names, a path, one offset and VI
// information. The heap-to-VI kind adds a second path, and the aliased kind a second path and an
// alias. A field too new for the version is left out on writing and stays empty on reading.
constexpr uint32_t kCode = FourCharCode("HOXF");

// A legacy offset record without descriptor, path or VI words (all 0).
Golden LegacyHeap(bool path) {
    Golden g;
    // The two names are joined with a colon into one string, unlike the current layout, which
    // stores them as a list.
    g.Code("HOXF").PaddedPStr("heap:obj").I32(1).I32(24).U16(0);
    if (path)
        g.AbsPath({"c", "h"});
    else
        g.NullPath();
    g.Align(2).U32(0).U32(0).I32(0);
    return g;
}

// A template, because the three record types are filled through the same members.
template <class Record>
void Fill(Record& r, bool path) {
    SetNames(r, {"heap", "obj"});
    if (path)
        r.m_path = AbsPath({"c", "h"});
    r.m_offsets.Insert(24, GenericList<int32_t>::kEnd);
}

// The bytes are identical at both versions and hold no path. The difference arises on reading: at
// 0x08206014 the path is made from the first name, "heap", while from 0x08206015 it stays null.
TEST_F(HeapLinkSaveInfoTest, AHeapRecordWithoutPathIsGivenOneFromItsNameUpToItsVersion) {
    struct Case {
        uint32_t version;
        bool namedPath;
    } const cases[] = {{0x08206014, true}, {0x08206015, false}};
    for (Case const& c : cases) {
        HeapLinkSaveInfo r(kCode);
        Fill(r, false);
        Golden g;
        g.Code("HOXF").Align(4).Names({"heap", "obj"}).Align(2).NullPath().U32(0).U16(0);
        g.U32(2).U16(1).U16(0).U16(0).U16(0).U32(0).U32(0).I32(0).I32(1).I32(24);
        // The first two values, 2 and 1, appear in the expected bytes as U32(2) and U16(1).
        r.m_viInfo = VILinkRefInfo(2, 1, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(Flattened(r, c.version), g.Bytes()) << std::hex << c.version;
        ReadOutcome const back = ReadRecord(HeapLinkSaveInfo::Read, g.Bytes(), c.version);
        ASSERT_EQ(back.err, mgNoErr);
        EXPECT_EQ(back.consumed, g.Bytes().size());
        if (c.namedPath) {
            Path_t** const expected = AbsPath({"heap"});
            EXPECT_TRUE(FPathEqual(back.record->m_path, expected));
            FDestroyPath(const_cast<Path_t***>(&expected));
        } else {
            EXPECT_EQ(back.record->m_path, nullptr);
        }
    }
}

TEST_F(HeapLinkSaveInfoTest, TheHeapToVIRecordCarriesItsSecondPathFromItsVersion) {
    for (uint32_t version : {0x08206020u, 0x08206021u}) {
        HeapToVILinkSaveInfo r(kCode);
        Fill(r, true);
        r.m_viInfo = VILinkRefInfo(1, 1, 0, 0, 0, 0, 0, 0);
        // Set at both versions, so that the older one shows the path being dropped on writing and
        // read back as null.
        r.m_secondPath = AbsPath({"d", "vi"});
        Golden g;
        g.Code("HOXF").Align(4).Names({"heap", "obj"}).Align(2).AbsPath({"c", "h"}).U32(0).U16(0);
        g.U32(1).U16(1).U16(0).U16(0).U16(0).U32(0).U32(0).I32(0).I32(1).I32(24);
        bool const second = version >= 0x08206021;
        // The second path is added at the very end, after the offsets.
        if (second)
            g.AbsPath({"d", "vi"});
        EXPECT_EQ(Flattened(r, version), g.Bytes()) << std::hex << version;
        ReadOutcome const back = ReadRecord(HeapToVILinkSaveInfo::Read, g.Bytes(), version);
        ASSERT_EQ(back.err, mgNoErr);
        EXPECT_EQ(back.consumed, g.Bytes().size());
        auto const* h = As<HeapToVILinkSaveInfo>(back);
        if (second) {
            EXPECT_TRUE(FPathEqual(h->m_secondPath, r.m_secondPath));
        } else {
            EXPECT_EQ(h->m_secondPath, nullptr);
        }
    }
}

// Two boundaries at once: the alias starts at 0x08002133, the second path only at 0x08206024.
// Between them a record has an alias but no second path.
TEST_F(HeapLinkSaveInfoTest, TheAliasedRecordAddsTheSecondPathFromItsVersionAndTheAliasFromAnEarlierOne) {
    struct Case {
        uint32_t version;
        bool second;
        bool alias;
    } const cases[] = {
        {0x08002132, false, false},
        {0x08002133, false, true},
        {0x08206023, false, true},
        {0x08206024, true, true},
    };
    for (Case const& c : cases) {
        AliasedLinkSaveInfo r(kCode);
        Fill(r, true);
        r.m_viInfo = VILinkRefInfo(1, 1, 0, 0, 0, 0, 0, 0);
        r.m_secondPath = AbsPath({"d", "vi"});
        // Length 3 and the text. The literal is split because a, b and c are hex digits and would
        // be drawn into the escape.
        std::memcpy(r.m_alias, "\x03" "abc", 4);
        Golden g;
        // Below 0x08006008 the record body takes the legacy layout. The VI words are zero there
        // even though m_viInfo was set above.
        if (c.version < 0x08006008) {
            g = LegacyHeap(true);
        } else {
            g.Code("HOXF").Align(4).Names({"heap", "obj"}).Align(2).AbsPath({"c", "h"}).U32(0).U16(0);
            g.U32(1).U16(1).U16(0).U16(0).U16(0).U32(0).U32(0).I32(0).I32(1).I32(24);
        }
        // The second path comes before the alias, although the alias is the older field. Swapping
        // the two would break the layout from 0x08206024 on.
        if (c.second)
            g.AbsPath({"d", "vi"});
        if (c.alias)
            g.PaddedPStr("abc");
        EXPECT_EQ(Flattened(r, c.version), g.Bytes()) << std::hex << c.version;
        ReadOutcome const back = ReadRecord(AliasedLinkSaveInfo::Read, g.Bytes(), c.version);
        ASSERT_EQ(back.err, mgNoErr) << std::hex << c.version;
        EXPECT_EQ(back.consumed, g.Bytes().size());
        auto const* a = As<AliasedLinkSaveInfo>(back);
        // The length byte tells the two cases apart: 3 for "abc", 0 when the version has no alias.
        EXPECT_EQ(a->m_alias[0], c.alias ? 3 : 0);
        EXPECT_EQ(a->m_secondPath != nullptr, c.second);
    }
}

}  // namespace ZB_FILE_LOCAL
