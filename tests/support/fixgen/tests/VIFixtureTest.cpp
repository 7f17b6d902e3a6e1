// The generated VI files read back through the engine's own readers: the
// save record, the connector pane, the type map, the default data, the code
// block and the link information are what the builder described.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FixGenTestSupport.h"
#include "FixResImage.h"
#include "data/support/DataServicesScope.h"
#include "exec/code/CodeBlockProfile.h"
#include "exec/dataspace/DataSpaceData.h"
#include "fixtures/TestVIs.h"
#include "manager/numeric/ByteOrder.h"
#include "panel/load/InstanceVIIndex.h"
#include "manager/report/FourCharCode.h"
#include "manager/text/MD5.h"
#include "support/VITestSupport.h"
#include "typedesc/core/saved/TDTypeResource.h"

namespace {

// Each entry pairs a written file with the function that describes it. The tests call describe()
// again instead of keeping expected numbers of their own, so a change to a description moves both
// sides of the comparison together.
struct ViCase {
    char const* file;
    FixVIDesc (*describe)();
};
ViCase const kCases[] = {{"sum.vi", SumVI}, {"sumcall.vi", SumCallVI}, {"quit.vi", QuitVI}};

// m_services is a member, so its scope is already open when SetUp calls StartFixGen, and it closes
// after the test body has returned. Code that needs the data services therefore belongs in the
// test body or in SetUp, not in static initialisers.
class VIFixtureTest : public testing::Test {
protected:
    void SetUp() override { StartFixGen(); }
    DataServicesScope m_services;
};

// The result is unsigned so that it compares directly with the unsigned fields of the description.
// The caller must already have checked that four bytes exist at the offset.
uint32_t Word(FixBytes const& b, size_t at) {
    return uint32_t(GetALong(b.data() + at));
}

}  // namespace

TEST_F(VIFixtureTest, TheSaveRecordHoldsTheBuildersFields) {
    for (ViCase const& c : kCases) {
        SCOPED_TRACE(c.file);
        FixVIDesc const d = c.describe();
        FixResImage file(WrittenFixture(c.file));
        ASSERT_EQ(file.Error(), mgNoErr);
        FixBytes const r = file.Bytes(FixCode("ZBSR"));
        // The size is asserted, not just expected, because the fixed offsets below depend on it.
        // The last read takes the 16 bytes of an MD5 digest at offset 96 and so ends exactly at
        // 112.
        ASSERT_EQ(r.size(), 112u);
        EXPECT_EQ(Word(r, 0), d.version);
        EXPECT_EQ(Word(r, 4), d.viFlags);
        EXPECT_EQ(GetAWord(r.data() + 16), 0x3) << "type map and code";
        EXPECT_EQ(GetAWord(r.data() + 32), d.priority);
        EXPECT_EQ(GetAWord(r.data() + 34), d.viType);
        EXPECT_EQ(GetALong(r.data() + 36), d.execSystem);
        unsigned char none[MD5Digest::kSize];
        kDefaultPassword.Get(none);
        EXPECT_EQ(std::memcmp(r.data() + 96, none, sizeof none), 0) << "the empty password";
    }
}

