// The saved records of the file references: their bytes, exact reading at
// every layout, refusal of cut-short records, and reading them inside a
// link-information block with exactly their bytes consumed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linker/records/SavedRecordBytes.h"
#include "linker/refs/FileRecordBlocks.h"
#include "linker/refs/DroppedFileRefs.h"
#include "linker/refs/EIOSaveInfo.h"
#include "linker/refs/FileLinkSaveInfo.h"
#include "linker/refs/LinkerRefTypes.h"
#include "linker/refs/VIToFileLinkRef.h"
#include "linker/vilife/VILifeFixture.h"
#include "manager/memory/MemoryManager.h"

namespace ZB_FILE_LOCAL {

using namespace filerecord;

constexpr uint32_t kCurrent = 0x10002000;
// The two versions are neighbours, 0x08002157 and 0x08002158, so the cases below test both sides
// of the step at which the 'HOXF' and 'XNFP' records gain their word.
constexpr uint32_t kLastWordless = 0x08002157;
constexpr uint32_t kFirstWithWord = 0x08002158;
// From this version the 'EiVr' record ends with the Boolean byte. The old case uses this value
// less one, the last version without it.
constexpr uint32_t kFirstEIOBool = 0x08006099;

// The handle holds a 4-byte count and then the characters, with no terminator: "first" takes 4 + 5
// = 9 bytes. The caller gets the handle.
LStrHandle Text(std::string const& s) {
    auto const h = reinterpret_cast<LStrHandle>(DSNewHandle(uint32_t(sizeof(int32_t) + s.size())));
    (*h)->cnt = int32_t(s.size());
    std::copy(s.begin(), s.end(), (*h)->str);
    return h;
}

// A null handle reads as an empty string, so a comparison through this helper can't tell an absent
// text from an empty one.
std::string TextOf(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), size_t((*h)->cnt)) : std::string();
}

// Serves both 'VIFl' and 'VIFN', which differ only in the code. The date has its top bit set, so
// treating it as a signed number anywhere on the way would show up.
std::unique_ptr<LinkRefSaveInfo> FileRefRecord(uint32_t code) {
    auto r = std::make_unique<BaseToFileSaveInfo>(code);
    SetNames(*r, {"data.txt"});
    r->m_path = AbsPath({"c", "data.txt"});
    r->m_linkageName = "config";
    r->m_modDate = 0xD1234567;
    return r;
}

// The code argument is ignored; it is there so that the function fits the make pointer of
// RecordCase.
std::unique_ptr<LinkRefSaveInfo> FilePathRecord(uint32_t) {
    auto r = std::make_unique<FileLinkSaveInfo>(FourCharCode("VIXF"));
    r->m_word = 0xA5A50001;
    r->m_path = AbsPath({"c", "in.dat"});
    return r;
}

// Serves 'HOXF' and 'XNFP'. One offset is positive and one negative, and both are appended, so a
// lost sign or a changed order shows in the bytes.
std::unique_ptr<LinkRefSaveInfo> OffsetFilePathRecord(uint32_t code) {
    auto r = std::make_unique<OffsetFileLinkSaveInfo>(code);
    r->m_word = 7;
    r->m_path = AbsPath({"c", "ab"});
    r->m_offsets.Insert(16, GenericList<int32_t>::kEnd);
    r->m_offsets.Insert(-4, GenericList<int32_t>::kEnd);
    return r;
}

