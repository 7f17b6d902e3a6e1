/*
 * Checks how a data-space map is saved to a resource, read back and reduced to an MD5 signature. A
 * map of n entries is written as n + 1 types with n + 1 flag words, where the closing void type
 * carries the flags of the map itself. Fill builds a map from flat descriptors, SavedOf gives the
 * expected or the input bytes, and reading takes them from a resource in a memory file or directly
 * from a handle. Reading also depends on the version passed in, and it may correct the first entry
 * and report that through an output.
 */
#include <gtest/gtest.h>

#include "manager/resfile/ResourceManager.h"
#include "support/CapturedReports.h"
#include "typedesc/core/dstm/DSTMSaved.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr uint32_t kCurrent = kFlatTDCurrentVersion;

constexpr uint32_t kHeader = static_cast<uint32_t>(kDataSpaceHeaderSize);

Bytes HeaderBlock(uint32_t size = kHeader) {
    return Desc(0x60, U32(size));
}

struct Entry {
    Bytes flat;
    uint32_t flags;
};

// A map of the entries, with the map's flags.
void Fill(DSTM* map, std::vector<Entry> const& entries, uint32_t flags = 0) {
    // The assertion returns from this helper only, not from the calling test, so after a failed
    // append the test goes on with a partly filled map. The order given matters, since each entry
    // is placed behind the ones before it.
    for (Entry const& e : entries)
        ASSERT_EQ(map->AppendEntry(DSTMEntry(FromFlat(e.flat), e.flags)), mgNoErr);
    map->SetFlagBits(flags);
}

// The caller owns the handle. The block tests dispose of it after reading, while Add hands it to
// the resource file and does not.
DSHandle HandleOf(Bytes const& bytes) {
    DSHandle h = DSNewHandle(static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), *h);
    return h;
}

class DSTMSavedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        ASSERT_EQ(RNewMemFile(&m_file, 0, 0), mgNoErr);
    }
    void TearDown() override { RCloseFile(m_file); }

    // The bytes of resource 'TM80' of the id.
    Bytes Resource(int32_t id) {
        UHandle h = nullptr;
        EXPECT_EQ(RGet(m_file, kDSTMResourceType, id, &h), mgNoErr);
        return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
    }
    void Add(Bytes const& bytes, int32_t id) {
        DSHandle h = HandleOf(bytes);
        ASSERT_EQ(RAdd(h, m_file, kDSTMResourceType, id, nullptr), mgNoErr);
    }

    RsrcFile_t* m_file = nullptr;
};

TEST_F(DSTMSavedTest, TwoEntriesSaveAsThreeTypesAndThreeWords) {
    DSTM map;
    Fill(&map, {{HeaderBlock(), 0x0}, {I32(), 0x10}}, 0x7);
    ASSERT_EQ(map.WriteToResource(200, m_file, kCurrent), mgNoErr);

    std::vector<TDR> types;
    std::vector<uint32_t> words;
    ASSERT_EQ(TypesOf(Resource(200), &types, &words), mgNoErr);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], map.GetEntry(0).GetTD());
    EXPECT_EQ(types[1], map.GetEntry(1).GetTD());
    EXPECT_EQ(types[2].GetTypeCode(), 0x00);
    EXPECT_TRUE(types[2].IsVoid());
    EXPECT_EQ(words, (std::vector<uint32_t>{0x0, 0x10, 0x7}));

    DSTM back;
    int32_t changed = 0;
    ASSERT_EQ(back.ReadFromResource(200, m_file, kCurrent, nullptr, &changed), mgNoErr);
    EXPECT_EQ(changed, 0);
    ASSERT_EQ(back.GetNumEntries(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.GetEntry(i).GetTD(), map.GetEntry(i).GetTD());
        EXPECT_EQ(back.GetEntry(i).GetFlags(), map.GetEntry(i).GetFlags());
        EXPECT_EQ(back.GetEntry(i).GetDataOffset(), map.GetEntry(i).GetDataOffset());
    }
    // The header block fills bytes 0 to kHeader - 1, so the integer follows directly and its four
    // bytes end the data. Offsets are not among the saved words; reading works them out again from
    // the types.
    EXPECT_EQ(back.GetEntry(1).GetDataOffset(), kHeader);
    EXPECT_EQ(back.GetFlags(), 0x7u);
    EXPECT_EQ(back.GetDataSize(), kHeader + 4);
}

