// The data of data spaces read from flattened bytes and copied into clones.
#include <gtest/gtest.h>

#include <cstring>

#include "exec/dataspace/DataSpaceData.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/report/LStr.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"
#include "support/VITestSupport.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/string/TDStringHandles.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Checks how saved bytes become a data space and how a data space is copied. One group flattens
// values by hand, sets a type map on a VI, reads the bytes through that VI and compares entries,
// cluster elements and the flat size. Another fills a data space, clones it and looks at what was
// cleared, kept or duplicated. The two routines that clear call offsets and event nodes are also
// called directly on plain buffers. The map must be set on the VI before a data space is made from
// it.
constexpr uint32_t kWhole = 0x1;
// A second flag that also has an entry read whole; entry 4 below carries it without kWhole and
// still receives its string.
constexpr uint32_t kWholeToo = 0x2000;

TDR FourInts() {
    return FromFlat(Cluster({I32(), I32(), I32(), I32()}));
}

// Finds the element by adding the entry's offset in the block to the element's offset in the
// cluster, then copies four bytes out, so the address needs no particular alignment. It suits
// clusters of 32-bit integers only.
int32_t Elt(DataSpace* ds, uint32_t entry, int32_t i) {
    TDRCluster const cluster(ds->TypeMap()->GetEntry(entry).GetTD().GetTDImpPtr());
    int32_t v = 0;
    std::memcpy(&v, ds->Data() + ds->TypeMap()->GetEntry(entry).GetDataOffset() + cluster.GetEltOffset(i, 0), 4);
    return v;
}

// A null handle gives "", the same as a handle with count 0, so a test that must tell them apart
// has to compare the handle itself.
std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
}

class DataSpaceDataTest : public testing::Test {
protected:
    // The copy is taken before the install, so that TearDown can put the earlier services back for
    // the tests that follow.
    void SetUp() override {
        m_saved = GetExecVIServices();
        InstallVIExecServices();
    }
    void TearDown() override { GetExecVIServices() = m_saved; }

    DataServicesScope m_services;
    ExecVIServices m_saved;
};

TEST_F(DataSpaceDataTest, ReadingTakesTheSavedEntriesAndClusterElements) {
    // The numbers start at 1 because entry 0 is the header. Entries 2, 3, 5 and 11 must take no
    // bytes: if one did, the entries after it would get the wrong values.
    auto map = MapOf({
        {TDRInt32(), kWhole},                      // 1
        {TDRInt32(), kWhole | 0x800},              // 2 not saved
        {TDRInt32(), kWhole | kDSTMVoidData},      // 3 void
        {TDRString(), kWholeToo},                  // 4
        {TDRInt32(), 0},                           // 5 neither
        {FourInts(), 0x4},                         // 6 element 2
        {FourInts(), 0x40},                        // 7 element 2
        {FourInts(), 0x10},                        // 8 elements 1 to 3
        {FourInts(), 0x20},                        // 9 element 3
        {FourInts(), 0x10 | 0x200},                // 10 elements 2 and 3
        {TDRInt32(), 0x4},                         // 11 no cluster: not read
        {TDRInt32(), kWhole},                      // 12
    });
    // The values name their target: 62 is entry 6 element 2, and 103 is entry 10 element 3. The
    // last word is -12 for entry 12, which comes out right only if everything before it consumed
    // exactly its own bytes.
    Bytes const bytes = Cat({U32(11), U32(3), Bytes{'a', 'b', 'c'}, U32(62), U32(72), U32(81), U32(82), U32(83),
                             U32(93), U32(102), U32(103), U32(0xFFFFFFF4)});
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "r.vi"));
    VirtualInstrument& vi = *viOwned;
    vi.SetDSTM(map.get());
    // Starts at 1 so that the check for mgNoErr shows the call wrote it.
    MgErr err = 1;
    OwnedDataSpace ds(NewDataSpaceFromFlatData(&err, &vi, 8, static_cast<int32_t>(bytes.size()), bytes.data(), 0));
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(At<int32_t>(ds.get(), 1), 11);
    EXPECT_EQ(At<int32_t>(ds.get(), 2), 0);
    EXPECT_EQ(Text(At<LStrHandle>(ds.get(), 4)), "abc");
    EXPECT_EQ(At<int32_t>(ds.get(), 5), 0);
    struct Expect {
        uint32_t entry;
        int32_t elts[4];
    };
    // Elements without saved data keep their default of 0. Entry 8 takes three words for elements
    // 1 to 3, while 0x200 added to 0x10 in entry 10 leaves out element 1 and takes two.
    Expect const clusters[] = {{6, {0, 0, 62, 0}},
                               {7, {0, 0, 72, 0}},
                               {8, {0, 81, 82, 83}},
                               {9, {0, 0, 0, 93}},
                               {10, {0, 0, 102, 103}}};
    for (Expect const& c : clusters)
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(Elt(ds.get(), c.entry, i), c.elts[i]) << c.entry << "." << i;
    EXPECT_EQ(At<int32_t>(ds.get(), 11), 0);
    EXPECT_EQ(At<int32_t>(ds.get(), 12), -12);
    // The size computed from the map must agree with what reading consumed: 47 bytes, made of ten
    // 4-byte integers, the 4-byte string length and 3 characters.
    EXPECT_EQ(DataSpaceFlatSize(ds.get()), static_cast<int32_t>(bytes.size()));
}

