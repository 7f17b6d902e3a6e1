// Typed, offset, static and code-interface records at the version words
// where their layouts change, against bytes made by hand.

#include <gtest/gtest.h>

#include "SavedRecordBytes.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/report/FourCharCode.h"
#include "linker/records/LegacyLinkRecord.h"

namespace ZB_FILE_LOCAL {

using DSToCINLinkSaveInfoTest = SavedRecordTest;
using OffsetLinkSaveInfoTest = SavedRecordTest;
using StaticLinkSaveInfoTest = SavedRecordTest;
using TypedLinkSaveInfoTest = SavedRecordTest;

// The first word is the length of the whole descriptor, itself included: 4 bytes. The last byte,
// 3, is the type code of int32.
TDR Int32TD() { return FlatTD({0x00, 0x04, 0x00, 0x03}); }

// The type-list form of the int32 descriptor: one record, then the list of
// one type naming record 0.
Golden& Int32TypeList(Golden& g) { return g.U32(1).Raw({0x00, 0x04, 0x00, 0x03}).U16(1).U16(0); }

// The scope 0 and the version 2, 3, 4, 5 differ on purpose from the 1 and 1, 0, 0, 0 that a reader
// fills in for streams without them, so a test can tell values that were read from values that
// were supplied.
void FillTyped(TypedLinkSaveInfo& r) {
    SetNames(r, {"lib.lvlib", "a.vi"});
    r.m_path = AbsPath({"c", "a.vi"});
    r.m_descriptor = Int32TD();
    r.m_viInfo = VILinkRefInfo(0, 2, 3, 4, 5, FourCharCode("ABCD"), FourCharCode("EFGH"), 7);
}

// The legacy layout of a filled typed record at the version word, with the
// offsets (none: 1 and -1).
RecordBytes LegacyTyped(char const* code, std::string const& name, std::vector<int32_t> const& offsets,
                        bool descriptor, bool codes) {
    Golden g;
    g.Code(code).PaddedPStr(name);
    // A record without offsets does not write a count of 0 but one offset of -1. The reader has to
    // step over these eight bytes too.
    g.I32(offsets.empty() ? 1 : int32_t(offsets.size()));
    if (offsets.empty())
        g.I32(-1);
    for (int32_t o : offsets)
        g.I32(o);
    // The legacy form drops the descriptor's length word and gives the number of 16-bit words
    // after it instead: the four bytes 00 04 00 03 become a count of 1 and the bytes 00 03.
    // Without a descriptor the count is 0 and nothing follows.
    if (descriptor)
        g.U16(1).Raw({0x00, 0x03});
    else
        g.U16(0);
    // The fields before the path have even lengths, so the path starts on an even offset. Its own
    // 19 bytes are odd, and one zero byte brings the VI words back to an even offset.
    g.AbsPath({"c", "a.vi"}).Align(2);
    if (codes)
        g.Code("ABCD").Code("EFGH").I32(7);
    return g.Bytes();
}

// The current typed layout, the VI information with its scope and version
// only when scoped.
Golden CurrentTyped(char const* code, bool scoped) {
    // The code, count and names take 23 bytes, padded to 24, and the path ends at 43. Unlike in
    // the legacy layout no padding follows it, so the type list begins at that odd offset.
    Golden g;
    g.Code(code).Align(4).Names({"lib.lvlib", "a.vi"}).Align(2).AbsPath({"c", "a.vi"});
    Int32TypeList(g);
    // Twelve more bytes between the descriptor and the codes: the scope as a 32-bit word, then the
    // four version words.
    if (scoped)
        g.U32(0).U16(2).U16(3).U16(4).U16(5);
    g.Code("ABCD").Code("EFGH").I32(7);
    return g;
}

// The stream holds only the two codes and the last number; the reader supplies scope 1 and version
// 1, 0, 0, 0. The 0 and 2, 3, 4, 5 of the record that was written must not come back.
void ExpectLegacyVIInfo(TypedLinkSaveInfo const& r) {
    EXPECT_EQ(r.m_viInfo, VILinkRefInfo(1, 1, 0, 0, 0, FourCharCode("ABCD"), FourCharCode("EFGH"), 7));
}

TEST_F(TypedLinkSaveInfoTest, AtTheLastLegacyVersionTheTypedRecordUsesTheLegacyLayout) {
    TypedLinkSaveInfo r(FourCharCode("VIVI"));
    FillTyped(r);
    // Both name segments go into one string joined by a colon. Its 14 characters and the length
    // byte make 15, so one zero byte of padding follows.
    RecordBytes const expected = LegacyTyped("VIVI", "lib.lvlib:a.vi", {}, true, true);
    EXPECT_EQ(Flattened(r, 0x08002183), expected);
    ReadOutcome const back = ReadRecord(TypedLinkSaveInfo::Read, expected, 0x08002183);
    ASSERT_EQ(back.err, mgNoErr);
    EXPECT_EQ(back.consumed, expected.size());
    auto const* t = As<TypedLinkSaveInfo>(back);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Names(*t), (std::vector<std::string>{"lib.lvlib", "a.vi"}));
    // Compares the contents of the paths, as the record read back has a path of its own.
    EXPECT_TRUE(FPathEqual(t->m_path, r.m_path));
    EXPECT_EQ(t->m_descriptor, r.m_descriptor);
    ExpectLegacyVIInfo(*t);
}