TEST_F(DSTMSavedTest, TheSavedFormIsTheBigEndianTypeList) {
    DSTM map;
    Fill(&map, {{HeaderBlock(), 0x2}}, 0x40000);
    ASSERT_EQ(map.WriteToResource(1, m_file, kCurrent), mgNoErr);
    TDR const header = map.GetEntry(0).GetTD();
    EXPECT_EQ(Resource(1), SavedOf({header, FromFlat(Num(0x00))}, {0x2, 0x40000}));
}

TEST_F(DSTMSavedTest, WritingNeedsEveryDescriptorAndAFile) {
    DSTM map;
    Fill(&map, {{HeaderBlock(), 0}});
    ASSERT_EQ(map.AppendEntry(DSTMEntry(TDR(), 0)), mgNoErr);
    EXPECT_EQ(map.WriteToResource(2, m_file, kCurrent), bogusError);
    DSTM plain;
    Fill(&plain, {{HeaderBlock(), 0}});
    EXPECT_EQ(plain.WriteToResource(3, nullptr, kCurrent), 13);
    // A duplicate resource leaves the first one.
    ASSERT_EQ(plain.WriteToResource(4, m_file, kCurrent), mgNoErr);
    EXPECT_NE(map.WriteToResource(4, m_file, kCurrent), mgNoErr);
}

TEST_F(DSTMSavedTest, OldFilesCannotBeRead) {
    DSTM map;
    Fill(&map, {{HeaderBlock(), 0}, {I32(), 0}});
    ASSERT_EQ(map.WriteToResource(5, m_file, kCurrent), mgNoErr);
    struct Case {
        uint32_t version;
        MgErr err;
        uint32_t entries;
    };
    // The bytes are the same each time and only the version passed in differs. 0x08002128 is still
    // refused and 0x08002129 is accepted; a refused read adds no entry to the map.
    for (Case const c : {Case{0x08002128, bogusError, 0}, Case{0x08002000, bogusError, 0},
                         Case{0x08002129, mgNoErr, 2}}) {
        SCOPED_TRACE(c.version);
        DSTM back;
        EXPECT_EQ(back.ReadFromResource(5, m_file, c.version, nullptr, nullptr), c.err);
        EXPECT_EQ(back.GetNumEntries(), c.entries);
    }
}

TEST_F(DSTMSavedTest, AMissingResourceOrFileIsTheManagersError) {
    DSTM map;
    EXPECT_EQ(map.ReadFromResource(77, m_file, kCurrent, nullptr, nullptr), 15);
    EXPECT_EQ(map.ReadFromResource(77, nullptr, kCurrent, nullptr, nullptr), 13);
}

