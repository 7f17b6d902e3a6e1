/*
 * Checks the saved form of type lists, written by FlattenListOfTypes and read back by
 * UnFlattenListOfTypes. A block is a 32-bit record count, the records, then a trailer with the
 * number of list entries and a record index for each, optionally followed by a word. Parts come
 * before the records that use them and equal types share a record, so reading in order can resolve
 * each reference at once. Most tests compare exact bytes and read them back; others feed in broken
 * blocks. SavedOf and TypesOf do the writing and reading, while the record tests also drive
 * TDDataWriter and TDDataReader directly.
 */
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The saved bytes of a list of one record read back and written again.
Bytes Rewritten(Bytes const& saved) {
    // Failures of the read are noted but not fatal; the caller then sees a difference in the bytes
    // as well.
    std::vector<TDR> tds;
    EXPECT_EQ(TypesOf(saved, &tds), mgNoErr);
    return SavedOf(tds);
}

TEST(SavedTypeListTest, OnePlainBoolean) {
    TDR const b = FromFlat(Bool());
    // Count 1, the record 0004 0021 (its size and type word), then a trailer of one entry that
    // points to record 0.
    EXPECT_EQ(SavedOf({b}), (Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x21, 0x00, 0x01, 0x00, 0x00}));
}

TEST(SavedTypeListTest, EqualTypesShareOneRecord) {
    TDR const a = FromFlat(I32());
    TDW const same = Private(I32());
    // The second handle keeps its private descriptor, a different object from the first. It still
    // gets record 0, so records are shared by equal type and not by address.
    Bytes const saved = SavedOf({a, TDR(same.GetTDImpPtr(), 1)});
    EXPECT_EQ(saved, (Bytes{0, 0, 0, 1, 0x00, 0x04, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}));
}

TEST(SavedTypeListTest, PartsAreWrittenBeforeTheRecordsThatReferToThem) {
    TDR const cluster = FromFlat(Cluster({I32(), Bool(), I32()}));
    Bytes const saved = SavedOf({cluster});
    // Records 0 and 1 are the int32 and the Boolean. The cluster is 12 bytes: size, type word,
    // element count 3 and the indices 0, 1, 0. The trailer lists just the cluster, record 2, since
    // the parts are not entries of the list.
    Bytes const expected = Cat({U32(3), {0x00, 0x04, 0x00, 0x03}, {0x00, 0x04, 0x00, 0x21},
                                {0x00, 0x0C, 0x00, 0x50, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00},
                                {0x00, 0x01, 0x00, 0x02}});
    EXPECT_EQ(saved, expected);
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], cluster);
}

