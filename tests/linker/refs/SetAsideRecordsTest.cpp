// The reference kinds that are read and set aside: their records inside a
// link-information block at every layout, exactly their bytes consumed and
// the record after them read; records cut short; the .NET file names.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "linker/refs/GILinkSaveInfo.h"
#include "linker/refs/ResourceLinkSaveInfo.h"
#include "linker/refs/ResourceLinks.h"
#include "linker/refs/SetAsideBlockFixture.h"
#include "manager/memory/InputBuf.h"
#include "manager/path/AutoPath.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace setaside;

// Each test builds bytes with a Golden builder and gives them either to the holder as a whole
// block through ReadBlock, or to one reader as a bare record through ReadRecord. The table from
// Kinds pairs a record builder with that kind's read and unflatten functions, so the same two
// loops check exact consumption and truncation for the four kinds. The version given to the
// builder must also be the one given to the reader, because the layout depends on it. The later
// tests take single kinds and check the fields kept, the bytes written back and the .NET file name
// rules.
struct KindCase {
    char const* name;
    std::vector<uint32_t> versions;
    std::function<void(Golden&, uint32_t)> record;
    LinkRefSaveInfoReadProc read;
    LinkRefUnFlattenProc unflatten;
};

std::vector<KindCase> const& Kinds() {
    // The versions stand on both sides of each change: 0x08006007 still has the legacy offset
    // layout and 0x08006008 the offset list; kLastRefeeKindCode is the last to store 'AXTL' and
    // 'DNAS', and kCurrent, the next number, stores 'AXVT' and 'DNVA'.
    static std::vector<uint32_t> const offsetVersions = {0x08006007, 0x08006008, 0x08006009, kLastRefeeKindCode,
                                                         kCurrent};
    // InterfaceRecord changes above three limits. Above 0x08002146 the 12-byte block is added,
    // above 0x08002157 the offsets give way to the typed pair, and above 0x08002183 the basic form
    // is used; so 0x08002147 has offsets with the block and 0x08002158 the typed pair with it.
    static std::vector<uint32_t> const interfaceVersions = {0x08002145, 0x08002146, 0x08002147, 0x08002156,
                                                            0x08002157, 0x08002158, 0x08002182, 0x08002183,
                                                            0x08002184, kCurrent};
    static std::vector<KindCase> const kinds = {
        {"AXVT", offsetVersions, [](Golden& b, uint32_t v) { ActiveXRecord(b, v); }, AXLinkSaveInfo::Read,
         ActiveXVIToTypeLibRef::UnFlatten},
        {"DNVA", offsetVersions, [](Golden& b, uint32_t v) { DotNetRecord(b, v); }, DNLinkSaveInfo::Read,
         DotNetVIToAsmRef::UnFlatten},
        {"VIXC", interfaceVersions, [](Golden& b, uint32_t v) { InterfaceRecord(b, "VIXC", v); },
         GILinkSaveInfo::Read, VIToXCtlInterfaceRef::UnFlatten},
        {"VIXN", interfaceVersions, [](Golden& b, uint32_t v) { InterfaceRecord(b, "VIXN", v); },
         GILinkSaveInfo::Read, VIToZIdevInterfaceRef::UnFlatten},
    };
    return kinds;
}

// The prefix, eight digits and the terminator take 11 of the 16 characters.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

using SetAsideRecordsTest = SetAsideBlockTest;

TEST_F(SetAsideRecordsTest, EachRecordIsConsumedExactlyAndMakesNoReference) {
    for (KindCase const& k : Kinds()) {
        for (uint32_t version : k.versions) {
            SCOPED_TRACE(std::string(k.name) + " at " + Hex(version));
            // The 'VIVI' record after the tested one is the measure: a byte too many or too few
            // consumed would make its code be read from the wrong place.
            RecordBytes const block = BlockOf(version, [&](Golden& b) { k.record(b, version); });
            EXPECT_EQ(ReadBlock(block, version), mgNoErr);
            EXPECT_EQ(RefeeNames(), std::vector<std::string>{kSentinelVI});
            ASSERT_EQ(holder->GetRefs().Size(), 1);
            EXPECT_TRUE(holder->GetRefs()[0]->InheritsFrom(kLinkRefVIToVI));
            // The same holder serves each pass, so this reference has to go before the next pass
            // expects exactly one.
            DropRefs();
        }
    }
}