TEST_F(DSTMSavedTest, TheHeaderEntryGetsTheHeaderSize) {
    struct Case {
        char const* what;
        Bytes header;
        MgErr err;
        int32_t changed;
    };
    // The first entry must have exactly kHeader bytes, because the later entries are placed behind
    // it. A block of another size, here four bytes more or none, is resized and reported as
    // changed, while its code, name and alignment stay. An integer cannot take the size, so
    // reading fails with 74, and changed is 1 even then.
    std::vector<Case> const cases = {
        {"a header of the size is kept", HeaderBlock(), mgNoErr, 0},
        {"a larger block gets the size", HeaderBlock(kHeader + 4), mgNoErr, 1},
        {"an empty block too", HeaderBlock(0), mgNoErr, 1},
        {"and an aligned block", Desc(0x63, Cat({U32(kHeader + 4), U16(4)})), mgNoErr, 1},
        {"a named block keeps its name", Named(HeaderBlock(kHeader + 4), "hdr"), mgNoErr, 1},
        {"an integer is no header", I32(), 74, 1},
    };
    int32_t id = 10;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TDR const original = FromFlat(c.header);
        ASSERT_FALSE(original.IsEmpty());
        Add(SavedOf({original, FromFlat(I32()), FromFlat(Num(0x00))}, {0x1, 0x2, 0x3}), id);
        DSTM map;
        int32_t changed = 0;
        EXPECT_EQ(map.ReadFromResource(id, m_file, kCurrent, nullptr, &changed), c.err);
        EXPECT_EQ(changed, c.changed);
        // The id moves on before the early continue, or the next case would add a second resource
        // under the same id.
        ++id;
        if (c.err)
            continue;
        ASSERT_EQ(map.GetNumEntries(), 2u);
        TDR const header = map.GetEntry(0).GetTD();
        EXPECT_EQ(header.DataSizeCore(0), kDataSpaceHeaderSize);
        EXPECT_EQ(header.GetTypeCode(), original.GetTypeCode());
        EXPECT_TRUE(header.GetTDImpPtr()->IsCheckedIn());
        EXPECT_EQ(header.GetTDImpPtr()->GetAlignment(0), original.GetTypeCode() == 0x63 ? 4 : 1);
        if (original.HasName()) {
            EXPECT_EQ(PStrCmp(header.GetName(), original.GetName()), 0);
        }
        EXPECT_EQ(map.GetEntry(0).GetFlags(), 0x1u);
        EXPECT_EQ(map.GetEntry(1).GetDataOffset(), kHeader);
        EXPECT_EQ(map.GetFlags(), 0x3u);
    }
}

// A void header entry would put the next entry, and the defaults read into
// it, over the data space's header.
TEST_F(DSTMSavedTest, AVoidHeaderEntryIsMadeToHoldTheHeader) {
    int32_t id = 40;
    for (Bytes const& header : {HeaderBlock(), HeaderBlock(kHeader + 4)}) {
        // Bit 0x8 marks the entry as void. Reading clears it, leaving 0x1, and reports a change
        // even for the first header, whose size is right already.
        Add(SavedOf({FromFlat(header), FromFlat(I32()), FromFlat(Num(0x00))}, {0x1 | 0x8, 0x2, 0x3}), id);
        DSTM map;
        int32_t changed = 0;
        ASSERT_EQ(map.ReadFromResource(id++, m_file, kCurrent, nullptr, &changed), mgNoErr);
        EXPECT_EQ(changed, 1);
        ASSERT_EQ(map.GetNumEntries(), 2u);
        EXPECT_EQ(map.GetEntry(0).GetFlags(), 0x1u);
        EXPECT_EQ(map.GetEntry(1).GetDataOffset(), kHeader);
        EXPECT_EQ(map.GetDataSize(), kHeader + 4);
    }
}

TEST_F(DSTMSavedTest, ReadingAppendsToTheEntriesThere) {
    DSTM map;
    Fill(&map, {{HeaderBlock(), 0}, {I32(), 0}});
    ASSERT_EQ(map.WriteToResource(30, m_file, kCurrent), mgNoErr);
    DSTM twice;
    ASSERT_EQ(twice.ReadFromResource(30, m_file, kCurrent, nullptr, nullptr), mgNoErr);
    ASSERT_EQ(twice.ReadFromResource(30, m_file, kCurrent, nullptr, nullptr), mgNoErr);
    // Reading does not empty the map first. Each read adds two entries and keeps its closing type
    // out of the list, which gives four and not six.
    ASSERT_EQ(twice.GetNumEntries(), 4u);
    // The second header, a plain block of alignment 1, follows the integer.
    EXPECT_EQ(twice.GetEntry(2).GetDataOffset(), kHeader + 4);
    EXPECT_EQ(twice.GetEntry(3).GetDataOffset(), 2 * kHeader + 4);
}