TEST(SavedTypeListTest, AnEmptyEntryFailsUnlessSkipped) {
    TDR const a = FromFlat(I32());
    TDR const b = FromFlat(Bool());
    MgErr err = mgNoErr;
    // One empty entry fails the whole list, and no bytes come back for the entries around it.
    EXPECT_TRUE(SavedOf({a, TDR(), b}, {}, 0, &err).empty());
    EXPECT_EQ(err, bogusError);
    // Skipped, the empty entry repeats the index before it.
    Bytes const saved = SavedOf({TDR(), a, TDR(), b}, {}, 1, &err);
    EXPECT_EQ(err, mgNoErr);
    // Ten bytes are a count and four indices. The list gives 0, 0, 0, 1: the leading empty entry
    // has no index before it and gets 0, the second repeats that of a.
    Bytes const trailer(saved.end() - 10, saved.end());
    EXPECT_EQ(trailer, (Bytes{0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST(SavedTypeListTest, RoundTripWithWordsPerType) {
    std::vector<TDR> const tds = {FromFlat(I32()), FromFlat(Cluster({I32(), Named(Bool(), "b")})),
                                  FromFlat(Typedef(String(12), 3, "str.ctl")), FromFlat(Bool())};
    // The words sit at the edges of the index encoding: 0x8000 is the first to need four bytes and
    // 0x7FFFFFFF the last that fits beside the marker bit.
    std::vector<uint32_t> const words = {1, 0x8000, 0x7FFFFFFF, 0};
    Bytes const saved = SavedOf(tds, words);
    std::vector<TDR> back;
    std::vector<uint32_t> backWords;
    ASSERT_EQ(TypesOf(saved, &back, &backWords), mgNoErr);
    EXPECT_EQ(back, tds);
    EXPECT_EQ(backWords, words);
    // Read without words, the words are taken for indices.
    std::vector<TDR> misread;
    // The result code is left aside, because what matters is that the entries come out different.
    TypesOf(saved, &misread);
    EXPECT_NE(misread, tds);
}

TEST(SavedTypeListTest, NullArgumentsAndEmptyLists) {
    CapturedReports reports;
    EXPECT_EQ(FlattenListOfTypes(nullptr, nullptr, kFlatTDCurrentVersion, nullptr, nullptr, 0), bogusError);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "FlattenListOfTypes : Do not pass hdl as NULL in FlattenListOfTypes");
    DSHandle h = nullptr;
    // A null list is allowed and means an empty one; a missing place for the handle is the error.
    ASSERT_EQ(FlattenListOfTypes(nullptr, nullptr, kFlatTDCurrentVersion, &h, nullptr, 0), mgNoErr);
    ASSERT_NE(h, nullptr);
    // A zero record count of four bytes and a zero trailer count of two.
    EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), (Bytes{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(UnFlattenListOfTypes(kFlatTDCurrentVersion, nullptr, h, nullptr, nullptr, nullptr), mgArgErr);
    // The block belongs to the caller, who disposes of it after use.
    DSDisposeHandle(h);
}

TEST(SavedTypeListTest, LittleEndianBlocks) {
    TMTypeList list;
    list.AppendType(FromFlat(Bool()).GetTDImpPtr());
    DSHandle h = nullptr;
    ASSERT_EQ(FlattenListOfTypes(&list, nullptr, kFlatTDCurrentVersion, &h, &kLittleEndianizer, 0), mgNoErr);
    // Each field is swapped by its own width: the count over four bytes, the sizes, type word and
    // indices over two.
    EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), (Bytes{1, 0, 0, 0, 4, 0, 0x21, 0, 1, 0, 0, 0}));
    TMTypeList back;
    EXPECT_EQ(UnFlattenListOfTypes(kFlatTDCurrentVersion, nullptr, h, &back, nullptr, &kLittleEndianizer), mgNoErr);
    // The types read back are interned, so equal types are the same object and can be compared by
    // pointer.
    EXPECT_EQ(back.GetType(0), list.GetType(0));
    DSDisposeHandle(h);
}

TEST(SavedTypeListTest, WideFieldsInLittleEndianBlocks) {
    TMTypeList list;
    list.AppendType(FromFlat(Bool()).GetTDImpPtr());
    uint32_t const words[] = {0x12345};
    DSHandle h = nullptr;
    ASSERT_EQ(FlattenListOfTypes(&list, words, kFlatTDCurrentVersion, &h, &kLittleEndianizer, 0), mgNoErr);
    // The high half first, with its top bit, each half in the block's order.
    Bytes const block(*h, *h + DSGetHandleSize(h));
    // 0x12345 splits into 0x0001 and 0x2345. The marker makes the high half 0x8001, stored as 01
    // 80, and the low half follows as 45 23. Swapping all four bytes at once would put the low
    // half first, and a reader could not see the width from the first two bytes.
    EXPECT_EQ(Bytes(block.end() - 4, block.end()), (Bytes{0x01, 0x80, 0x45, 0x23}));
    TMTypeList back;
    uint32_t* backWords = nullptr;
    ASSERT_EQ(UnFlattenListOfTypes(kFlatTDCurrentVersion, nullptr, h, &back, &backWords, &kLittleEndianizer), mgNoErr);
    EXPECT_EQ(backWords[0], 0x12345u);
    // The array of words is allocated by the reading call and handed over to the caller.
    DSDisposePtr(reinterpret_cast<UPtr>(backWords));
    DSDisposeHandle(h);
}

TEST(SavedTypeListTest, BadBlocksGiveErrors) {
    struct Case {
        char const* what;
        Bytes saved;
        MgErr err;
    } const cases[] = {
        {"no count", {0, 0}, 74},
        {"more records than there are", Cat({U32(3), {0, 4, 0, 3}, U16(1), U16(0)}), mFullErr},
        {"an invalid code", Cat({U32(1), {0, 4, 0, 0x18}, U16(1), U16(0)}), mFullErr},
        {"no trailer", Cat({U32(1), {0, 4, 0, 3}}), 74},
        {"a trailer longer than the block", Cat({U32(1), {0, 4, 0, 3}, U16(0x7FFF), U16(0)}), 74},
        {"a trailer count of 2^31 - 1", Cat({U32(1), {0, 4, 0, 3}, U32(0xFFFFFFFF), U16(0)}), 74},
        {"a reference to a later record", Cat({U32(1), {0, 6, 0, 0x61, 0, 0}, U16(1), U16(0)}), mFullErr},
    };
    // A count or trailer that cannot be read in full gives 74, while a record that cannot be built
    // gives mFullErr. In the last case record 0 refers to index 0, itself: a reference must point
    // to a record already read. The count of 0xFFFFFFFF is the wide form of 2^31 - 1.
    for (Case const& c : cases) {
        CapturedReports reports;
        std::vector<TDR> tds;
        EXPECT_EQ(TypesOf(c.saved, &tds), c.err) << c.what;
    }
}

TEST(SavedTypeListTest, AnIndexBeyondTheRecordsGivesAnEmptyEntry) {
    std::vector<TDR> tds;
    // One record but an entry with index 5: unlike a bad reference inside a record, this is no
    // error. The entry stays in the list as an empty handle, so the second entry keeps its
    // position.
    ASSERT_EQ(TypesOf(Cat({U32(1), {0, 4, 0, 3}, U16(2), U16(5), U16(0)}), &tds), mgNoErr);
    ASSERT_EQ(tds.size(), 2u);
    EXPECT_TRUE(tds[0].IsEmpty());
    EXPECT_EQ(tds[1].GetTypeCode(), 0x03);
}

TEST(SavedTypeListTest, OneType) {
    TDR const td = FromFlat(Named(I32(), "abcde"));
    DSHandle h = nullptr;
    ASSERT_EQ(FlattenOneType(td, kFlatTDCurrentVersion, &h, nullptr), mgNoErr);
    TDR back;
    EXPECT_EQ(UnFlattenOneType(h, kFlatTDCurrentVersion, nullptr, &back, nullptr), mgNoErr);
    EXPECT_EQ(back, td);
    DSDisposeHandle(h);

    h = nullptr;
    ASSERT_EQ(FlattenOneType(TDR(), kFlatTDCurrentVersion, &h, nullptr), mgNoErr);
    // Filled beforehand, so that the empty result below proves the call cleared it.
    back = td;
    EXPECT_EQ(UnFlattenOneType(h, kFlatTDCurrentVersion, nullptr, &back, nullptr), mgNoErr);
    EXPECT_TRUE(back.IsEmpty());
    DSDisposeHandle(h);

    // A block of two types is valid as a list but not as one type; the call reports it and leaves
    // back untouched.
    Bytes const two = SavedOf({td, FromFlat(Bool())});
    h = DSNewHandle(static_cast<uint32_t>(two.size()));
    // A DSHandle points to the pointer to the block, hence the extra dereference.
    std::copy(two.begin(), two.end(), *h);
    back = td;
    CapturedReports reports;
    EXPECT_EQ(UnFlattenOneType(h, kFlatTDCurrentVersion, nullptr, &back, nullptr), bogusError);
    EXPECT_EQ(back, td);
    EXPECT_TRUE(reports.contains("UnFlattenOneType : We're only supposed to have one type."));
    DSDisposeHandle(h);
}

TEST(SavedTypeListTest, SavedSizeOfOneType) {
    int32_t size = 0;
    // Its record: size, type word and the name "abcde" padded to 6 bytes.
    ASSERT_EQ(GetSavedSizeOfType(FromFlat(Named(I32(), "abcde")), kFlatTDCurrentVersion, &size), mgNoErr);
    // The record takes 2 + 2 + 6 = 10 bytes; the record count of 4 and the trailer of 4 make 18,
    // so the size is that of a whole one-type block.
    EXPECT_EQ(size, 18);
    ASSERT_EQ(GetSavedSizeOfType(FromFlat(Cluster({I32(), Bool()})), kFlatTDCurrentVersion, &size), mgNoErr);
    // The two elements take 4 each, the cluster 2 + 2 + 2 and two indices, 10, and the record
    // count and trailer 8.
    EXPECT_EQ(size, 4 + 4 + 10 + 8);
    EXPECT_EQ(GetSavedSizeOfType(TDR(), kFlatTDCurrentVersion, &size), bogusError);
    EXPECT_EQ(GetSavedSizeOfType(FromFlat(I32()), kFlatTDCurrentVersion, nullptr), mgArgErr);
}

TEST(SavedRecordTest, TheTypeWordCarriesTheFlags) {
    struct Case {
        char const* what;
        Bytes flat;
        uint16_t word;
    } const cases[] = {
        {"name", Named(I32(), "ab"), 0x4003},
        {"ephemeral", Desc(0x03, {}, kFlatFlagEphemeral), 0x0203},
        {"flag 8", Desc(0x03, {}, kFlatFlagTop), 0x8003},
        // The Boolean's marker and its ephemeral bit share the flat flag.
        {"marked Boolean", Desc(0x21, {}, kFlatFlagEphemeral), 0x0321},
        {"function header flag 0x200", Function({}, 0, 0x02), 0x00F0},
    };
    for (Case const& c : cases) {
        TDR const td = FromFlat(c.flat);
        ASSERT_FALSE(td.IsEmpty()) << c.what;
        Bytes const saved = SavedOf({td});
        // Skips the four bytes of the record count and the two of the record size to reach the
        // first type word. This works because none of these types has parts whose records would
        // come first.
        EXPECT_EQ((saved[6] << 8) | saved[7], c.word) << c.what;
        std::vector<TDR> back;
        ASSERT_EQ(TypesOf(saved, &back), mgNoErr) << c.what;
        // The type must survive the round trip too, also where a flag does not show in the type
        // word, as with the function header.
        EXPECT_EQ(back.at(0), td) << c.what;
    }
}

TEST(SavedRecordTest, ATypedefPrefixAndItsInnerSize) {
    QualifiedNames const names{"lib", "c.ctl"};
    TDW td = Private(I32());
    td.SetTypedef(TDRTypedef(names.list, 9));
    Bytes const saved = SavedOf({TDR(td)});
    // size, 00F1, value, count, names, inner size (size - 8 - padded "c.ctl"),
    // type word.
    Bytes const record = Cat({U16(26), U16(0xF1), U32(9), U32(2), {3, 'l', 'i', 'b', 5, 'c', '.', 'c', 't', 'l'},
                              U16(26 - 14), U16(0x03)});
    // Drops the record count in front and the trailer behind, four bytes each.
    EXPECT_EQ(Bytes(saved.begin() + 4, saved.end() - 4), record);
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
    EXPECT_EQ(back.at(0), TDR(td));
    EXPECT_EQ(back.at(0).GetTypedefAttribute().GetQualifiedName().Count(), 2);
}

TEST(SavedRecordTest, IndexWidth) {
    struct Case {
        int32_t value;
        Bytes bytes;
    } const cases[] = {
        {0, {0x00, 0x00}},
        {0x7FFF, {0x7F, 0xFF}},
        {0x8000, {0x80, 0x00, 0x80, 0x00}},
        {0x10002, {0x80, 0x01, 0x00, 0x02}},
        {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // Up to 0x7FFF a value takes two bytes. Above that it takes four with the top bit set, so
    // 0x10002 becomes 0x80010002, and the reader tells the width from the first bit. The size
    // computed ahead by TDIndexFieldSize must agree with what the writer puts out, or the record
    // sizes would be off.
    for (Case const& c : cases) {
        HandleOutputBuf out(0);
        TDDataWriter writer(&out, kFlatTDCurrentVersion, kBigEndianizer);
        EXPECT_EQ(writer.WriteTDIndex(c.value), c.bytes.size());
        EXPECT_EQ(static_cast<size_t>(TDIndexFieldSize(c.value)), c.bytes.size());
        Bytes const written = HandleBytes(out);
        EXPECT_EQ(written, c.bytes) << c.value;
        MemInputBuf in(written.data(), static_cast<uint32_t>(written.size()));
        TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
        EXPECT_EQ(reader.ReadFlatTypeIndex(), c.value);
        EXPECT_EQ(reader.GetError(), mgNoErr);
    }
}

// A cluster record of n references to record 0, with a typedef of the
// qualified name when given.
Bytes ClusterRecords(int32_t n, std::vector<uint8_t> const& recordHead) {
    // Record 0 is an int32 and record 1 the cluster. The head must bring everything up to the
    // element count; the resize then adds n zero indices, and the trailer lists record 1.
    Bytes saved = Cat({U32(2), {0x00, 0x04, 0x00, 0x03}, recordHead});
    saved.resize(saved.size() + 2 * static_cast<size_t>(n), 0);
    return Cat({saved, U16(1), U16(1)});
}

TEST(SavedRecordTest, RecordsAbove0x7FFFBytesTakeWideSizeWords) {
    // Without a typedef: 0x8000 bytes with a narrow size word, so 0x8002.
    Bytes const wide = ClusterRecords(16381, Cat({{0x80, 0x00, 0x80, 0x02}, U16(0x50), U16(16381)}));
    CapturedReports reports;
    EXPECT_EQ(Rewritten(wide), wide);

    // A typedef of the name "ab": 21 + 2n bytes, 0x7FFF for n = 16373.
    Bytes const head = Cat({U16(0xF1), U32(0), U32(1), {2, 'a', 'b'}});
    // 0x7FFF is the largest narrow size. The inner size takes off 8 and the name padded from 3 to
    // 4 bytes, although the record itself holds the name unpadded.
    Bytes const narrow = ClusterRecords(16373, Cat({U16(0x7FFF), head, U16(0x7FFF - 12), U16(0x50), U16(16373)}));
    EXPECT_EQ(Rewritten(narrow), narrow);

    // With the name "abc" 0x8000: both size words wide, 0x8004.
    Bytes const head3 = Cat({U16(0xF1), U32(0), U32(1), {3, 'a', 'b', 'c'}});
    // One more letter makes 0x8000, and two wide words add four bytes. The inner size is 0x8004 -
    // 12 = 0x7FF8, which would fit a narrow word but is written wide along with the outer one.
    Bytes const wideTypedef = ClusterRecords(
        16373, Cat({{0x80, 0x00, 0x80, 0x04}, head3, {0x80, 0x00, 0x7F, 0xF8}, U16(0x50), U16(16373)}));
    EXPECT_EQ(Rewritten(wideTypedef), wideTypedef);
    // No report means the sizes computed ahead matched the bytes written in all three cases.
    EXPECT_EQ(reports.count(), 0u);
}

TEST(SavedRecordTest, AMiscountedRecordIsReported) {
    // This descriptor announces 4 bytes but writes 6.
    TDImpPtr const td(new TestFlatSizeImp(4));
    HandleOutputBuf out(0);
    TDDataWriter writer(&out, kFlatTDCurrentVersion, kBigEndianizer);
    CapturedReports reports;
    EXPECT_EQ(TDR(td, 1).FlattenTDForSaving(&writer, nullptr), mgNoErr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "We calculated the wrong size.");
    EXPECT_EQ(reports.last().level, kDWarn);
    // The mismatch is a warning and not a failure: the call succeeds, and the wrong size word 4
    // stays in front of six bytes.
    EXPECT_EQ(HandleBytes(out), (Bytes{0x00, 0x04, 0x00, 0x60, 0x00, 0x00}));
}

TEST(SavedRecordTest, WritersKnowWhatTheyWrote) {
    TDR const a = FromFlat(I32());
    HandleOutputBuf out(0);
    TDDataWriter writer(&out, kFlatTDCurrentVersion, kBigEndianizer);
    // An index no record can have, so that the 0 below must have been written by the call.
    int32_t index = -5;
    EXPECT_EQ(a.FlattenTDForSaving(&writer, &index), mgNoErr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(writer.FindTDIndex(a.GetTDImpPtr().get()), 0);
    // The answer is 1 for a type that already has a record in this writer and 0 for one that has
    // none.
    EXPECT_EQ(a.GetTDImpPtr()->FlattenIndexForSaving(&writer), 1);
    EXPECT_EQ(FromFlat(Bool()).GetTDImpPtr()->FlattenIndexForSaving(&writer), 0);
    // Written again: only the index comes back, no bytes.
    uint32_t const before = out.GetBytesWritten();
    index = -5;
    EXPECT_EQ(a.FlattenTDForSaving(&writer, &index), mgNoErr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(out.GetBytesWritten(), before);
    EXPECT_EQ(TDR().FlattenTDForSaving(&writer, &index), bogusError);
    int32_t size = 0;
    EXPECT_EQ(TDR().GetFlatSizeForSaving(&size, &writer), bogusError);
    EXPECT_EQ(a.GetFlatSizeForSaving(&size, &writer), mgNoErr);
    // A type already written adds no further bytes, so its size for this writer is 0.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(writer.RegisterTD(TDImpPtr()), mgArgErr);
}

TEST(SavedRecordTest, TheFactoryReportsInvalidCodes) {
    struct Case {
        Bytes record;
        char const* text;
    } const cases[] = {
        {{0x00, 0x04, 0x00, 0x31}, "ConstructEltTD(): type code 49 is invalid."},
        {{0x00, 0x04, 0x00, 0x1F}, "ConstructEltTD(): type code 31 is invalid."},
        {{0x00, 0x06, 0x00, 0x54, 0x00, 0x04}, "ConstructEltTD(): MDT flavor 4 is invalid."},
        {{0x00, 0x06, 0x00, 0x54, 0xFF, 0xFF}, "ConstructEltTD(): MDT flavor -1 is invalid."},
        {{0x00, 0x06, 0x00, 0x70, 0x00, 0x06}, "ConstructEltTD(): refnum kind 6 is invalid."},
        {{0x00, 0x06, 0x00, 0x84, 0x00, 0x04}, "ConstructEltTD(): ExtData type kind 4 is invalid."},
    };
    // A bad code and a bad selector behind a valid code end the same way: no descriptor, an error
    // kept in the reader and one report. The selector is read as signed, so 0xFFFF appears as -1.
    for (Case const& c : cases) {
        MemInputBuf in(c.record.data(), static_cast<uint32_t>(c.record.size()));
        TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
        CapturedReports reports;
        EXPECT_FALSE(ConstructEltTD(&reader)) << c.text;
        EXPECT_EQ(reader.GetError(), bogusError) << c.text;
        ASSERT_EQ(reports.count(), 1u) << c.text;
        EXPECT_EQ(reports.last().text, c.text);
        EXPECT_EQ(reports.last().level, kDWarnInternal);
        EXPECT_EQ(reports.last().file, "typedesc/TDUtility");
    }
}

TEST(SavedRecordTest, ARecordClaimingAnEmptyNameHasNone) {
    // The flag 0x40 announces a name, but its length byte is 0. The type loads without error and
    // simply has no name.
    Bytes const saved = Cat({U32(1), {0x00, 0x06, 0x40, 0x03, 0x00, 0x00}, U16(1), U16(0)});
    std::vector<TDR> tds;
    ASSERT_EQ(TypesOf(saved, &tds), mgNoErr);
    EXPECT_FALSE(tds.at(0).HasName());
}

TEST(SavedRecordTest, DeepAndLargeTreesAreRefused) {
    // Each record a type block of the one before: 300 deep.
    Bytes deep = Cat({U32(300), {0x00, 0x04, 0x00, 0x03}});
    // Record k refers to record k - 1, so the references stay valid and the nesting is the sole
    // reason for refusal.
    for (uint32_t k = 1; k < 300; ++k)
        deep = Cat({deep, {0x00, 0x06, 0x00, 0x61}, U16(k - 1)});
    deep = Cat({deep, U16(1), U16(299)});
    CapturedReports reports;
    std::vector<TDR> tds;
    EXPECT_EQ(TypesOf(deep, &tds), mFullErr);
    EXPECT_TRUE(reports.contains("Saved type descriptor too deep or too large."));

    // Each record a cluster of two of the one before: a tree of 2^40.
    Bytes wide = Cat({U32(40), {0x00, 0x04, 0x00, 0x03}});
    // Each step doubles the tree: record k stands for 2^(k+1) - 1 descriptors, so the last stands
    // for 2^40 - 1. The block has just 40 small records, so a limit on records or bytes would let
    // it through; the tree as a whole must be counted.
    for (uint32_t k = 1; k < 40; ++k)
        wide = Cat({wide, {0x00, 0x0A, 0x00, 0x50, 0x00, 0x02}, U16(k - 1), U16(k - 1)});
    wide = Cat({wide, U16(1), U16(39)});
    tds.clear();
    EXPECT_EQ(TypesOf(wide, &tds), mFullErr);
}

}  // namespace ZB_FILE_LOCAL