TEST_F(SetAsideRecordsTest, EveryCutShortRecordIsRefusedByItsReaders) {
    for (KindCase const& k : Kinds()) {
        for (uint32_t version : k.versions) {
            SCOPED_TRACE(std::string(k.name) + " at " + Hex(version));
            RecordBytes const whole = RecordOf([&](Golden& b) { k.record(b, version); });
            // The whole record is read first, so that a failure in the loop below can only come
            // from the cut.
            ReadOutcome const full = ReadRecord(k.read, whole, version);
            EXPECT_EQ(full.err, mgNoErr);
            EXPECT_EQ(full.consumed, whole.size());
            // The code takes four bytes, so from 5 on it is whole and at least one byte of the
            // body follows it.
            for (size_t cut = 5; cut < whole.size(); ++cut) {
                RecordBytes const part(whole.begin(), whole.begin() + long(cut));
                ReadOutcome const o = ReadRecord(k.read, part, version);
                EXPECT_NE(o.err, mgNoErr) << "cut at " << cut;
                EXPECT_EQ(o.record, nullptr);
                // The unflatten function reports it as well.
                MemInputBuf input(const_cast<uint8_t*>(part.data()), uint32_t(part.size()));
                ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
                // The unflatten function starts behind the code, so the code is read off the
                // stream first.
                reader.ReadU32();
                EXPECT_NE(k.unflatten(&reader, holder, nullptr), mgNoErr) << "cut at " << cut;
            }
        }
    }
}

TEST_F(SetAsideRecordsTest, AnActiveXRecordCutInItsBlockFailsTheBlock) {
    RecordBytes block = BlockOf(kCurrent, [](Golden& b) { ActiveXRecord(b, kCurrent); });
    // The same bytes that BlockOf writes before the 40 are built again to measure where those
    // start. Ten of them are then left, so 30 are missing and the 'VIVI' record is gone as well.
    Golden upToBlock = BlockHead();
    upToBlock.Code("AXVT");
    OffsetRecord(upToBlock, kCurrent);
    // The block ends 10 bytes into the 40.
    block.resize(upToBlock.Bytes().size() + 10);
    EXPECT_NE(ReadBlock(block, kCurrent), mgNoErr);
    EXPECT_EQ(holder->GetRefs().Size(), 0);
}

TEST_F(SetAsideRecordsTest, AStringLongerThanWhatIsLeftIsTheStreamsError) {
    Golden b;
    b.Code("DNVA");
    OffsetRecord(b, kCurrent);
    // The length byte promises 200 characters and only three follow.
    b.U8(200).Raw({'A', 's', 'm'});
    ReadOutcome const o = ReadRecord(DNLinkSaveInfo::Read, b.Bytes(), kCurrent);
    EXPECT_NE(o.err, mgNoErr);
    EXPECT_LE(o.consumed, b.Bytes().size());
}

TEST_F(SetAsideRecordsTest, TheOldCodesOfTheResourceKindsReadAsTheirKinds) {
    // These are the codes FileCode picks up to kLastRefeeKindCode. The refee kind alone does not
    // name the reference kind; it is looked up together with the refer kind 'ZBIN'.
    EXPECT_EQ(LinkRefCompatMap::CodeForKinds(FourCharCode("ZBIN"), FourCharCode("AXTL")), kLinkRefActiveXVIToTypeLib);
    EXPECT_EQ(LinkRefCompatMap::CodeForKinds(FourCharCode("ZBIN"), FourCharCode("DNAS")), kLinkRefDotNetVIToAsm);
}

struct FileNameCase {
    char const* given;
    char const* stored;
    char const* simple;  // null: the record is refused with 1
};

