// External-function records: the current layout, the legacy offset record
// named by the linker name, the old meaning of the convention letter and the
// platform's extension on a wildcarded library.

#include <gtest/gtest.h>

#include <cstring>

#include "SavedRecordBytes.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "manager/report/FourCharCode.h"

namespace ZB_FILE_LOCAL {

using ExtFuncLinkSaveInfoTest = SavedRecordTest;

// Writes and reads external-function records and compares them byte by byte with expected data put
// together by hand. Fill sets up the record, Legacy spells out the old form, and a version word
// passed to both directions chooses the layout: up to 0x08006007 the legacy one, from 0x08006008
// the current one. Reading also checks how many bytes were consumed, so a field that is skipped or
// read twice shows up.
constexpr uint32_t kCode = FourCharCode("DSEF");

void Fill(ExtFuncLinkSaveInfo& r, bool path) {
    SetNames(r, {"lib.so"});
    if (path)
        r.m_path = AbsPath({"c", "lib.so"});
    r.m_offsets.Insert(4, GenericList<int32_t>::kEnd);
    // A Pascal string: length 2, then the name. The literal is split because 'f' is a hex digit
    // and would otherwise be taken into the \x02 escape. Three bytes are copied, without the
    // closing zero.
    std::memcpy(r.m_funcName, "\x02" "fn", 3);
    r.m_callConv = 1;
}

// Library, function and a letter are joined in one name such as lib.so:fn:D. One offset with the
// value 4 follows, then the path and zeroed words. The letter carries two settings: D is
// convention 1, F is convention 1 with a wildcarded library, E is a wildcarded library with
// convention 0.
Golden Legacy(std::string const& linkerName, bool emptyPath) {
    Golden g;
    g.Code("DSEF").PaddedPStr(linkerName).I32(1).I32(4).U16(0);
    if (emptyPath)
        g.AbsPath({});
    else
        g.AbsPath({"c", "lib.so"});
    g.Align(2).U32(0).U32(0).I32(0);
    return g;
}

std::string FuncName(ExtFuncLinkSaveInfo const& r) {
    return std::string(reinterpret_cast<char const*>(r.m_funcName + 1), r.m_funcName[0]);
}

TEST_F(ExtFuncLinkSaveInfoTest, AboveItsLastLegacyVersionTheRecordUsesTheCurrentLayout) {
    ExtFuncLinkSaveInfo r(kCode);
    Fill(r, true);
    Golden g;
    g.Code("DSEF").Align(4).Names({"lib.so"}).Align(2).AbsPath({"c", "lib.so"});
    // One offset of value 4, the function name, then the wildcard byte before the convention byte.
    g.I32(1).I32(4).PaddedPStr("fn").U8(0).U8(1);
    EXPECT_EQ(Flattened(r, 0x08006008), g.Bytes());
    ReadOutcome const back = ReadRecord(ExtFuncLinkSaveInfo::Read, g.Bytes(), 0x08006008);
    ASSERT_EQ(back.err, mgNoErr);
    // Equal to the full size, so no trailing byte is left unread.
    EXPECT_EQ(back.consumed, g.Bytes().size());
    auto const* e = As<ExtFuncLinkSaveInfo>(back);
    EXPECT_EQ(Names(*e), std::vector<std::string>{"lib.so"});
    EXPECT_EQ(FuncName(*e), "fn");
    EXPECT_EQ(e->m_callConv, 1);
    EXPECT_EQ(e->m_wildcardLib, 0);
    ASSERT_EQ(e->m_offsets.Size(), 1);
    EXPECT_EQ(e->m_offsets[0], 4);
}

TEST_F(ExtFuncLinkSaveInfoTest, UpToItsLastLegacyVersionTheRecordIsALegacyOffsetRecordOfTheLinkerName) {
    ExtFuncLinkSaveInfo r(kCode);
    Fill(r, true);
    RecordBytes const expected = Legacy("lib.so:fn:D", false).Bytes();
    EXPECT_EQ(Flattened(r, 0x08006007), expected);
    ReadOutcome const back = ReadRecord(ExtFuncLinkSaveInfo::Read, expected, 0x08006007);
    ASSERT_EQ(back.err, mgNoErr);
    EXPECT_EQ(back.consumed, expected.size());
    auto const* e = As<ExtFuncLinkSaveInfo>(back);
    EXPECT_EQ(Names(*e), std::vector<std::string>{"lib.so"});
    EXPECT_EQ(FuncName(*e), "fn");
    EXPECT_EQ(e->m_callConv, 1);
    EXPECT_TRUE(FPathEqual(e->m_path, r.m_path));
    // Without a path the legacy record holds an empty absolute one.
    ExtFuncLinkSaveInfo bare(kCode);
    Fill(bare, false);
    bare.m_wildcardLib = 1;
    EXPECT_EQ(Flattened(bare, 0x08006007), Legacy("lib.so:fn:F", true).Bytes());
}

TEST_F(ExtFuncLinkSaveInfoTest, ARecordWithoutAFunctionIsNotWrittenInTheLegacyLayout) {
    ExtFuncLinkSaveInfo r(kCode);
    Fill(r, true);
    // A length of 0 makes the name empty, whatever characters still follow it.
    r.m_funcName[0] = 0;
    HandleOutputBuf out(0);
    ZBDataWriter legacy(&out, 0x08006007, 0, kBigEndianizer);
    EXPECT_EQ(r.Flatten(&legacy), mgArgErr) << "its linker name would not read back";
    // The current layout keeps the empty name and reads it back.
    Golden g;
    g.Code("DSEF").Align(4).Names({"lib.so"}).Align(2).AbsPath({"c", "lib.so"});
    g.I32(1).I32(4).PaddedPStr("").U8(0).U8(1);
    EXPECT_EQ(Flattened(r, 0x08006008), g.Bytes());
    ReadOutcome const back = ReadRecord(ExtFuncLinkSaveInfo::Read, g.Bytes(), 0x08006008);
    ASSERT_EQ(back.err, mgNoErr);
    EXPECT_EQ(FuncName(*As<ExtFuncLinkSaveInfo>(back)), "");
}

// The same bytes, with letter D, are read under versions on both sides of each boundary. D
// normally gives convention 1, but up to 0x07106002, and again from 0x08002014 to 0x08002112, the
// reader leaves it at 0.
TEST_F(ExtFuncLinkSaveInfoTest, TheConventionLetterOfSomeOldStreamsIsIgnored) {
    struct Case {
        uint32_t version;
        int32_t callConv;
    } const cases[] = {
        {0x07106002, 0}, {0x07106003, 1}, {0x08002013, 1}, {0x08002014, 0}, {0x08002112, 0}, {0x08002113, 1},
    };
    for (Case const& c : cases) {
        ReadOutcome const back = ReadRecord(ExtFuncLinkSaveInfo::Read, Legacy("lib.so:fn:D", false).Bytes(), c.version);
        ASSERT_EQ(back.err, mgNoErr) << std::hex << c.version;
        EXPECT_EQ(As<ExtFuncLinkSaveInfo>(back)->m_callConv, c.callConv) << std::hex << c.version;
    }
}

TEST_F(ExtFuncLinkSaveInfoTest, AWildcardedLibraryTakesThePlatformsExtensionInItsNameAndPath) {
    Golden g;
    g.Code("DSEF").Align(4).Names({"lib.*"}).Align(2).AbsPath({"c", "lib.*"});
    // No offsets this time, and the wildcard byte is 1. That byte goes with the ".*" in the name
    // and path, both of which read back with .so.
    g.I32(0).PaddedPStr("fn").U8(1).U8(0);
    ReadOutcome const back = ReadRecord(ExtFuncLinkSaveInfo::Read, g.Bytes(), 0x08006008);
    ASSERT_EQ(back.err, mgNoErr);
    auto const* e = As<ExtFuncLinkSaveInfo>(back);
    EXPECT_EQ(Names(*e), std::vector<std::string>{"lib.so"});
    EXPECT_EQ(e->m_wildcardLib, 1);
    Path_t** expected = AbsPath({"c", "lib.so"});
    EXPECT_TRUE(FPathEqual(e->m_path, expected));
    // The comparison path is the test's own and has to be freed here.
    FDestroyPath(&expected);

    // The legacy layout has no wildcard byte, so the letter E has to bring the same result.
    ReadOutcome const legacy = ReadRecord(ExtFuncLinkSaveInfo::Read, Legacy("lib.*:fn:E", false).Bytes(), 0x08006007);
    ASSERT_EQ(legacy.err, mgNoErr);
    EXPECT_EQ(Names(*legacy.record), std::vector<std::string>{"lib.so"});
    EXPECT_EQ(As<ExtFuncLinkSaveInfo>(legacy)->m_wildcardLib, 1);
    EXPECT_EQ(As<ExtFuncLinkSaveInfo>(legacy)->m_callConv, 0);
}

TEST_F(ExtFuncLinkSaveInfoTest, ShortenedRecordsAreRefusedWithinTheirBytes) {
    ExtFuncLinkSaveInfo r(kCode);
    Fill(r, true);
    for (uint32_t version : {0x08006007u, 0x08006008u}) {
        RecordBytes const whole = Flattened(r, version);
        // Every proper prefix is tried, starting after the four-byte code. Each must give an
        // error, and the reader may not claim more bytes than it was given.
        for (size_t n = 4; n < whole.size(); ++n) {
            RecordBytes const cut(whole.begin(), whole.begin() + long(n));
            ReadOutcome const o = ReadRecord(ExtFuncLinkSaveInfo::Read, cut, version);
            EXPECT_NE(o.err, mgNoErr) << std::hex << version << " at " << std::dec << n;
            EXPECT_LE(o.consumed, n);
        }
    }
}

}  // namespace ZB_FILE_LOCAL