TEST_F(TypedLinkSaveInfoTest, AboveTheLastLegacyVersionTheTypedRecordUsesTheCurrentLayout) {
    TypedLinkSaveInfo r(FourCharCode("VIPR"));
    FillTyped(r);
    // The first version with the current layout and the last one before the scope and version
    // words, so both ends of the range share one set of bytes.
    for (uint32_t version : {0x08002184u, 0x08006007u}) {
        RecordBytes const expected = CurrentTyped("VIPR", false).Bytes();
        EXPECT_EQ(Flattened(r, version), expected) << std::hex << version;
        ReadOutcome const back = ReadRecord(TypedLinkSaveInfo::Read, expected, version);
        ASSERT_EQ(back.err, mgNoErr);
        EXPECT_EQ(back.consumed, expected.size());
        auto const* t = As<TypedLinkSaveInfo>(back);
        EXPECT_EQ(Names(*t), (std::vector<std::string>{"lib.lvlib", "a.vi"}));
        EXPECT_EQ(t->m_descriptor, r.m_descriptor);
        ExpectLegacyVIInfo(*t);
    }
}

TEST_F(TypedLinkSaveInfoTest, TheVIInformationCarriesScopeAndVersionOnlyAboveTheirVersion) {
    TypedLinkSaveInfo r(FourCharCode("VICC"));
    FillTyped(r);
    RecordBytes const expected = CurrentTyped("VICC", true).Bytes();
    EXPECT_EQ(Flattened(r, 0x08006008), expected);
    ReadOutcome const back = ReadRecord(TypedLinkSaveInfo::Read, expected, 0x08006008);
    ASSERT_EQ(back.err, mgNoErr);
    // The whole VI information is compared here, since at this version nothing in it has to be
    // filled in by the reader.
    EXPECT_EQ(As<TypedLinkSaveInfo>(back)->m_viInfo, r.m_viInfo);
}

TEST_F(TypedLinkSaveInfoTest, ARecordWithoutDescriptorWritesSizeZeroAndNoDescriptorBytes) {
    TypedLinkSaveInfo r(FourCharCode("CCCC"));
    FillTyped(r);
    // The writer is left with an empty descriptor, which must come out as a word count of 0 and
    // read back as empty and not as an error.
    r.m_descriptor = TDR();
    RecordBytes const expected = LegacyTyped("CCCC", "lib.lvlib:a.vi", {}, false, true);
    EXPECT_EQ(Flattened(r, 0x08002100), expected);
    ReadOutcome const back = ReadRecord(TypedLinkSaveInfo::Read, expected, 0x08002100);
    ASSERT_EQ(back.err, mgNoErr);
    EXPECT_TRUE(As<TypedLinkSaveInfo>(back)->m_descriptor.IsEmpty());
}