std::unique_ptr<LinkRefSaveInfo> EIORecord(uint32_t) {
    auto r = std::make_unique<EIOCItemSaveInfo>(kLinkRefVIToEIO);
    SetNames(*r, {"Lib.lvlib", "item"});
    r->m_path = AbsPath({"c", "Lib.lvlib"});
    r->m_firstText = Text("first");
    r->m_secondText = Text("second");
    r->m_itemGuid.data1 = 0x01234567;
    // The halves 0x89ab and 0xcdef are negative as int16_t. The golden text has "89ab" and "cdef",
    // so the writer must not let the sign spread into more digits, as in "ffff89ab".
    r->m_itemGuid.data2 = int16_t(0x89ab);
    r->m_itemGuid.data3 = int16_t(0xcdef);
    uint8_t const tail[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    std::copy(tail, tail + 8, r->m_itemGuid.data4);
    r->m_thirdText = Text("third");
    // Set for both versions. The old layout has no place for it, so there the writer must leave it
    // out and not put a byte after the third text.
    r->m_flag = 1;
    return r;
}

// One record at one layout. make builds it in memory and golden spells out its bytes field by
// field; the two are independent, so a mistake in the writer can't hide in the expected bytes.
struct RecordCase {
    char const* name;
    uint32_t code;
    uint32_t version;
    LinkRefSaveInfoReadProc read;
    std::unique_ptr<LinkRefSaveInfo> (*make)(uint32_t code);
    std::function<void(Golden&)> golden;
    LinkRefUnFlattenProc unflatten;
};

// The order matters: TheFieldsReadBack takes cases 0, 4 and 8 by index ('VIFl', 'HOXF' with its
// word, 'EiVr' with its Boolean). Add new cases at the end, or adjust those indexes.
std::vector<RecordCase> const& Cases() {
    static std::vector<RecordCase> const cases = {
        {"VIFl", FourCharCode("VIFl"), kCurrent, BaseToFileSaveInfo::Read, FileRefRecord,
         [](Golden& b) { FileRef(b, "VIFl", "data.txt", "config", 0xD1234567); }, VIToFileLinkRef::UnFlatten},
        {"VIFN", FourCharCode("VIFN"), kCurrent, BaseToFileSaveInfo::Read, FileRefRecord,
         [](Golden& b) { FileRef(b, "VIFN", "data.txt", "config", 0xD1234567); },
         VIToFileNoWarnLinkRef::UnFlatten},
        {"VIXF", FourCharCode("VIXF"), kCurrent, FileLinkSaveInfo::Read, FilePathRecord,
         [](Golden& b) { FilePath(b, 0xA5A50001, "in.dat"); }, VIToFilePathLinkRef_UnFlatten},
        {"VIXF old", FourCharCode("VIXF"), kLastWordless, FileLinkSaveInfo::Read, FilePathRecord,
         [](Golden& b) { FilePath(b, 0xA5A50001, "in.dat"); }, VIToFilePathLinkRef_UnFlatten},
        {"HOXF", FourCharCode("HOXF"), kFirstWithWord, OffsetFileLinkSaveInfo::Read, OffsetFilePathRecord,
         [](Golden& b) { OffsetFilePath(b, "HOXF", true, 7, "ab", {16, -4}); }, HeapToFilePathLinkRef_UnFlatten},
        {"HOXF old", FourCharCode("HOXF"), kLastWordless, OffsetFileLinkSaveInfo::Read, OffsetFilePathRecord,
         [](Golden& b) { OffsetFilePath(b, "HOXF", false, 0, "ab", {16, -4}); }, HeapToFilePathLinkRef_UnFlatten},
        {"XNFP", FourCharCode("XNFP"), kCurrent, OffsetFileLinkSaveInfo::Read, OffsetFilePathRecord,
         [](Golden& b) { OffsetFilePath(b, "XNFP", true, 7, "ab", {16, -4}); }, HeapToFilePathLinkRef_UnFlatten},
        {"XNFP old", FourCharCode("XNFP"), kLastWordless, OffsetFileLinkSaveInfo::Read, OffsetFilePathRecord,
         [](Golden& b) { OffsetFilePath(b, "XNFP", false, 0, "ab", {16, -4}); }, HeapToFilePathLinkRef_UnFlatten},
        {"EiVr", kLinkRefVIToEIO, kFirstEIOBool, EIOCItemSaveInfo::Read, EIORecord,
         [](Golden& b) { LocalConfig(b, true, 1); }, EIOLinkRefCommon_UnFlatten},
        {"EiVr old", kLinkRefVIToEIO, kFirstEIOBool - 1, EIOCItemSaveInfo::Read, EIORecord,
         [](Golden& b) { LocalConfig(b, false, 0); }, EIOLinkRefCommon_UnFlatten},
    };
    return cases;
}

RecordBytes GoldenOf(RecordCase const& c) {
    Golden b;
    c.golden(b);
    return b.Bytes();
}

class FileRecordTest : public SavedRecordTest {};

TEST_F(FileRecordTest, EachRecordWritesItsGoldenBytesAndReadsExactlyThem) {
    for (RecordCase const& c : Cases()) {
        SCOPED_TRACE(c.name);
        RecordBytes const golden = GoldenOf(c);
        // In the wordless cases the record in memory still has m_word set to 7, while the golden
        // bytes have no word, so this also checks that the version decides what is written.
        EXPECT_EQ(Flattened(*c.make(c.code), c.version), golden);
        ReadOutcome const o = ReadRecord(c.read, golden, c.version);
        EXPECT_EQ(o.err, mgNoErr);
        ASSERT_NE(o.record, nullptr);
        EXPECT_EQ(o.consumed, golden.size());
        // Writing the record that was read must give the same bytes again. This catches a field
        // that was consumed but not stored, which the error and the byte count would not show.
        EXPECT_EQ(Flattened(*o.record, c.version), golden);
    }
}

TEST_F(FileRecordTest, EveryCutShortRecordIsRefused) {
    for (RecordCase const& c : Cases()) {
        SCOPED_TRACE(c.name);
        RecordBytes const golden = GoldenOf(c);
        // The cuts start after the 4-byte code and end one byte short of the whole record: a
        // record of 40 bytes is tried at 4 to 39 bytes.
        for (size_t n = 4; n < golden.size(); ++n) {
            ReadOutcome const o = ReadRecord(c.read, RecordBytes(golden.begin(), golden.begin() + long(n)), c.version);
            EXPECT_NE(o.err, mgNoErr) << "cut at " << n;
            EXPECT_EQ(o.record, nullptr);
            // A refused read may stop early but must not count bytes past the cut.
            EXPECT_LE(o.consumed, n);
        }
    }
}

TEST_F(FileRecordTest, TheFieldsReadBack) {
    ReadOutcome const file = ReadRecord(BaseToFileSaveInfo::Read, GoldenOf(Cases()[0]), kCurrent);
    ASSERT_NE(As<BaseToFileSaveInfo>(file), nullptr);
    EXPECT_EQ(Names(*file.record), std::vector<std::string>{"data.txt"});
    EXPECT_EQ(As<BaseToFileSaveInfo>(file)->m_linkageName, "config");
    EXPECT_EQ(As<BaseToFileSaveInfo>(file)->m_modDate, 0xD1234567u);

    ReadOutcome const offsets = ReadRecord(OffsetFileLinkSaveInfo::Read, GoldenOf(Cases()[4]), kFirstWithWord);
    auto const* o = As<OffsetFileLinkSaveInfo>(offsets);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->m_word, 7u);
    ASSERT_EQ(o->m_offsets.Size(), 2);
    EXPECT_EQ(o->m_offsets[0], 16);
    EXPECT_EQ(o->m_offsets[1], -4);

    ReadOutcome const eio = ReadRecord(EIOCItemSaveInfo::Read, GoldenOf(Cases()[8]), kFirstEIOBool);
    ASSERT_NE(As<EIOCItemSaveInfo>(eio), nullptr);
    EXPECT_EQ(TextOf(As<EIOCItemSaveInfo>(eio)->m_thirdText), "third");
    EXPECT_EQ(As<EIOCItemSaveInfo>(eio)->m_flag, 1);
}