TEST_F(VIFixtureTest, TypesMapAndDefaultDataReadBackAsBuilt) {
    for (ViCase const& c : kCases) {
        SCOPED_TRACE(c.file);
        FixVIDesc const d = c.describe();
        FixResImage file(WrittenFixture(c.file));
        ASSERT_EQ(file.Error(), mgNoErr);

        TDR conPane;
        ASSERT_EQ(ReadTypeResource(0, file.File(), FixCode("CONP"), d.version, nullptr, &conPane), mgNoErr);
        EXPECT_TRUE(conPane.IsFunction());

        // The type map exists twice here: built in memory from the description, and read from the
        // file below. The layout that comes with the built one also supplies the offsets used on
        // the data space further down.
        std::unique_ptr<DSTM> built;
        FixLayout layout;
        ASSERT_EQ(FixTypeMap(d, &built, &layout), mgNoErr);
        auto map = std::make_unique<DSTM>();
        int32_t headerChanged = 0;
        ASSERT_EQ(map->ReadFromResource(0, file.File(), d.version, nullptr, &headerChanged), mgNoErr);
        EXPECT_EQ(headerChanged, 0);
        // The counts must agree before the loop, which uses one index for both maps.
        ASSERT_EQ(map->GetNumEntries(), built->GetNumEntries());
        for (uint32_t i = 0; i < map->GetNumEntries(); ++i) {
            EXPECT_EQ(map->GetEntry(i).GetDataOffset(), built->GetEntry(i).GetDataOffset()) << i;
            EXPECT_EQ(map->GetEntry(i).GetFlags(), built->GetEntry(i).GetFlags()) << i;
            EXPECT_TRUE(map->GetEntry(i).GetTD() == built->GetEntry(i).GetTD()) << "the interned descriptor " << i;
        }

        FixBytes const defaults = file.Expanded(FixCode("DFDS"));
        ASSERT_FALSE(defaults.empty());
        // The name is a Pascal string: the length byte 6, then six characters. The literal is
        // split because f is a hex digit, and "\x06fix.vi" would read \x06f as a single escape.
        auto vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x06" "fix.vi"));
        // Starting from 1 instead of mgNoErr makes the check below prove that CreateDefault stored
        // a result.
        MgErr err = 1;
        // The data space is laid out by the map read from the file, yet the checks below address
        // it with offsets of the built layout. That works because the loop above compared the data
        // offsets entry by entry.
        DataSpace* ds = DataSpace::CreateDefault(&err, vi.get(), 8, 0, map.get());
        ASSERT_EQ(err, mgNoErr);
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ReadDataSpaceData(ds, int32_t(defaults.size()), defaults.data(), 0), mgNoErr);
        EXPECT_EQ(DataSpaceFlatSize(ds), int32_t(defaults.size())) << "every byte read";
        // Each datum is read as a 32-bit integer at its layout offset, so a VI added to kCases has
        // to keep to data that can be compared this way.
        for (size_t i = 0; i < d.data.size(); ++i)
            EXPECT_EQ(*reinterpret_cast<int32_t*>(ds->Data() + layout.offsets[i].second), d.data[i].initial)
                << d.data[i].name;
        DSInfo const* info = reinterpret_cast<DSInfo const*>(ds->Data() + layout.infoOffset);
        EXPECT_EQ(info->callOffsetIndex, -1);
        // The front-panel objects on the connector pane name their terminal,
        // their datum and the value they stand for.
        EXPECT_EQ(info->dcoCount, int32_t(d.dcos.size()));
        // Without pane objects the index is -1 and not 0, since 0 could be taken for a real entry.
        EXPECT_EQ(info->dcoIndex, d.dcos.empty() ? -1 : layout.dcoIndex);
        for (size_t i = 0; i < d.dcos.size(); ++i) {
            DCORecord record;
            // The records lie one behind the other from dcoOffset. Each is copied into a local
            // one, so the test does not depend on how the bytes are aligned in the data space.
            std::memcpy(&record, ds->Data() + layout.dcoOffset + i * sizeof record, sizeof record);
            EXPECT_EQ(record.terminal, d.dcos[i].terminal) << i;
            EXPECT_EQ(record.reserved0, i) << "the index the panel tables check";
            EXPECT_EQ(record.dataIndex, layout.dcoData[i]) << i;
            EXPECT_EQ(record.valueOffset, layout.Offset(d.dcos[i].datum)) << i;
            EXPECT_EQ(record.valueOffset, record.dataOffset + int32_t(sizeof(DCOTransferRecord)))
                << "the value lies behind the block's transfer record";
        }
        FixBlob blob;
        // A VI whose blob does not load skips this comparison without failing, so the rest of the
        // test also runs where no blobs are available.
        if (FixLoadBlob(d.blob, &blob)) {
            EXPECT_EQ(info->codeOffset, blob.codeEntry);
        }
        // The data space was created from vi and map, so it is released while both still exist.
        DataSpace::Free(ds);
    }
}