// The header's words are the engine's own, however its entry is flagged:
// the saved data goes to the entries after it.
TEST_F(DataSpaceDataTest, NoSavedDataIsReadIntoTheHeader) {
    auto map = MapOf({{TDRInt32(), kWhole}});
    // Flags come first and the entry number second, so this marks the header itself as an entry to
    // be read whole.
    ASSERT_EQ(map->SetEntryFlags(kWhole, 0), mgNoErr);
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "h.vi"));
    VirtualInstrument& vi = *viOwned;
    vi.SetDSTM(map.get());
    Bytes const bytes = U32(21);
    MgErr err = 1;
    OwnedDataSpace ds(NewDataSpaceFromFlatData(&err, &vi, 8, static_cast<int32_t>(bytes.size()), bytes.data(), 0));
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(err, mgNoErr);
    // The input holds a single word, so a header that consumed it would leave nothing for entry 1.
    EXPECT_EQ(At<int32_t>(ds.get(), 1), 21);
    EXPECT_EQ(ds->TypeMap(), map.get());
    EXPECT_EQ(ds->VI(), &vi);
}

TEST_F(DataSpaceDataTest, BytesCutShortFailAndLeaveNothing) {
    auto map = MapOf({{TDRInt32(), kWhole}, {TDRString(), kWhole}});
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "s.vi"));
    VirtualInstrument& vi = *viOwned;
    vi.SetDSTM(map.get());
    // Twelve bytes: cuts 0 to 3 end inside the integer, 4 to 7 inside the string's length and 8 to
    // 11 inside its text.
    Bytes const whole = Cat({U32(5), U32(4), Bytes{'a', 'b', 'c', 'd'}});
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        MgErr err = 0;
        EXPECT_EQ(NewDataSpaceFromFlatData(&err, &vi, 8, static_cast<int32_t>(cut), whole.data(), 0), nullptr);
        EXPECT_NE(err, mgNoErr);
    }
    // The string claims 2147483632 bytes and none follow, so the length has to be checked against
    // the bytes that are left.
    Bytes const huge = Cat({U32(5), U32(0x7FFFFFF0)});
    MgErr err = 0;
    EXPECT_EQ(NewDataSpaceFromFlatData(&err, &vi, 8, static_cast<int32_t>(huge.size()), huge.data(), 0), nullptr);
    EXPECT_NE(err, mgNoErr);
    // The same VI and map succeed with all twelve bytes, which shows that the failures came from
    // the cuts and did not spoil either object.
    OwnedDataSpace ds(NewDataSpaceFromFlatData(&err, &vi, 8, static_cast<int32_t>(whole.size()), whole.data(), 0));
    ASSERT_NE(ds, nullptr);
    // A negative size and a null buffer are refused as bad arguments, even for a data space that
    // is already built.
    EXPECT_EQ(ReadDataSpaceData(ds.get(), -1, whole.data(), 0), mgArgErr);
    EXPECT_EQ(ReadDataSpaceData(ds.get(), 4, nullptr, 0), mgArgErr);
}

// A map with an information record, a call-offset entry of two pairs in
// both word widths, an event-node datum and a string.
struct CloneMap {
    // Entries 2 and 5 share type and flags, so nothing in the map tells them apart; only the index
    // in the information record does.
    std::unique_ptr<DSTM> map = MapOf({
        {SizedBlock(sizeof(DSInfo)), 0},                 // 1
        {RepeatedOf(4, TDRInt32()), kWhole},             // 2 call offsets
        {SizedBlock(24), kWhole | 0x100},                // 3 event node
        {TDRString(), kWhole},                           // 4
        {RepeatedOf(4, TDRInt32()), kWhole},             // 5 an ordinary block
    });
};