TEST_F(SetAsideRecordsTest, TheAssemblyFileNameRules) {
    // An ending of exe or dll is kept in the stored name, also in "a.EXE" and "b.Dll", and left
    // out of the simple one. With another ending, "a.txt" is stored as "a.txt.dll" and its simple
    // name stays "a.txt". A name that is nothing but ".dll" stays whole in both.
    FileNameCase const cases[] = {
        {"x", "x.dll", "x"},           {"a.EXE", "a.EXE", "a"},       {".dll", ".dll", ".dll"},
        {"b.Dll", "b.Dll", "b"},       {"a.txt", "a.txt.dll", "a.txt"}, {"dir.v2.exe", "dir.v2.exe", "dir.v2"},
        {"", ".dll", nullptr},
    };
    for (FileNameCase const& c : cases) {
        SCOPED_TRACE(c.given);
        DotNetStrings strings;
        strings.file = c.given;
        RecordBytes const bytes = RecordOf([&](Golden& b) { DotNetRecord(b, kCurrent, strings); });
        MemInputBuf input(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
        ZBDataReader reader(&input, kCurrent, nullptr, 0, kBigEndianizer);
        reader.ReadU32();
        // The record is made here instead of through ReadRecord, so that its names can still be
        // looked at after UnFlatten has failed.
        DNLinkSaveInfo record(kLinkRefDotNetVIToAsm);
        MgErr const err = record.UnFlatten(&reader);
        ASSERT_NE(record.AssemblyFileName(), nullptr);
        EXPECT_STREQ(record.AssemblyFileName(), c.stored);
        // The empty name and ".dll" are both stored as ".dll", yet only the empty one is refused,
        // so the stored name alone does not tell whether the record was accepted.
        if (!c.simple) {
            EXPECT_EQ(err, mgArgErr);
            EXPECT_EQ(record.AssemblyName(), nullptr);
            continue;
        }
        EXPECT_EQ(err, mgNoErr);
        ASSERT_NE(record.AssemblyName(), nullptr);
        EXPECT_STREQ(record.AssemblyName()->GetName(), c.simple);
        EXPECT_EQ(input.GetBytesRead(), bytes.size());
    }
}

TEST_F(SetAsideRecordsTest, ADotNetRecordWithAnEmptyFileNameFailsTheBlockWith1) {
    DotNetStrings strings;
    strings.file = "";
    EXPECT_EQ(ReadBlock(BlockOf(kCurrent, [&](Golden& b) { DotNetRecord(b, kCurrent, strings); }), kCurrent),
              mgArgErr);
}

TEST_F(SetAsideRecordsTest, ADotNetRecordKeepsItsTextsAndWordAndWritesThemBack) {
    RecordBytes const bytes = RecordOf([](Golden& b) { DotNetRecord(b, kCurrent); });
    ReadOutcome const o = ReadRecord(DNLinkSaveInfo::Read, bytes, kCurrent);
    auto const* r = As<DNLinkSaveInfo>(o);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->AssemblyName()->GetVersionText(), "1.2.3.4");
    EXPECT_STREQ(r->AssemblyName()->GetCulture(), "neutral");
    EXPECT_STREQ(r->AssemblyName()->GetPublicKeyToken(), "null");
    EXPECT_EQ(r->m_extraWord, 0xCAFEF00Du);
    // The bytes can match because they were built at the version they are written at, and because
    // "Asm.dll" already has its ending, so reading adds nothing to it.
    EXPECT_EQ(Flattened(*r, kCurrent), bytes);
}

TEST_F(SetAsideRecordsTest, InterfaceRecordsWriteTheCurrentFormAndReadItBack) {
    GILinkSaveInfo r(kLinkRefVIToXCtlInterface);
    SetNames(r, {kResource});
    r.m_path = AbsPath({"c", kResource});
    // These are the numbers InterfaceRecord puts into its block. No two bytes are alike, so
    // swapped fields or a wrong byte order would show in the comparison.
    r.m_version = LibVersion{0x0102, 0x0304, 0x0506, 0x0708};
    r.m_interfaceWord = 0x090A0B0C;
    RecordBytes const bytes = RecordOf([](Golden& b) { InterfaceRecord(b, "VIXC", kCurrent); });
    EXPECT_EQ(Flattened(r, kCurrent), bytes);
    ReadOutcome const o = ReadRecord(GILinkSaveInfo::Read, bytes, kCurrent);
    auto const* back = As<GILinkSaveInfo>(o);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Names(*back), std::vector<std::string>{kResource});
    EXPECT_EQ(back->m_version, r.m_version);
    EXPECT_EQ(back->m_interfaceWord, r.m_interfaceWord);
    EXPECT_EQ(FPathCmp(back->m_path, r.m_path), 0);
}

TEST_F(SetAsideRecordsTest, TheOlderInterfaceFormsKeepTheNameAndPath) {
    // One version for each older layout: offsets without the block, offsets with it, and the typed
    // pair with it.
    for (uint32_t version : {0x08002146u, 0x08002157u, 0x08002183u}) {
        SCOPED_TRACE(Hex(version));
        ReadOutcome const o =
            ReadRecord(GILinkSaveInfo::Read, RecordOf([&](Golden& b) { InterfaceRecord(b, "VIXN", version); }), version);
        auto const* r = As<GILinkSaveInfo>(o);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Names(*r), std::vector<std::string>{kResource});
        AutoPath const expected(AbsPath({"c", kResource}));
        EXPECT_EQ(FPathCmp(r->m_path, expected.Get()), 0);
        // At 0x08002146 the record ends before the block, so the word keeps 0.
        EXPECT_EQ(r->m_interfaceWord, version > 0x08002146 ? 0x090A0B0Cu : 0u);
    }
}

}  // namespace ZB_FILE_LOCAL
