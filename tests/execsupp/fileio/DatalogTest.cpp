// Datalog files: their bytes, the index of variable-size records, seeks,
// header checks, truncation and reads, through the file primitives.
#include <gtest/gtest.h>

#include "DatalogTestSupport.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The record type as a datalog of this format carries it.
Bytes TypeBytes(TDR const& td, uint32_t version = kDatalogVersion) {
    // Uses the engine's own type writer, so the expected files below follow the format and need no
    // fixed type size. An empty result stands for a buffer without a handle.
    HandleOutputBuf buffer(0);
    ZBDataWriter writer(&buffer, version, 0, kBigEndianizer);
    writer.WriteTD(td);
    EXPECT_EQ(writer.GetError(), mgNoErr);
    DSHandle const h = buffer.GetHandle(false);
    return h ? Bytes(*h, *h + buffer.GetBytesWritten()) : Bytes{};
}

// An int32 record has a fixed size of 4 bytes, so a record's place follows from its number and the
// file carries no index.
class DatalogInt32Test : public DatalogFileTest {
protected:
    void SetUp() override {
        DatalogFileTest::SetUp();
        Use(I32TD(), I32Array());
    }
    // A datalog of the records 0 to n - 1.
    uint32_t WithRecords(int32_t n) {
        uint32_t const refnum = Create(m_path);
        // Builds one flat array, the count and then the values: for 3 that is 3, 0, 1, 2. Writing
        // it leaves the position after the last record.
        std::vector<Bytes> parts{BE32(n)};
        for (int32_t i = 0; i < n; ++i)
            parts.push_back(BE32(i));
        Bytes all;
        for (Bytes const& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        EXPECT_EQ(Write(refnum, kArrayEntry, all), mgNoErr);
        return refnum;
    }
};

TEST_F(DatalogInt32Test, TwoRecordsWrittenAsOneArray) {
    uint32_t const refnum = Create(m_path);
    int64_t position = -1;
    ASSERT_EQ(Write(refnum, kArrayEntry, Join({BE32(2), BE32(5), BE32(6)}), &position), mgNoErr);
    // The position counts records, not bytes: two records were written, so the next one is number
    // 2.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(Count(refnum), 2);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    // One type record, an int32, and the list of the one type.
    Bytes const type = {0, 0, 0, 1, 0, 4, 0, 3, 0, 1, 0, 0};
    EXPECT_EQ(TypeBytes(I32TD()), type);
    // The header is 16 bytes: magic, version, record count and the offset of the index root, which
    // is 0 here because fixed-size records have none. With 12 bytes of type and 8 of records the
    // file has 36.
    Bytes const expected =
        Join({Text("DTLG"), BE32(0x08008000), BE32(2), BE32(0), type, BE32(5), BE32(6)});
    EXPECT_EQ(Get(m_path), expected);
    EXPECT_EQ(Get(m_path).size(), 16 + type.size() + 8);
}

TEST_F(DatalogInt32Test, OneRecordOfTheRecordTypeAndOnesReadBack) {
    uint32_t const refnum = Create(m_path);
    EXPECT_EQ(Write(refnum, kRecordEntry, BE32(7)), mgNoErr);
    EXPECT_EQ(Write(refnum, kRecordEntry, BE32(8)), mgNoErr);
    // An empty array writes nothing.
    EXPECT_EQ(Write(refnum, kArrayEntry, BE32(0)), mgNoErr);
    EXPECT_EQ(Count(refnum), 2);
    int64_t position = -1;
    EXPECT_EQ(Seek(refnum, 0, 0, &position), mgNoErr);
    Bytes one;
    EXPECT_EQ(ReadOne(refnum, &one), mgNoErr);
    EXPECT_EQ(one, BE32(7));
    EXPECT_EQ(ReadOne(refnum, &one), mgNoErr);
    EXPECT_EQ(one, BE32(8));
    // With both records read, the next read answers 4, the result for the end of the data.
    EXPECT_EQ(ReadOne(refnum, &one), 4);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

// An open mode that creates makes an empty datalog; a second open checks it.
TEST_F(DatalogInt32Test, OpeningCreatesADatalog) {
    EnginePath p(m_path);
    uint32_t refnum = 0;
    ASSERT_EQ(RTFPOpen(p.get(), kFPOpenOrCreate, 0, 0, Map(), kRecordEntry, &refnum, 0, m_vi.DS()), mgNoErr);
    EXPECT_EQ(CleanupModeOf(FPClose, refnum), 2);
    EXPECT_EQ(Count(refnum), 0);
    EXPECT_EQ(Write(refnum, kRecordEntry, BE32(3)), mgNoErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    EXPECT_EQ(Get(m_path), Join({Text("DTLG"), BE32(0x08008000), BE32(1), BE32(0), TypeBytes(I32TD()), BE32(3)}));
    // The same mode on an existing file must open it and not make it anew, so the record written
    // above is still counted.
    ASSERT_EQ(RTFPOpen(p.get(), kFPOpenOrCreate, 0, 0, Map(), kRecordEntry, &refnum, 0, m_vi.DS()), mgNoErr);
    EXPECT_EQ(Count(refnum), 1);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    // A byte stream's open of the same file reads its bytes as they are.
    ASSERT_EQ(RTFPOpen(p.get(), kFPOpenExisting, 1, 0, nullptr, 0, &refnum, 0, m_vi.DS()), mgNoErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(DatalogInt32Test, ASeekPastTheCountStopsThere) {
    uint32_t const refnum = WithRecords(3);
    int64_t position = -1;
    // The base is 3, so 3 + 5 = 8 is cut back to 3. The error is reported, yet the position moves
    // to the nearest valid record.
    EXPECT_EQ(Seek(refnum, 1, 5, &position), 4);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(RecordIndex(refnum), 3);
    // From 3 again, 3 - 10 = -7 is raised to 0.
    EXPECT_EQ(Seek(refnum, 2, -10, &position), 4);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Seek(refnum, 0, 1, &position), mgNoErr);
    EXPECT_EQ(position, 1);
    // The byte position of record 1: the 16-byte header, the type, and the 4 bytes of record 0.
    EXPECT_EQ(Position(refnum), static_cast<int64_t>(16 + TypeBytes(I32TD()).size() + 4));
    // 0, 1 and 2 are the bases a seek knows; 3 is refused outright instead of being clamped.
    EXPECT_EQ(Seek(refnum, 3, 0, &position), mgArgErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

// Offsets at the ends of their range clamp as any other: the sum with the
// base never wraps.
TEST_F(DatalogInt32Test, SeeksByTheWidestOffsetsClamp) {
    uint32_t const refnum = WithRecords(3);
    int64_t position = -1;
    ASSERT_EQ(Seek(refnum, 0, 1, &position), mgNoErr);
    // Added plainly, a base above zero plus INT64_MAX would wrap to a negative number and be
    // clamped to 0. The expected 3 shows that this does not happen.
    EXPECT_EQ(Seek(refnum, 2, INT64_MAX, &position), 4);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(Seek(refnum, 1, INT64_MAX, &position), 4);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(Seek(refnum, 1, INT64_MIN, &position), 4);
    EXPECT_EQ(position, 0);
    // Moves off 0 first, so that reaching 0 again is the work of the next seek.
    ASSERT_EQ(Seek(refnum, 0, 2, &position), mgNoErr);
    EXPECT_EQ(Seek(refnum, 2, INT64_MIN, &position), 4);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(RecordIndex(refnum), 0);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

// A type index past the map names no type, as a negative one does, for
// every primitive that takes one.
TEST_F(DatalogInt32Test, ATypeIndexPastTheMapNamesNoType) {
    // Entries are numbered from 0, so the number of entries is the first index past the map.
    int32_t const past = static_cast<int32_t>(Map()->GetNumEntries());
    CapturedReports reports;
    EnginePath p("/c/dir/plain.dat");
    uint32_t plain = 0;
    ASSERT_EQ(RTFPNewFile(p.get(), 0, nullptr, nullptr, Map(), past, &plain, 1, 0), mgNoErr);
    EXPECT_EQ(RTFPClose(plain), mgNoErr);
    EXPECT_TRUE(Get("/c/dir/plain.dat").empty()) << "a byte stream, without a datalog header";
    uint32_t const refnum = WithRecords(3);
    int64_t position = -1;
    // Without a type the seek treats the refnum as a byte stream. Moving by 0 just tells where it
    // stands, in bytes.
    EXPECT_EQ(FPSeek(refnum, Map(), past, 0, nullptr, &position, 0, 1), mgNoErr);
    EXPECT_EQ(position, Position(refnum)) << "the byte stream's position, not the record index";
    // Cutting records needs their type, so here there is no byte-stream reading to fall back on
    // and the call is refused with the count unchanged.
    EXPECT_EQ(FPSetNumRecords(refnum, Map(), past, 1), mgArgErr);
    EXPECT_EQ(Count(refnum), 3);
    // The index has to be checked before the map is asked for the entry; the lookup itself is
    // expected to raise no report.
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(DatalogInt32Test, ReadingAllRecordsEndsAtTheCount) {
    uint32_t const refnum = WithRecords(5);
    int64_t position = -1;
    ASSERT_EQ(Seek(refnum, 0, 2, &position), mgNoErr);
    Bytes all;
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    // The array's count is that of the records read, not of the file: from record 2 of 5 there are
    // three left.
    EXPECT_EQ(all, Join({BE32(3), BE32(2), BE32(3), BE32(4)}));
    EXPECT_EQ(RecordIndex(refnum), 5);
    // More than there are: what there is, and 4.
    ASSERT_EQ(Seek(refnum, 0, 3, &position), mgNoErr);
    // Four are asked for and two remain. The 4 reports the shortfall, and the array still holds
    // the two records with a count to match.
    EXPECT_EQ(ReadAll(refnum, &all, 4), 4);
    EXPECT_EQ(all, Join({BE32(2), BE32(3), BE32(4)}));
    // A count of -2 has no meaning and is refused before anything is read; there is no room given
    // to read into.
    int32_t bad = -2;
    FPDatalogBlock const block{refnum, Map(), kRefnumEntry};
    EXPECT_EQ(FPReadDatalog(&block, &bad, nullptr, Map(), kArrayEntry, -1, 0, nullptr), mgArgErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(DatalogInt32Test, TruncationToTheCountOrBeyond) {
    uint32_t const refnum = WithRecords(10);
    Bytes const before = Get(m_path);
    // Cutting to the present count changes nothing in the file, whereas a larger count is refused,
    // since truncation cannot make records.
    EXPECT_EQ(FPSetNumRecords(refnum, Map(), kRefnumEntry, 10), mgNoErr);
    EXPECT_EQ(Get(m_path), before);
    EXPECT_EQ(FPSetNumRecords(refnum, Map(), kRefnumEntry, 11), mgArgErr);
    // 5 would be a valid count, but the entry must be the type of the refnum and not that of the
    // record.
    EXPECT_EQ(FPSetNumRecords(refnum, Map(), kRecordEntry, 5), mgArgErr);
    EXPECT_EQ(FPSetNumRecords(refnum, Map(), kRefnumEntry, 4), mgNoErr);
    EXPECT_EQ(Count(refnum), 4);
    // Six int32 records go, 6 * 4 = 24 bytes.
    EXPECT_EQ(Get(m_path).size(), before.size() - 24);
    // The position stood at 10 before the cut. The new record must follow record 3 directly,
    // without a gap, as the read below shows.
    EXPECT_EQ(Write(refnum, kRecordEntry, BE32(99)), mgNoErr);
    int64_t position = -1;
    ASSERT_EQ(Seek(refnum, 0, 0, &position), mgNoErr);
    Bytes all;
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    EXPECT_EQ(all, Join({BE32(5), BE32(0), BE32(1), BE32(2), BE32(3), BE32(99)}));
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(DatalogInt32Test, HeadersThatAreNotOfThisEngine) {
    Bytes const type = TypeBytes(I32TD());
    // Each case spoils one field: a wrong magic answers 71, the versions 0 and 1 answer 1126, one
    // that is too new 1125. The last case is good and shows that the rest of the file was not the
    // cause.
    struct Case {
        Bytes magic;
        uint32_t version;
        MgErr result;
    } const cases[] = {
        {Text("DTLX"), 0x08008000, 71}, {Text("DTLG"), 1, 1126}, {Text("DTLG"), 0, 1126},
        {Text("DTLG"), 0x08208003, 1125}, {Text("DTLG"), 0x08008000, mgNoErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        Put(m_path, Join({c.magic, BE32(c.version), BE32(0), BE32(0), type}));
        // Starts as a value other than 0, so that a failed open can be seen to clear it.
        uint32_t refnum = 0xDEAD;
        EXPECT_EQ(OpenDatalog(m_path, 1, &refnum), c.result);
        EXPECT_EQ(refnum != 0, c.result == mgNoErr);
        if (refnum) {
            EXPECT_EQ(RTFPClose(refnum), mgNoErr);
        }
    }
    // More records counted than the file holds: 3 int32 records with two written.
    Put(m_path, Join({Text("DTLG"), BE32(0x08008000), BE32(3), BE32(0), type, BE32(5), BE32(6)}));
    uint32_t counted = 0;
    // Three int32 records need 12 bytes and only 8 follow the type. With fixed-size records the
    // open can tell this from the file's size alone.
    EXPECT_EQ(OpenDatalog(m_path, 1, &counted), 71);
    EXPECT_EQ(counted, 0u);
    Put(m_path, Join({Text("DTLG"), BE32(0x08008000), BE32(2), BE32(0), type, BE32(5), BE32(6)}));
    ASSERT_EQ(OpenDatalog(m_path, 1, &counted), mgNoErr);
    EXPECT_EQ(RTFPClose(counted), mgNoErr);
    // Another record type.
    Put(m_path, Join({Text("DTLG"), BE32(0x08008000), BE32(0), BE32(0), TypeBytes(StringTD())}));
    uint32_t refnum = 0;
    // The header is good and the type is not the one asked for, which answers 71 as a wrong magic
    // does.
    EXPECT_EQ(OpenDatalog(m_path, 1, &refnum), 71);
    EnginePath p(m_path);
    EXPECT_FALSE(FPIsDatalogOfType(p.get(), Map(), kArrayEntry));
    Put(m_path, Join({Text("DTLG"), BE32(0x08008000), BE32(0), BE32(0), type}));
    EXPECT_TRUE(FPIsDatalogOfType(p.get(), Map(), kRecordEntry));
}

// Strings differ in size, so an index finds the records: nodes of 512 bytes with 128 offsets of 4
// bytes each, reached from the root offset at byte 12 of the header.
class DatalogStringTest : public DatalogFileTest {
protected:
    void SetUp() override {
        DatalogFileTest::SetUp();
        Use(StringTD(), StringArray());
    }
    // The names grow with the number, "record 9" to "record 10", so the records differ in size and
    // a wrong offset cannot pass by chance.
    static std::string Name(int32_t i) { return "record " + std::to_string(i); }
    uint32_t WithRecords(int32_t n) {
        // Writes record by record, so the index grows by one entry at a time, unlike the array
        // writes further down.
        uint32_t const refnum = Create(m_path);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(Write(refnum, kRecordEntry, FlatString(Name(i))), mgNoErr);
        return refnum;
    }
    // The range is half open: from 0 to 140 gives a count of 140 and the records 0 to 139.
    static Bytes Expected(int32_t from, int32_t to) {
        Bytes out = BE32(to - from);
        for (int32_t i = from; i < to; ++i) {
            Bytes const s = FlatString(Name(i));
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }
    // Overwrites four bytes, so offset + 4 must not pass the end of the file. The file has to be
    // closed, since it is read and written back as a whole.
    void Patch(uint32_t offset, uint32_t value) {
        Bytes file = Get(m_path);
        Bytes const v = BE32(static_cast<int32_t>(value));
        std::copy(v.begin(), v.end(), file.begin() + offset);
        Put(m_path, file);
    }
};

TEST_F(DatalogStringTest, TheIndexGrowsALevelAtRecord128) {
    uint32_t const refnum = WithRecords(129);
    EXPECT_EQ(Count(refnum), 129);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    Bytes const file = Get(m_path);
    // The first byte after the header and the type, where the first index node goes.
    uint32_t const dataStart = static_cast<uint32_t>(16 + TypeBytes(StringTD()).size());
    EXPECT_EQ(GetBE32(file, 8), 129u);
    uint32_t const top = GetBE32(file, 12);
    // The first leaf right after the type, the records after it, then the
    // top node, the second leaf and the last record.
    uint32_t const leaf1 = GetBE32(file, top);
    uint32_t const leaf2 = GetBE32(file, top + 4);
    EXPECT_EQ(leaf1, dataStart);
    // Record 128 finds the first leaf full. The top node is then added at the end of the file and
    // the second leaf 512 bytes after it; the first leaf stays where it is.
    EXPECT_EQ(leaf2, top + 512);
    // An unused entry is 0, which can never be a real offset because the header lies there.
    EXPECT_EQ(GetBE32(file, top + 8), 0u);
    uint32_t expected = leaf1 + 512;
    for (int32_t i = 0; i < 128; ++i) {
        // Stops at the first wrong offset, since the sums after it would be wrong as well.
        ASSERT_EQ(GetBE32(file, leaf1 + 4 * i), expected) << i;
        expected += static_cast<uint32_t>(FlatString(Name(i)).size());
    }
    // The 128 records fill the space between the first leaf and the top node without gaps.
    EXPECT_EQ(expected, top);
    EXPECT_EQ(GetBE32(file, leaf2), leaf2 + 512);
    EXPECT_EQ(GetBE32(file, leaf2 + 4), 0u);
    EXPECT_EQ(Bytes(file.begin() + leaf2 + 512, file.end()), FlatString(Name(128)));
}

TEST_F(DatalogStringTest, RecordsReadBackAcrossLeaves) {
    uint32_t const refnum = Create(m_path);
    // Two arrays: the second one's batches fill the leaf, then whole leaves.
    Bytes first = BE32(100), second = BE32(200);
    for (int32_t i = 0; i < 300; ++i) {
        Bytes const s = FlatString(Name(i));
        // The first array takes 100 entries of the first leaf. The 200 of the second then split
        // into 28 to fill it, 128 for a whole leaf and 44 in a third.
        Bytes& into = i < 100 ? first : second;
        into.insert(into.end(), s.begin(), s.end());
    }
    ASSERT_EQ(Write(refnum, kArrayEntry, first), mgNoErr);
    int64_t position = -1;
    ASSERT_EQ(Write(refnum, kArrayEntry, second, &position), mgNoErr);
    EXPECT_EQ(position, 300);
    ASSERT_EQ(Seek(refnum, 0, 0, &position), mgNoErr);
    Bytes all;
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    EXPECT_EQ(all, Expected(0, 300));
    // The edges of the index: first and last record of the first leaf, first and last of the
    // second, and the last record of the file.
    for (int32_t at : {0, 127, 128, 255, 299}) {
        ASSERT_EQ(Seek(refnum, 0, at, &position), mgNoErr);
        Bytes one;
        EXPECT_EQ(ReadOne(refnum, &one), mgNoErr);
        EXPECT_EQ(one, FlatString(Name(at))) << at;
    }
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

// A cut below a level boundary takes the level away; later writes grow it again.
TEST_F(DatalogStringTest, TruncationKeepsTheIndexUsable) {
    uint32_t const refnum = WithRecords(200);
    // 100 records fit in one leaf, so the top node goes. The 40 writes that follow pass 128 again
    // and need a new one.
    ASSERT_EQ(FPSetNumRecords(refnum, Map(), kRefnumEntry, 100), mgNoErr);
    EXPECT_EQ(Count(refnum), 100);
    for (int32_t i = 100; i < 140; ++i)
        ASSERT_EQ(Write(refnum, kRecordEntry, FlatString(Name(i))), mgNoErr);
    int64_t position = -1;
    ASSERT_EQ(Seek(refnum, 0, 0, &position), mgNoErr);
    Bytes all;
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    EXPECT_EQ(all, Expected(0, 140));
    // Cutting to nothing removes the last leaf too, leaving the header and the type, so the next
    // write has to start the index afresh.
    ASSERT_EQ(FPSetNumRecords(refnum, Map(), kRefnumEntry, 0), mgNoErr);
    EXPECT_EQ(Get(m_path).size(), 16 + TypeBytes(StringTD()).size());
    EXPECT_EQ(Write(refnum, kRecordEntry, FlatString(Name(0))), mgNoErr);
    ASSERT_EQ(Seek(refnum, 0, 0, &position), mgNoErr);
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    EXPECT_EQ(all, Expected(0, 1));
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

// Index entries that leave the file, point into the header or the type, or
// lead back into their own path are refused; nothing loops or overruns.
TEST_F(DatalogStringTest, HostileIndexTreesAreRefused) {
    uint32_t const refnum = WithRecords(129);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    // The undamaged bytes are put back before each case, so that the damages do not add up.
    Bytes const good = Get(m_path);
    uint32_t const top = GetBE32(good, 12);
    uint32_t const leaf1 = GetBE32(good, top);
    uint32_t const size = static_cast<uint32_t>(good.size());
    // Some offsets lie inside the file and are still wrong. A root at size - 100 leaves no room
    // for a 512-byte node, and a leaf at top + 100 would share bytes with its own parent.
    struct Case {
        char const* what;
        uint32_t offset;
        uint32_t value;
    } const cases[] = {
        {"root past the end", 12, size + 4096},
        {"root across the end", 12, size - 100},
        {"root in the type", 12, 8},
        {"a cycle through the top", top, top},
        {"a leaf overlapping the top", top, top + 100},
        {"a leaf past the end", top, 0xFFFFFF00},
        {"a record past the end", leaf1, size},
        {"a record in its own leaf", leaf1, leaf1 + 8},
        {"a record before the leaf", leaf1, 16},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Put(m_path, good);
        Patch(c.offset, c.value);
        uint32_t r = 0;
        // Opening does not walk the index, so the damage comes to light at the first use of a
        // record.
        ASSERT_EQ(OpenDatalog(m_path, 0, &r), mgNoErr);
        Bytes out;
        EXPECT_EQ(ReadOne(r, &out), 71);
        EXPECT_EQ(ReadAll(r, &out), 71);
        int64_t position = -1;
        // Even a seek to record 0 has to look up its offset, so it meets the same damage as the
        // reads.
        EXPECT_EQ(Seek(r, 0, 0, &position), 71);
        EXPECT_EQ(RTFPClose(r), mgNoErr);
    }
    // A second leaf that points back into the first one's records.
    Put(m_path, good);
    // The offset is that of record 0, well inside the file and the start of a real record. It is
    // wrong just because record 128 cannot lie before its own leaf.
    Patch(GetBE32(good, top + 4), leaf1 + 512);
    uint32_t r = 0;
    ASSERT_EQ(OpenDatalog(m_path, 0, &r), mgNoErr);
    Bytes out;
    EXPECT_EQ(ReadAll(r, &out), 71);
    EXPECT_EQ(RTFPClose(r), mgNoErr);
    // A count far beyond the bytes: the reads stop at the file's end.
    Put(m_path, good);
    Patch(8, 0x7FFFFFF0);
    // The open succeeds, unlike that of int32 records with too high a count: the size of strings
    // is unknown, so the count cannot be checked against the file's length here.
    ASSERT_EQ(OpenDatalog(m_path, 0, &r), mgNoErr);
    // Which error comes back is left open; what counts is that the read ends and does not report
    // success.
    EXPECT_NE(ReadAll(r, &out), mgNoErr);
    EXPECT_EQ(RTFPClose(r), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