TEST_F(TypedLinkSaveInfoTest, TheLegacyNameIsTheLastSegmentUpToItsVersionAndTheQualifiedNameAbove) {
    TypedLinkSaveInfo r(FourCharCode("VIVI"));
    FillTyped(r);
    // Descriptors of streams this old are in the old flat form.
    r.m_descriptor = TDR();
    // Below 0x08002000 the library segment is lost on writing: only "a.vi" is kept. One version
    // later the same record is written with its qualified name.
    EXPECT_EQ(Flattened(r, 0x08001FFF), LegacyTyped("VIVI", "a.vi", {}, false, true));
    EXPECT_EQ(Flattened(r, 0x08002000), LegacyTyped("VIVI", "lib.lvlib:a.vi", {}, false, true));
    // Read back, a name with colons is one segment up to the version and is
    // split above it.
    struct Case {
        uint32_t version;
        std::vector<std::string> names;
    } const cases[] = {
        {0x08001FFF, {"x:y:z.vi"}},
        {0x08002000, {"x", "y", "z.vi"}},
    };
    // The bytes are the same in both cases; only the version passed to the reader decides whether
    // the colons separate segments.
    for (Case const& c : cases) {
        ReadOutcome const back = ReadRecord(TypedLinkSaveInfo::Read, LegacyTyped("VIVI", "x:y:z.vi", {}, false, true),
                                            c.version);
        ASSERT_EQ(back.err, mgNoErr);
        EXPECT_EQ(Names(*back.record), c.names) << std::hex << c.version;
    }
}

TEST_F(TypedLinkSaveInfoTest, LegacyRecordsHoldTheVIWordsOnlyAboveTheirVersion) {
    TypedLinkSaveInfo r(FourCharCode("VIVI"));
    FillTyped(r);
    r.m_descriptor = TDR();
    // This record ends with the padding after the path, so a reader that expected the VI words
    // would run out of bytes.
    RecordBytes const without = LegacyTyped("VIVI", "a.vi", {}, false, false);
    EXPECT_EQ(Flattened(r, 0x06002037), without);
    ReadOutcome const old = ReadRecord(TypedLinkSaveInfo::Read, without, 0x06002037);
    ASSERT_EQ(old.err, mgNoErr);
    EXPECT_EQ(old.consumed, without.size());
    // With no words in the stream the two codes and the last number are zero, next to the same
    // supplied scope and version as in later legacy records.
    EXPECT_EQ(As<TypedLinkSaveInfo>(old)->m_viInfo, VILinkRefInfo(1, 1, 0, 0, 0, 0, 0, 0));

    RecordBytes const with = LegacyTyped("VIVI", "a.vi", {}, false, true);
    EXPECT_EQ(Flattened(r, 0x06002038), with);
    ReadOutcome const next = ReadRecord(TypedLinkSaveInfo::Read, with, 0x06002038);
    ASSERT_EQ(next.err, mgNoErr);
    ExpectLegacyVIInfo(*As<TypedLinkSaveInfo>(next));
}

TEST_F(TypedLinkSaveInfoTest, AnOddLengthDescriptorIsPaddedSoTheLaterFieldsStayInPlace) {
    // int32 named "ab" with its name unpadded: 7 bytes.
    constexpr uint8_t kOdd[] = {0x00, 0x07, 0x40, 0x03, 0x02, 'a', 'b'};
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, 0x08002183, 0, kBigEndianizer);
    // Calls the descriptor writer alone. Of the 7 bytes the length word is dropped, leaving 5;
    // these are padded to 6, so the word count is 3.
    ASSERT_EQ(WriteLegacyFlatDescriptor(&writer, kOdd, sizeof kOdd), mgNoErr);
    DSHandle const h = out.GetHandle(false);
    ASSERT_NE(h, nullptr);
    RecordBytes const written(*h, *h + DSGetHandleSize(h));
    EXPECT_EQ(written, Golden().U16(3).Raw({0x40, 0x03, 0x02, 'a', 'b', 0x00}).Bytes());

    // Puts a legacy record together around the given descriptor bytes, so that the padded and the
    // unpadded form can be read in the same surroundings.
    auto record = [&](RecordBytes const& descriptor) {
        Golden g;
        g.Code("VIVI").PaddedPStr("a.vi").I32(1).I32(-1);
        RecordBytes b = g.Bytes();
        b.insert(b.end(), descriptor.begin(), descriptor.end());
        Golden tail;
        tail.AbsPath({"c", "a.vi"});
        size_t const at = b.size() + tail.Bytes().size();
        b.insert(b.end(), tail.Bytes().begin(), tail.Bytes().end());
        // Rounds up to an even length with a zero byte. With the padded descriptor the path ends
        // at 18 + 8 + 19 = 45 and the record grows to 46; with the unpadded one it ends at 44 and
        // nothing is added.
        b.resize((at + 1) & ~size_t(1), 0);
        Golden codes;
        codes.Code("ABCD").Code("EFGH").I32(7);
        b.insert(b.end(), codes.Bytes().begin(), codes.Bytes().end());
        return b;
    };
    RecordBytes const padded = record(written);
    ReadOutcome const back = ReadRecord(TypedLinkSaveInfo::Read, padded, 0x08002183);
    ASSERT_EQ(back.err, mgNoErr);
    EXPECT_EQ(back.consumed, padded.size());
    auto const* t = As<TypedLinkSaveInfo>(back);
    // The padding byte must not become part of the descriptor: the one read back equals the 7-byte
    // original.
    EXPECT_EQ(t->m_descriptor, FlatTD({0x00, 0x07, 0x40, 0x03, 0x02, 'a', 'b'}));
    ExpectLegacyVIInfo(*t);
    // Unpadded, N = 2 covers 4 of the 5 bytes after it: the path is misread.
    RecordBytes const unpadded = record(Golden().U16(2).Raw({0x40, 0x03, 0x02, 'a', 'b'}).Bytes());
    // The reader takes four bytes as the descriptor and leaves the "b" in front of the path's
    // code, so the path cannot be recognized.
    EXPECT_NE(ReadRecord(TypedLinkSaveInfo::Read, unpadded, 0x08002183).err, mgNoErr);
}