TEST(DSTMSavedBlockTest, BlocksThatHoldNoMapAreRefused) {
    struct Case {
        char const* what;
        Bytes bytes;
        MgErr err;
    };
    // The first block announces no types, so even the closing one is absent and there are no map
    // flags to take. The third ends inside its trailer, and the last announces three records but
    // has only four bytes behind the count.
    std::vector<Case> const cases = {
        {"no types at all", Cat({U32(0), U16(0)}), bogusError},
        {"no bytes", {}, 74},
        {"a trailer cut short", Cat({U32(0), U16(2), U16(0), U16(0)}), 74},
        {"more records than there are", Cat({U32(3), {0x00, 0x04, 0x00, 0x03}}), mFullErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        DSHandle h = HandleOf(c.bytes);
        DSTM map;
        CapturedReports quiet;
        EXPECT_EQ(ReadDSTMFromBlock(&map, h, kCurrent, nullptr, nullptr), c.err);
        EXPECT_EQ(map.GetNumEntries(), 0u);
        // Reading leaves the block to the caller, after a failure as well, so it is disposed of
        // here whatever the result.
        DSDisposeHandle(h);
    }
    EXPECT_EQ(ReadDSTMFromBlock(nullptr, nullptr, kCurrent, nullptr, nullptr), bogusError);
}

TEST(DSTMSavedBlockTest, OnlyTheClosingTypeGivesAnEmptyMapWithItsFlags) {
    Bytes const saved = SavedOf({FromFlat(Num(0x00))}, {0x55});
    DSHandle h = HandleOf(saved);
    DSTM map;
    EXPECT_EQ(ReadDSTMFromBlock(&map, h, kCurrent, nullptr, nullptr), mgNoErr);
    // The last type does not become an entry. With no other type the map stays empty, no header is
    // demanded of it, and the last word, 0x55, still becomes its flags.
    EXPECT_EQ(map.GetNumEntries(), 0u);
    EXPECT_EQ(map.GetFlags(), 0x55u);
    DSDisposeHandle(h);
}

// Kinds that the reading of old files gives flags.
class OldKindImp : public TDImp {
public:
    OldKindImp(bool fpdco, bool chart) : m_fpdco(fpdco), m_chart(chart) {}
    TDTypeCode GetTypeCode() const override { return 0x50; }
    TDImpPtr NewInstance() const override { return new OldKindImp(*this); }
    int32_t DataSizeCore(int32_t) const override { return 4; }
    bool IsFPDCOOpData() const override { return m_fpdco; }
    bool IsChartHistTD() const override { return m_chart; }

private:
    bool m_fpdco;
    bool m_chart;
};

TEST(DSTMSavedBlockTest, OldEntriesGetTheFlagsOfTheirKind) {
    TDR const chart(TDImpPtr(new OldKindImp(false, true)), 1);
    TDR const fpdco(TDImpPtr(new OldKindImp(true, false)), 1);
    TDR const both(TDImpPtr(new OldKindImp(true, true)), 1);
    TDR const plain = FromFlat(I32());
    constexpr uint32_t kLast = 0x08006014;
    constexpr uint32_t kNext = 0x08006015;
    struct Case {
        char const* what;
        TDR td;
        uint32_t flags;
        uint32_t version;
        uint32_t expected;
    };
    // Up to version 0x08006014 operation data gets 0x4 and chart history 0x10, added to the flags
    // already there. One call adds at most one bit and 0x4 is tried first: an entry of both kinds
    // goes from 0x0 to 0x4, and one that already has 0x4 goes to 0x14. At 0x08006015 the flags
    // come back unchanged.
    std::vector<Case> const cases = {
        {"chart history at the last old version", chart, 0x0, kLast, 0x10},
        {"chart history before it", chart, 0x1, 0x08002129, 0x11},
        {"chart history after it", chart, 0x0, kNext, 0x0},
        {"chart history that has its bit", chart, 0x10, kLast, 0x10},
        {"operation data", fpdco, 0x0, kLast, 0x4},
        {"operation data after it", fpdco, 0x0, kNext, 0x0},
        {"both kinds take the first bit", both, 0x0, kLast, 0x4},
        {"and the second when the first is there", both, 0x4, kLast, 0x14},
        {"other kinds", plain, 0x0, kLast, 0x0},
        {"an empty descriptor", TDR(), 0x0, kLast, 0x0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DSTMFlagsOfOldEntry(c.td, c.flags, c.version), c.expected);
    }
}

TEST(DSTMSavedBlockTest, PlainEntriesOfOldFilesKeepTheirFlags) {
    Bytes const saved = SavedOf({FromFlat(HeaderBlock()), FromFlat(I32()), FromFlat(I32()), FromFlat(I32()),
                                 FromFlat(Num(0x00))},
                                {0, 0, 0, 0, 0});
    // The two versions lie on either side of the flag rule. Five types give four entries, so entry
    // 3 is the last integer, and its flags stay 0 in both.
    for (uint32_t version : {0x08006014u, 0x08006015u}) {
        DSHandle h = HandleOf(saved);
        DSTM map;
        ASSERT_EQ(ReadDSTMFromBlock(&map, h, version, nullptr, nullptr), mgNoErr);
        ASSERT_EQ(map.GetNumEntries(), 4u);
        EXPECT_EQ(map.GetEntry(3).GetFlags(), 0u);
        DSDisposeHandle(h);
    }
}

MD5Digest SignatureOf(std::vector<Entry> const& entries, uint32_t flags = 0) {
    DSTM map;
    Fill(&map, entries, flags);
    // The digest starts from sixteen nonzero characters, so a call that left it alone could not
    // pass for one that set it to zero.
    MD5Digest digest(reinterpret_cast<unsigned char const*>("0123456789abcdef"));
    GetDSTMTypeSignature(&digest, &map);
    return digest;
}

TEST(DSTMSignatureTest, TheDigestOfTheSavedFormWithoutUnsignedBits) {
    MD5Digest const zero;
    MD5Digest const base = SignatureOf({{HeaderBlock(), 0}, {I32(), 0x10}});
    EXPECT_TRUE(base != zero);
    // The signature is the MD5 of the saved form with some flag bits taken out. 0x800 and 0x1000
    // do not count, so 0x1010 is hashed as 0x10, and the map's own flags are hashed as 0. Bit
    // 0x10, the type code and the name of an entry do change the result.
    Bytes const saved = SavedOf({FromFlat(HeaderBlock()), FromFlat(I32()), FromFlat(Num(0x00))}, {0, 0x10, 0});
    EXPECT_TRUE(base == MD5Digest(saved.data(), static_cast<uint32_t>(saved.size())));

    EXPECT_TRUE(base == SignatureOf({{HeaderBlock(), 0x800}, {I32(), 0x1010}}));
    EXPECT_TRUE(base == SignatureOf({{HeaderBlock(), 0}, {I32(), 0x10}}, 0x1234));
    EXPECT_TRUE(base != SignatureOf({{HeaderBlock(), 0}, {I32(), 0x0}}));
    EXPECT_TRUE(base != SignatureOf({{HeaderBlock(), 0}, {Num(0x07), 0x10}}));
    EXPECT_TRUE(base != SignatureOf({{HeaderBlock(), 0}, {Named(I32(), "x"), 0x10}}));
}

TEST(DSTMSignatureTest, AnyFailureGivesTheZeroDigest) {
    MD5Digest const zero;
    DSTM map;
    Fill(&map, {{HeaderBlock(), 0}});
    ASSERT_EQ(map.AppendEntry(DSTMEntry(TDR(), 0)), mgNoErr);
    MD5Digest digest(reinterpret_cast<unsigned char const*>("0123456789abcdef"));
    {
        CapturedReports quiet;
        GetDSTMTypeSignature(&digest, &map);
    }
    EXPECT_TRUE(digest == zero);
    // The nonzero value is put back, since the zero left by the first call would hide a call that
    // did nothing.
    digest = MD5Digest(reinterpret_cast<unsigned char const*>("0123456789abcdef"));
    GetDSTMTypeSignature(&digest, nullptr);
    EXPECT_TRUE(digest == zero);
    GetDSTMTypeSignature(nullptr, &map);
}

}  // namespace ZB_FILE_LOCAL