TEST_F(FileRecordTest, ALinkageNameLongerThanTheRecordIsRefusedBeforeAnythingIsMade) {
    Golden b;
    // Same layout as FileRef up to the linkage name, whose length is here replaced by 0x7FFFFFF0
    // with only four bytes after it. The length has to be compared with what is left.
    b.Code("VIFl").Align(4).Names({"f"}).Align(2).AbsPath({"c", "f"}).I32(0x7FFFFFF0).U32(0);
    ReadOutcome const o = ReadRecord(BaseToFileSaveInfo::Read, b.Bytes(), kCurrent);
    EXPECT_NE(o.err, mgNoErr);
    EXPECT_EQ(o.record, nullptr);
    Golden negative;
    // A length of -1 passes a signed test for "too long", so it needs a refusal of its own.
    negative.Code("VIFl").Align(4).Names({"f"}).Align(2).AbsPath({"c", "f"}).I32(-1).U32(0);
    EXPECT_NE(ReadRecord(BaseToFileSaveInfo::Read, negative.Bytes(), kCurrent).err, mgNoErr);
}

TEST_F(FileRecordTest, AnOffsetCountBeyondTheRecordIsRefused) {
    Golden b;
    // The count promises 1000 offsets, 4000 bytes, but a single one follows. The word is present
    // because the record is read at kCurrent.
    b.Code("HOXF").U32(0).AbsPath({"c", "ab"}).Align(4).I32(1000).I32(1);
    ReadOutcome const o = ReadRecord(OffsetFileLinkSaveInfo::Read, b.Bytes(), kCurrent);
    EXPECT_NE(o.err, mgNoErr);
    EXPECT_EQ(o.record, nullptr);
}