TEST_F(TypedLinkSaveInfoTest, AnUnreadableLegacyDescriptorStillReadsThePathAndPadding) {
    // N = 1 and two bytes that make no descriptor.
    Golden g;
    g.Code("VIVI").PaddedPStr("a.vi").I32(1).I32(-1).U16(1).Raw({0x00, 0xFF});
    g.AbsPath({"c", "a.vi"}).Align(2).Code("ABCD").Code("EFGH").I32(7);
    // The record has 54 bytes, of which the last 12 are the VI words. The reader has to remember
    // the descriptor's error, go on through the path and its padding to offset 42, and only then
    // give up.
    ReadOutcome const back = ReadRecord(TypedLinkSaveInfo::Read, g.Bytes(), 0x08002100);
    EXPECT_NE(back.err, mgNoErr);
    EXPECT_EQ(back.record, nullptr);
    // The path and the padding were read, the VI words were not.
    EXPECT_EQ(back.consumed, g.Bytes().size() - 12);
}

TEST_F(OffsetLinkSaveInfoTest, TheOffsetRecordIsLegacyUpToItsVersionAndCurrentFromTheNext) {
    OffsetLinkSaveInfo r(FourCharCode("DSDS"));
    FillTyped(r);
    // Two offsets of different size, so a lost value or a changed order is noticed.
    r.m_offsets.Insert(8, GenericList<int32_t>::kEnd);
    r.m_offsets.Insert(0x1234, GenericList<int32_t>::kEnd);
    RecordBytes const legacy = LegacyTyped("DSDS", "lib.lvlib:a.vi", {8, 0x1234}, true, true);
    // Offset records stay with the legacy layout up to 0x08006007, whereas plain typed records
    // leave it after 0x08002183. Between the two the class and not the version alone decides how
    // the shared fields are laid out.
    EXPECT_EQ(Flattened(r, 0x08006007), legacy);
    Golden current = CurrentTyped("DSDS", true);
    // In the current layout the offsets come last, after the VI information; in the legacy one
    // they stand between the name and the descriptor.
    current.I32(2).I32(8).I32(0x1234);
    EXPECT_EQ(Flattened(r, 0x08006008), current.Bytes());
    for (auto const& [bytes, version] :
         {std::pair{legacy, 0x08006007u}, std::pair{current.Bytes(), 0x08006008u}}) {
        ReadOutcome const back = ReadRecord(OffsetLinkSaveInfo::Read, bytes, version);
        ASSERT_EQ(back.err, mgNoErr) << std::hex << version;
        EXPECT_EQ(back.consumed, bytes.size());
        auto const* o = As<OffsetLinkSaveInfo>(back);
        // The size is asserted before the elements are indexed, so a short list ends the test
        // here.
        ASSERT_EQ(o->m_offsets.Size(), 2);
        EXPECT_EQ(o->m_offsets[0], 8);
        EXPECT_EQ(o->m_offsets[1], 0x1234);
    }
}