TEST_F(DataSpaceDataTest, ACloneHasItsCallOffsetsAndEventNodesCleared) {
    CloneMap m;
    // The literal is a length byte followed by four characters. It is split because c is a hex
    // digit and would otherwise be read as part of the \x escape.
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "c.vi"));
    VirtualInstrument& vi = *viOwned;
    vi.SetDSTM(m.map.get());
    // Size 0 and no map: the map set on the VI is used and the block gets the size that map needs.
    OwnedDataSpace src(DataSpace::CreateDefault(nullptr, &vi, 16, 0, nullptr));
    ASSERT_NE(src, nullptr);
    // Names entry 2 as the call-offset block; entry 5 then has to come through the clone
    // unchanged.
    DSInfoPtr(src.get())->callOffsetIndex = 2;
    int32_t const pairs[4] = {0x1111, 8, 0x2222, 12};
    std::memcpy(&At<uint8_t>(src.get(), 2), pairs, sizeof pairs);
    std::memcpy(&At<uint8_t>(src.get(), 5), pairs, sizeof pairs);
    std::memset(&At<uint8_t>(src.get(), 3), 0x77, 24);
    ASSERT_EQ(LStrFromPtr(&At<LStrHandle>(src.get(), 4), 2, "hi"), mgNoErr);

    MgErr err = 1;
    OwnedDataSpace copy(CloneDataSpace(&err, &vi, src.get()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(copy->Alignment(), 16);
    // The first word of a pair is cleared and the second kept, so {0x1111, 8, 0x2222, 12} becomes
    // {0, 8, 0, 12}.
    int32_t const* const cleared = &At<int32_t>(copy.get(), 2);
    EXPECT_EQ(cleared[0], 0);
    EXPECT_EQ(cleared[1], 8);
    EXPECT_EQ(cleared[2], 0);
    EXPECT_EQ(cleared[3], 12);
    EXPECT_EQ(std::memcmp(&At<uint8_t>(copy.get(), 5), pairs, sizeof pairs), 0);
    uint8_t const* const node = &At<uint8_t>(copy.get(), 3);
    // The OR is 0 only when all four bytes are 0. Bytes 4 and 23 show that clearing stops after
    // the fourth.
    EXPECT_EQ(node[0] | node[1] | node[2] | node[3], 0);
    EXPECT_EQ(node[4], 0x77);
    EXPECT_EQ(node[23], 0x77);
    EXPECT_EQ(Text(At<LStrHandle>(copy.get(), 4)), "hi");
    // Equal text in a different handle: the string was duplicated, so disposing one data space
    // leaves the other's string alone.
    EXPECT_NE(At<LStrHandle>(copy.get(), 4), At<LStrHandle>(src.get(), 4));

    // The clearing must be done on the copy; the source keeps its pairs and its event node.
    EXPECT_EQ(std::memcmp(&At<uint8_t>(src.get(), 2), pairs, sizeof pairs), 0);
    EXPECT_EQ(At<uint8_t>(src.get(), 3), 0x77);
}

TEST_F(DataSpaceDataTest, TheCallOffsetWordsAreAsWideAsTheBlocksElements) {
    TDR const wide = RepeatedOf(4, FromFlat(Num(0x08)));
    // All bits are set so that clearing only four bytes of a word would leave the other half
    // nonzero and fail the check.
    uint64_t words[4] = {~0ull, 5, ~0ull, 6};
    ModifyCallOffsetEntry(wide, words);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 5u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 6u);
    // With an odd count the last word has no partner and is left alone: 1 is cleared and 3 stays.
    TDR const odd = RepeatedOf(3, TDRInt32());
    int32_t three[3] = {1, 2, 3};
    ModifyCallOffsetEntry(odd, three);
    EXPECT_EQ(three[0], 0);
    EXPECT_EQ(three[2], 3);
}

TEST_F(DataSpaceDataTest, ASmallEventNodeIsReportedAndKept) {
    CapturedReports reports;
    uint8_t datum[16];
    std::memset(datum, 9, sizeof datum);
    // Sixteen bytes is not the expected size, so the function reports it and writes nothing; the
    // 24-byte node in the clone test is accepted.
    ModifyEventNodeEntry(SizedBlock(16), datum);
    EXPECT_EQ(datum[0], 9);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "EventStruct DS entry not the right size, 16");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(reports.last().file, "exec/dshdrhndl");
    EXPECT_EQ(reports.last().line, 74);
}

}  // namespace ZB_FILE_LOCAL