TEST(LocalConfigRefs, AVIHasNone) {
    EXPECT_EQ(EIOGetLocalConfigLinkRefCount(), 0);
}

// A block holding one record and then the sentinel, read for a VI.
class FileRecordBlockTest : public VILifeTest {
protected:
    // The base fixture comes first, since the VI is made in its context. The sentinel kind must be
    // registered before a block is read, or its code would have no reader.
    void SetUp() override {
        VILifeTest::SetUp();
        RegisterLinkerRefTypes();
        kSentinelKind.Register();
        vi = Linked("Holder.vi", A());
        holder = vi->GetLinkObj();
    }
    void TearDown() override {
        kSentinelKind.Unregister();
        DisposeVI(vi);
        VILifeTest::TearDown();
    }

    // The error is kept until the handle is disposed of, so the copy of the bytes is released
    // after a failed read as well.
    MgErr Read(std::vector<uint8_t> const& bytes, uint32_t version) {
        DSHandle const h = DSNewHandle(uint32_t(bytes.size()));
        EXPECT_NE(h, nullptr);
        std::copy(bytes.begin(), bytes.end(), *h);
        MgErr const err = holder->UnFlattenRefs(h, version, nullptr);
        DSDisposeHandle(h);
        return err;
    }
    std::vector<std::string> RefeeNames() const {
        std::vector<std::string> names;
        for (LinkRef* ref : holder->GetRefs())
            names.push_back(FromPStr(ref->SimpleName()));
        return names;
    }

    VirtualInstrument* vi = nullptr;
    VILinkObj* holder = nullptr;
};

TEST_F(FileRecordBlockTest, EachDroppedRecordIsSkippedExactlyAndMakesNoReference) {
    for (RecordCase const& c : Cases()) {
        // These two codes have their own test below, with flag 0x200 set on the VI.
        if (c.code == FourCharCode("VIFl") || c.code == FourCharCode("VIFN"))
            continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(BlockOf([&](Golden& b) { c.golden(b); }), c.version), mgNoErr);
        // The sentinel is found only if the record before it was consumed to the byte; its being
        // the only name shows that the record made no reference.
        EXPECT_EQ(RefeeNames(), std::vector<std::string>{"Sentinel.vi"});
        // Removal shrinks the list, so the first entry is taken until none is left. Otherwise the
        // next case would also see this one's sentinel.
        while (holder->GetRefs().Size() > 0)
            holder->GetRefs()[0]->RemoveNoRecurse();
    }
}

TEST_F(FileRecordBlockTest, AFileReferenceOfAVIWithFlag0x200IsReadAndNotMade) {
    // The flag is added to the existing ones and must be set before the block is read.
    vi->SetVIFlags(vi->GetVIFlags() | 0x200);
    for (char const* code : {"VIFl", "VIFN"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Read(BlockOf([&](Golden& b) { FileRef(b, code, "data.txt", "config", 5); }), kCurrent), mgNoErr);
        EXPECT_EQ(RefeeNames(), std::vector<std::string>{"Sentinel.vi"});
        while (holder->GetRefs().Size() > 0)
            holder->GetRefs()[0]->RemoveNoRecurse();
    }
}

TEST_F(FileRecordBlockTest, ACutShortRecordEndsTheBlockWithAnError) {
    std::vector<uint8_t> block = BlockOf([](Golden& b) { OffsetFilePath(b, "HOXF", true, 7, "ab", {16, -4}); });
    // The count of the offsets raised beyond the block.
    Golden probe = BlockHead();
    // The probe repeats everything before the count, block header included, because the padding
    // depends on the position in the block. Its size is thus the index of the count's first byte.
    probe.Code("HOXF").U32(7).AbsPath({"c", "ab"}).Align(4);
    // The count is stored high byte first, so 00 00 00 02 becomes 7F 00 00 02, still positive but
    // far larger than the block.
    block[probe.Bytes().size()] = 0x7F;
    EXPECT_NE(Read(block, kCurrent), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