TEST_F(OffsetLinkSaveInfoTest, ATypedReaderSkipsTheOffsetsOfALegacyRecord) {
    RecordBytes const legacy = LegacyTyped("VIVI", "a.vi", {4, 8, 12}, false, true);
    // A typed record has no place for offsets, yet its reader must step over the count and the
    // three values, 16 bytes. The VI words checked below come out right only if it does.
    ReadOutcome const back = ReadRecord(TypedLinkSaveInfo::Read, legacy, 0x08002100);
    ASSERT_EQ(back.err, mgNoErr);
    EXPECT_EQ(back.consumed, legacy.size());
    ExpectLegacyVIInfo(*As<TypedLinkSaveInfo>(back));
}

TEST_F(StaticLinkSaveInfoTest, TheStaticWordFollowsTheTypedRecordInEitherLayout) {
    StaticLinkSaveInfo r(FourCharCode("BSVR"));
    FillTyped(r);
    // A negative value, stored as FF FF FF FB, shows that the word keeps its sign on the way back.
    r.m_staticWord = -5;
    RecordBytes legacy = LegacyTyped("BSVR", "lib.lvlib:a.vi", {}, true, true);
    Golden tail;
    // The word comes after the last typed field in both layouts, so the reader can take it once
    // the typed part has been read, whichever form that part had.
    tail.I32(-5);
    legacy.insert(legacy.end(), tail.Bytes().begin(), tail.Bytes().end());
    Golden current = CurrentTyped("BSVR", false);
    current.I32(-5);
    for (auto const& [bytes, version] :
         {std::pair{legacy, 0x08002183u}, std::pair{current.Bytes(), 0x08002184u}}) {
        EXPECT_EQ(Flattened(r, version), bytes) << std::hex << version;
        ReadOutcome const back = ReadRecord(StaticLinkSaveInfo::Read, bytes, version);
        ASSERT_EQ(back.err, mgNoErr);
        EXPECT_EQ(back.consumed, bytes.size());
        EXPECT_EQ(As<StaticLinkSaveInfo>(back)->m_staticWord, -5);
    }
}

TEST_F(DSToCINLinkSaveInfoTest, TheCodeInterfaceFlagIsCarriedOnlyAboveItsVersion) {
    DSToCINLinkSaveInfo r(FourCharCode("DSCN"));
    FillTyped(r);
    r.m_descriptor = TDR();
    r.m_offsets.Insert(16, GenericList<int32_t>::kEnd);
    r.m_cinFlag = 1;
    // Both versions share the current layout; the only difference in the bytes is the one flag
    // byte at the very end.
    struct Case {
        uint32_t version;
        bool flag;
    } const cases[] = {{0x08102021, false}, {0x08102022, true}};
    for (Case const& c : cases) {
        Golden g;
        g.Code("DSCN").Align(4).Names({"lib.lvlib", "a.vi"}).Align(2).AbsPath({"c", "a.vi"});
        g.U32(0).U16(0);  // no type listed
        g.U32(0).U16(2).U16(3).U16(4).U16(5).Code("ABCD").Code("EFGH").I32(7);
        g.I32(1).I32(16);
        if (c.flag)
            g.U8(1);
        // The record has its flag set in both cases, so at 0x08102021 the writer has to drop it
        // without an error.
        EXPECT_EQ(Flattened(r, c.version), g.Bytes()) << std::hex << c.version;
        ReadOutcome const back = ReadRecord(DSToCINLinkSaveInfo::Read, g.Bytes(), c.version);
        ASSERT_EQ(back.err, mgNoErr);
        EXPECT_EQ(back.consumed, g.Bytes().size());
        auto const* d = As<DSToCINLinkSaveInfo>(back);
        EXPECT_EQ(d->m_cinFlag, c.flag ? 1 : 0);
        // Without the byte in the stream the flag reads as 0, and m_cinFlagAbsent is what tells
        // this from a stored 0.
        EXPECT_EQ(d->m_cinFlagAbsent, c.flag ? 0 : 1);
    }
}

}  // namespace ZB_FILE_LOCAL