// Code that hands a datum's type to a routine finds it by the entry its
// layout header names.
TEST_F(VIFixtureTest, TheLayoutNamesTheTypeMapEntryOfEachDatum) {
    // This test works in memory from the description alone and opens no written file.
    FixVIDesc const d = StringsVI();
    std::unique_ptr<DSTM> map;
    FixLayout layout;
    ASSERT_EQ(FixTypeMap(d, &map, &layout), mgNoErr);
    ASSERT_EQ(layout.entries.size(), d.data.size());
    std::string const header = FixLayoutHeader(d, layout);
    for (size_t i = 0; i < d.data.size(); ++i) {
        // layout.entries, layout.offsets and d.data run in parallel: index i means the same datum
        // in each of them.
        DSTMEntry const& entry = map->GetEntry(uint32_t(layout.entries[i]));
        EXPECT_TRUE(entry.GetTD() == d.data[i].td) << d.data[i].name;
        EXPECT_EQ(int32_t(entry.GetDataOffset()), layout.offsets[i].second) << d.data[i].name;
    }
    // The newline belongs to the searched text. Without it an expected entry of 1 would also be
    // found in a line that defines 12.
    EXPECT_NE(header.find("#define STRINGS_VALUES_TYPE " + std::to_string(layout.entries[0]) + "\n"),
              std::string::npos)
        << header;
}

TEST_F(VIFixtureTest, TheCodeBlockIsForThisProcessorWithItsCodeEndLast) {
    for (ViCase const& c : kCases) {
        SCOPED_TRACE(c.file);
        FixResImage file(WrittenFixture(c.file));
        ASSERT_EQ(file.Error(), mgNoErr);
        FixBytes const block = file.Expanded(FixCode("VICD"));
        // Thirteen words are the least that can hold the eight head words copied below and the
        // five words of the code end.
        ASSERT_GE(block.size(), 13 * sizeof(uintptr_t));
        uintptr_t words[8];
        std::memcpy(words, block.data(), sizeof words);
        CodeWord processor = 0;
        ASSERT_EQ(CodeBlockProcessor(block.data(), int32_t(block.size()), &processor), mgNoErr);
        EXPECT_EQ(processor, kZBProcessorCode);
        int32_t loadError = -1;
        EXPECT_EQ(CheckCodeBlockProcessor(block.data(), int32_t(block.size()), &loadError), mgNoErr);
        EXPECT_EQ(words[kCodeVerifierWord], kCodeEntryVerifier);
        EXPECT_EQ(words[kCodeRelocationWord], 0u) << "no relocation list";
        // The head word gives the code end's offset from the start of the block. With 8-byte words
        // the end record takes 40 bytes, so a block of 1000 bytes must say 960. This has to hold
        // before the copy below reads five words from that offset.
        ASSERT_EQ(words[kCodeEndWord] + 5 * sizeof(uintptr_t), block.size()) << "the code end is last";
        uintptr_t end[5];
        std::memcpy(end, block.data() + words[kCodeEndWord], sizeof end);
        EXPECT_EQ(end[kCodeEndVerifierWord], kCodeEndVerifier);
        // The end record repeats its own offset, so head and end can be checked against each
        // other.
        EXPECT_EQ(end[kCodeEndOffsetWord], words[kCodeEndWord]);
        FixBlob blob;
        if (FixLoadBlob(c.describe().blob, &blob)) {
            EXPECT_EQ(int32_t(words[kCodeEndWord]), blob.codeEnd);
            EXPECT_EQ(int32_t(words[kCodeInitCodePtrsWord]), blob.initCodePtrs);
        }
    }
}

TEST_F(VIFixtureTest, TheOwnerHoldsTwoInstanceVIsListedByItsIndex) {
    FixResImage file(WrittenFixture("owner.vi"));
    ASSERT_EQ(file.Error(), mgNoErr);
    InstanceVIIndex index;
    ASSERT_EQ(ReadInstanceVIIndex(file.File(), &index), mgNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(index.ownerName + 1), index.ownerName[0]), "owner.vi");
    ASSERT_EQ(index.numbers, (std::vector<int32_t>{1, 2}));
    for (int32_t n : index.numbers) {
        // An instance is a complete resource file stored as one resource of its owner, so its
        // bytes are opened by the same reader as a file of its own.
        FixResImage instance(file.Bytes(kResTypeVINS, n));
        ASSERT_EQ(instance.Error(), mgNoErr) << n;
        EXPECT_TRUE(instance.Has(FixCode("ZBSR"))) << n;
        // The embedded copy must match the separately written sub.vi byte for byte, not merely
        // hold the same resources.
        EXPECT_EQ(file.Bytes(kResTypeVINS, n), WrittenFixture("sub.vi")) << n;
    }
}
