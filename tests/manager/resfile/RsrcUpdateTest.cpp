// Writing resource files: updates in place with compaction, images in memory, preallocation.

#include "support/RsrcTestSupport.h"

#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/ZBResFileIO.h"

namespace ZB_FILE_LOCAL {

// Checks the bytes that resource files write, comparing them with hand-computed offsets and with
// counts of writes. Most tests build an image, write it to f.rsrc, edit it through an open file,
// and then read the raw bytes or open the file again. The offsets rest on one layout: a 32-byte
// header, data records made of a length word and padded data, and a map that starts with a copy of
// the header. An update writes changed or moved records, then accounts for the map and the header
// as two more writes. The memory tests do the same with an image in a handle.
constexpr uint32_t kA = FourCC("AAAA");
constexpr uint32_t kB = FourCC("BBBB");

unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

// Writes through resource files while an instance lives.
class WriteCounter {
public:
    WriteCounter() : m_start(ZBResfileIO::Stats()) {}
    // The totals belong to ZBResfileIO as a whole, so writes by another resource file in the same
    // span are counted too.
    uint64_t Writes() const { return ZBResfileIO::Stats().writes - m_start.writes; }
    uint64_t Bytes() const { return ZBResfileIO::Stats().bytes - m_start.bytes; }

private:
    // The totals when counting began; results are differences from them, so nothing has to be
    // reset.
    ResfileIOStats m_start;
};

// Inserts a gap of n bytes into the data block at data offset `at`; references at or behind it
// move with their records.
void InsertGap(BuiltImage& img, uint32_t at, uint32_t n) {
    Bytes& b = img.bytes;
    // Data offsets count from the end of the 32-byte header, hence 32 + at.
    b.insert(b.begin() + long(32 + at), n, 0);
    img.mapOffset += n;
    // The header stands at the start of the file and again at the start of the map. mapOffset has
    // already been raised, because the insertion moved the map. Both copies get the new map offset
    // and data length.
    for (size_t base : {size_t(0), size_t(img.mapOffset)}) {
        PutBE32(b, base + 16, img.mapOffset);
        PutBE32(b, base + 28, GetBE32(b, base + 28) + n);
    }
    for (size_t i = 0; i < img.refEntries.size(); ++i) {
        // A record that starts exactly at the gap moves as well. With offsets 0, 12 and 24, a gap
        // of 16 at 24 gives 0, 12 and 40.
        if (img.dataOffsets[i] >= at) {
            img.dataOffsets[i] += n;
            PutBE32(b, img.mapOffset + img.refEntries[i] + 12, img.dataOffsets[i]);
        }
    }
}

uint32_t DataOffsetOf(Bytes const& file, size_t index) {
    const size_t map = GetBE32(file, 16);
    // The word at map + 52 is the number of types less one. After it come 12 bytes per type and 20
    // per reference, with the data offset 12 bytes into the reference. With one type, index 2 is
    // read at map + 52 + 4 + 12 + 40 + 12 = map + 120.
    return GetBE32(file, map + 52 + 4 + 12 * (GetBE32(file, map + 52) + 1) + 20 * index + 12);
}

using RsrcUpdate = RsrcTest;

TEST_F(RsrcUpdate, NothingChangedWritesNothing) {
    ImageSpec s;
    s.res = {{kA, 1, "one"}, {kA, 2, "two"}};
    WriteFile("f.rsrc", s.Build().bytes);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    // Reading a resource must not mark the file as changed.
    EXPECT_EQ(Get(f.get(), kA, 2), "two");
    WriteCounter writes;
    EXPECT_EQ(f->RUpdateFile(), mgNoErr);
    EXPECT_EQ(f->RCloseFile(), mgNoErr);
    EXPECT_EQ(writes.Writes(), 0u);
    EXPECT_EQ(ReadFile("f.rsrc"), s.Build().bytes);
}

TEST_F(RsrcUpdate, InMemoryFilesHaveNothingToWrite) {
    OwnedResFile mem = NewMemFile();
    ASSERT_EQ(mem->RAddPtr(U("abc"), 3, kA, 1, nullptr), mgNoErr);
    WriteCounter writes;
    EXPECT_EQ(mem->RUpdateFile(), mgNoErr);
    EXPECT_EQ(writes.Writes(), 0u);
    int32_t attrs = 0;
    ASSERT_EQ(mem->RGetFileAttrs(&attrs), mgNoErr);
    // The update succeeds without writing and leaves the flag set, as the change has not been
    // stored anywhere.
    EXPECT_EQ(attrs & rsrc::kMapChanged, rsrc::kMapChanged);
}

TEST_F(RsrcUpdate, WrittenFilesHaveTheWrittenLayout) {
    OwnedPath p = PathOf("f.rsrc");
    ASSERT_EQ(ResFileFactory::RCreateFile(p.get(), 0, FourCC("ZBCR"), FourCC("ZBTF"), 0666), mgNoErr);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->RAddPtr(U("hello"), 5, kA, 1, PName("h")), mgNoErr);
    ASSERT_EQ(f->RAddPtr(U("12345678"), 8, kB, 2, nullptr), mgNoErr);
    ASSERT_EQ(f->RCloseFile(), mgNoErr);
    const Bytes file = ReadFile("f.rsrc");
    // Records: 5 bytes take 12, 8 bytes take 12.
    EXPECT_EQ(GetBE32(file, 24), 32u);
    // Two records of 12 bytes each: 4 + 5 is padded up to 12, and 4 + 8 is 12 already. The map
    // therefore begins at 32 + 24 = 56.
    EXPECT_EQ(GetBE32(file, 28), 24u);
    EXPECT_EQ(GetBE32(file, 16), 56u);
    EXPECT_EQ(GetBE32(file, 32), 5u);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 41), "hello");
    // Padding is written as zeros.
    EXPECT_EQ(Bytes(file.begin() + 41, file.begin() + 44), Bytes(3, 0));
    // The second record starts at 32 + 12 = 44 with its length word.
    EXPECT_EQ(GetBE32(file, 44), 8u);
    const size_t mapLength = GetBE32(file, 20);
    EXPECT_EQ(file.size(), 56 + mapLength);
    // The first 32 bytes of the map repeat the header.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 32, file.begin() + 56));
    // Attributes as they stood; no slot numbers in the file.
    EXPECT_EQ(GetBE32(file, 56 + 40), uint32_t(rsrc::kMapChanged));
    for (size_t i = 0; i < 2; ++i) {
        // The 24 skips two type entries of 12 bytes; the references of 20 bytes follow.
        EXPECT_EQ(GetBE32(file, 56 + 52 + 4 + 24 + 20 * i + 8), 0u);
        EXPECT_EQ(GetBE32(file, 56 + 52 + 4 + 24 + 20 * i + 16), 0u);
    }
    OwnedResFile again = OpenFile("f.rsrc", 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(Get(again.get(), kA, 1), "hello");
    EXPECT_EQ(Get(again.get(), kB, 2), "12345678");
}

TEST_F(RsrcUpdate, CompactionMovesOnlyWhatIsNotInPlace) {
    ImageSpec s;
    s.res = {{kA, 1, "aaaaaaaa"}, {kA, 2, "bbbbbbbb"}, {kA, 3, "cccccccc"}};
    BuiltImage img = s.Build();
    // The third record moves from 24 to 40, leaving 16 bytes that belong to no record.
    InsertGap(img, 24, 16);
    ASSERT_EQ(img.dataOffsets, (std::vector<uint32_t>{0, 12, 40}));
    WriteFile("f.rsrc", img.bytes);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    // No resource is changed, so without this flag the update would have nothing to do and the gap
    // would stay.
    ASSERT_EQ(f->RSetFileAttrs(rsrc::kMapChanged), mgNoErr);
    WriteCounter writes;
    ASSERT_EQ(f->RUpdateFile(), mgNoErr);
    const Bytes file = ReadFile("f.rsrc");
    EXPECT_EQ(DataOffsetOf(file, 0), 0u);
    EXPECT_EQ(DataOffsetOf(file, 1), 12u);
    EXPECT_EQ(DataOffsetOf(file, 2), 24u);
    // Three records of 12 bytes, with the gap gone.
    EXPECT_EQ(GetBE32(file, 28), 36u);
    const uint64_t mapLength = GetBE32(file, 20);
    // One moved record, the map and the header.
    EXPECT_EQ(writes.Writes(), 3u);
    EXPECT_EQ(writes.Bytes(), 12 + mapLength + 32);
    // The open file must follow the record to its new place, not just the copy on disk.
    EXPECT_EQ(Get(f.get(), kA, 3), "cccccccc");
    f.reset();
    OwnedResFile again = OpenFile("f.rsrc", 1);
    ASSERT_TRUE(again);
    for (int32_t id = 1; id <= 3; ++id)
        EXPECT_EQ(Get(again.get(), kA, id), std::string(8, char('a' + id - 1)));
}

TEST_F(RsrcUpdate, ChangingTheLastResourceLeavesEarlierRecordsAlone) {
    ImageSpec s;
    // Sizes and letters differ from one resource to the next, so a record that was shifted or
    // mixed up would show.
    for (int32_t i = 0; i < 20; ++i)
        s.res.push_back({kA, i, std::string(size_t(100 + i), char('a' + i))});
    const BuiltImage img = s.Build();
    WriteFile("f.rsrc", img.bytes);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    const std::string replacement(333, 'z');
    ASSERT_EQ(f->RReplacePtr(U(replacement.c_str()), 333, kA, 19), mgNoErr);
    WriteCounter writes;
    ASSERT_EQ(f->RCloseFile(), mgNoErr);
    const Bytes file = ReadFile("f.rsrc");
    const size_t last = 32 + img.dataOffsets[19];
    // The bytes between the header and the last record must be the same as before.
    EXPECT_TRUE(std::equal(img.bytes.begin() + 32, img.bytes.begin() + long(last), file.begin() + 32));
    EXPECT_EQ(writes.Writes(), 3u);
    // The record takes 340 bytes: 4 + 333 = 337, rounded up to a multiple of four. The map and the
    // 32-byte header make up the other two writes.
    EXPECT_EQ(writes.Bytes(), rsrc::RecordSize(333) + GetBE32(file, 20) + 32);
    OwnedResFile again = OpenFile("f.rsrc", 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(Get(again.get(), kA, 19), replacement);
    EXPECT_EQ(Get(again.get(), kA, 0), std::string(100, 'a'));
}

TEST_F(RsrcUpdate, SmallRecordsTakeOneWriteLargeOnesThree) {
    // Up to 4092 bytes, the length word and data fit into 4096 and go out in one write. Beyond
    // that, length and data are written separately, and padding takes a third write when there is
    // some: 4093 needs 3 bytes of it, 4096 and 10000 need none.
    struct Case {
        int32_t size;
        uint64_t recordWrites;
    } cases[] = {{0, 1}, {4092, 1}, {4093, 3}, {4096, 2}, {10000, 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.size);
        OwnedPath p = PathOf("f.rsrc");
        ASSERT_EQ(ResFileFactory::RCreateFile(p.get(), 1, 0, 0, 0666), mgNoErr);
        OwnedResFile f = OpenFile("f.rsrc", 0);
        ASSERT_TRUE(f);
        const std::string data(size_t(c.size), 'd');
        ASSERT_EQ(f->RAddPtr(U(data.c_str()), c.size, kA, 1, nullptr), mgNoErr);
        WriteCounter writes;
        ASSERT_EQ(f->RUpdateFile(), mgNoErr);
        // The two extra writes are the map and the header.
        EXPECT_EQ(writes.Writes(), c.recordWrites + 2);
        f.reset();
        OwnedResFile again = OpenFile("f.rsrc", 1);
        ASSERT_TRUE(again);
        EXPECT_EQ(Get(again.get(), kA, 1), data);
    }
}

TEST_F(RsrcUpdate, RemovingEverythingLeavesAHeaderOnlyFile) {
    ImageSpec s;
    s.res = {{kA, 1, "one", "name"}, {kB, 2, "two"}};
    WriteFile("f.rsrc", s.Build().bytes);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    for (auto [type, id] : {std::pair{kA, 1}, std::pair{kB, 2}}) {
        Resource* r = nullptr;
        ASSERT_EQ(f->RGet(type, id, &r), mgNoErr);
        ASSERT_EQ(f->RRemove(r), mgNoErr);
    }
    ASSERT_EQ(f->RCloseFile(), mgNoErr);
    const Bytes file = ReadFile("f.rsrc");
    // The file must shrink: the old records and map are cut off.
    ASSERT_EQ(file.size(), 32u);
    // With no map, its offset points at the end of the header and its length is 0.
    EXPECT_EQ(GetBE32(file, 16), 32u);
    EXPECT_EQ(GetBE32(file, 20), 0u);
    EXPECT_EQ(GetBE32(file, 24), 32u);
    EXPECT_EQ(GetBE32(file, 28), 0u);
    OwnedResFile again = OpenFile("f.rsrc", 1);
    ASSERT_TRUE(again);
    // Starts at -1, so that the 0 below can come just from the call.
    int32_t types = -1;
    ASSERT_EQ(again->RCountTypes(&types), mgNoErr);
    EXPECT_EQ(types, 0);
}

// References that share records or overlap them: no record may be overwritten before it is read.
TEST_F(RsrcUpdate, SharedAndOverlappingRecordsSurviveAnUpdate) {
    ImageSpec s;
    // The first record's data starts with a length word of 4, so that a reference 4 bytes into
    // the record reads a record of its own ("WXYZ").
    s.res = {{kA, 1, std::string("\0\0\0\x04WXYZ", 8)}, {kA, 2, "second!!"}, {kA, 3, "third..."},
             {kA, 4, "x"}, {kA, 5, "y"}};
    // The records of 4 and 5 are built like the others, but once their references are redirected
    // nothing points at them any more.
    BuiltImage img = s.Build();
    const size_t map = img.mapOffset;
    PutBE32(img.bytes, map + img.refEntries[3] + 12, 0);   // 4 shares the first record
    PutBE32(img.bytes, map + img.refEntries[4] + 12, 4);   // 5 lies inside it
    struct Case {
        char const* what;
        std::vector<int32_t> changed;
    } cases[] = {
        {"nothing changed", {}},
        {"the first changed", {1}},
        {"the sharing one changed", {4}},
        {"the overlapping one changed", {5}},
        {"two changed", {2, 5}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("f.rsrc", img.bytes);
        Snapshot expected;
        {
            OwnedResFile before = OpenFile("f.rsrc", 1);
            ASSERT_TRUE(before);
            // The expected contents are read from the damaged layout itself before the update;
            // this file is closed again before the writable one is opened.
            expected = TakeSnapshot(before.get());
        }
        const std::string shared = expected[{kA, 4}].data;
        const std::string inside = expected[{kA, 5}].data;
        // The extra parentheses keep the macro from taking the comma inside the braces for an
        // argument separator.
        ASSERT_EQ(shared, (expected[{kA, 1}].data));
        ASSERT_EQ(inside, "WXYZ");
        OwnedResFile f = OpenFile("f.rsrc", 0);
        ASSERT_TRUE(f);
        // Forces a full update even in the case where no resource is marked.
        ASSERT_EQ(f->RSetFileAttrs(rsrc::kMapChanged), mgNoErr);
        for (int32_t id : c.changed) {
            Resource* r = nullptr;
            ASSERT_EQ(f->RGet(kA, id, &r), mgNoErr);
            // Marks the contents as changed without altering them, so the snapshot after the
            // update must equal the one before.
            ASSERT_EQ(r->RChanged(), mgNoErr);
        }
        ASSERT_EQ(f->RCloseFile(), mgNoErr);
        OwnedResFile after = OpenFile("f.rsrc", 1);
        ASSERT_TRUE(after);
        EXPECT_EQ(TakeSnapshot(after.get()), expected);
    }
}

TEST_F(RsrcUpdate, AFailedUpdateLeavesTheFileAsItWas) {
    ImageSpec s;
    s.res = {{kA, 1, "first"}, {kA, 2, "second"}, {kA, 3, "third"}};
    BuiltImage img = s.Build();
    // The third record claims more bytes than the data block holds.
    PutBE32(img.bytes, 32 + img.dataOffsets[2], 1000);
    WriteFile("f.rsrc", img.bytes);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    Resource* r = nullptr;
    // The changed resource is a sound one. The damaged third record still has to stop the update,
    // and before the first byte is written.
    ASSERT_EQ(f->RGet(kA, 1, &r), mgNoErr);
    ASSERT_EQ(r->RChanged(), mgNoErr);
    WriteCounter writes;
    EXPECT_EQ(f->RUpdateFile(), fEOF);
    EXPECT_EQ(writes.Writes(), 0u);
    EXPECT_EQ(ReadFile("f.rsrc"), img.bytes);
    int32_t attrs = 0;
    ASSERT_EQ(f->RGetFileAttrs(&attrs), mgNoErr);
    // The failed update keeps the flag, so the changes still count as pending.
    EXPECT_EQ(attrs & rsrc::kMapChanged, rsrc::kMapChanged);
    EXPECT_EQ(f->RCloseFile(), fEOF);
    // A close that fails leaves the file open and usable.
    EXPECT_EQ(Get(f.get(), kA, 2), "second");
    CapturedReports reports;
    // Destroying the file with changes pending drops them with a report and does not touch the
    // disk.
    f.reset();
    EXPECT_TRUE(reports.contains("Resource file destroyed without writing its changes"));
    EXPECT_EQ(ReadFile("f.rsrc"), img.bytes);
}

TEST_F(RsrcUpdate, InPlaceRecordsAreCheckedAgainstTheDataBlock) {
    ImageSpec s;
    s.res = {{kA, 1, "first"}, {kA, 2, "second"}};
    BuiltImage img = s.Build();
    // The length word of the first record, at file offset 32, now claims far more than the data
    // block holds. No record has to move here, so the check must cover records that stay in place
    // too.
    PutBE32(img.bytes, 32, 0x10000);
    WriteFile("f.rsrc", img.bytes);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->RSetFileAttrs(rsrc::kMapChanged), mgNoErr);
    EXPECT_EQ(f->RUpdateFile(), fEOF);
    EXPECT_EQ(ReadFile("f.rsrc"), img.bytes);
    // Clears the pending change, so that destroying the file has nothing left to write or report.
    ASSERT_EQ(f->RSetFileAttrs(0), mgNoErr);
}

TEST_F(RsrcUpdate, MemoryImageReopensWithTheSameResources) {
    OwnedResFile mem = NewMemFile();
    ASSERT_EQ(mem->RAddPtr(U("alpha"), 5, kA, 1, PName("Alpha")), mgNoErr);
    ASSERT_EQ(mem->RAddPtr(U(""), 0, kA, -3, nullptr), mgNoErr);
    ASSERT_EQ(mem->RAddPtr(U("beta!"), 5, kB, 77, PName("b")), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(mem->RGet(kB, 77, &r), mgNoErr);
    ASSERT_EQ(r->RSetAttrs(0x0100 | rsrc::kResChanged), mgNoErr);
    // Taken before the image is made, because making it changes the state of the resources in
    // memory.
    const Snapshot expected = TakeSnapshot(mem.get());
    UHandle image = nullptr;
    ASSERT_EQ(mem->RGetMemFileHandle(&image), mgNoErr);
    ASSERT_TRUE(image);
    // The map of a file that lives in memory describes the image; nothing is changed any more.
    int32_t attrs = 0;
    ASSERT_EQ(r->RGetAttrs(&attrs), mgNoErr);
    EXPECT_EQ(attrs, 0x0100);
    // Releasing works now because the changed bit is gone; a resource with unwritten changes would
    // refuse.
    ASSERT_EQ(r->RRelease(), mgNoErr);
    uint8_t const* bytes = *image;
    // Word 16 of the header gives the map offset. The 24 below skips the entries of the two types,
    // kA and kB.
    const uint32_t mapAt = GetBE32(bytes + 16);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(GetBE32(bytes + mapAt + 52 + 4 + 24 + 20 * i + 16), 0u) << "slot word " << i;
    ResFile* reopened = nullptr;
    ASSERT_EQ(ResFileFactory::ROpenMemFile(image, &reopened, nullptr, nullptr), mgNoErr);
    OwnedResFile owned(reopened);
    EXPECT_EQ(TakeSnapshot(reopened), expected);
}

TEST_F(RsrcUpdate, MemoryImageOfAFileKeepsTheFileSound) {
    ImageSpec s;
    s.res = {{kA, 1, "one"}, {kA, 2, "two"}, {kB, 3, "three"}};
    WriteFile("f.rsrc", s.Build().bytes);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    UHandle image = nullptr;
    // Nothing has been read or changed yet, and the request is refused with the handle left null.
    EXPECT_EQ(f->RGetMemFileHandle(&image), mgArgErr);
    EXPECT_EQ(image, nullptr);
    const Snapshot expected = TakeSnapshot(f.get());
    ASSERT_EQ(f->RReplacePtr(U("TWO"), 3, kA, 2), mgNoErr);
    ASSERT_EQ(f->RGetMemFileHandle(&image), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(f->RGet(kA, 1, &r), mgNoErr);
    // Releasing drops the contents from memory, so the next read goes back to the file. It finds
    // "one" only if making the image left the offsets for the file as they were.
    ASSERT_EQ(r->RRelease(), mgNoErr);
    EXPECT_EQ(Get(f.get(), kA, 1), "one");
    // The replacement is still pending after the image was made, and the close must write it.
    ASSERT_EQ(f->RCloseFile(), mgNoErr);
    Snapshot changed = expected;
    changed[{kA, 2}].data = "TWO";
    OwnedResFile again = OpenFile("f.rsrc", 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(TakeSnapshot(again.get()), changed);
    ResFile* fromImage = nullptr;
    ASSERT_EQ(ResFileFactory::ROpenMemFile(image, &fromImage, nullptr, nullptr), mgNoErr);
    OwnedResFile owned(fromImage);
    EXPECT_EQ(TakeSnapshot(fromImage), changed);
}

TEST_F(RsrcUpdate, NewAttributesKeepAPendingWrite) {
    ImageSpec s;
    s.res = {{kA, 1, "old"}};
    WriteFile("f.rsrc", s.Build().bytes);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->RReplacePtr(U("new"), 3, kA, 1), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(f->RGet(kA, 1, &r), mgNoErr);
    // The new value lacks kResChanged. If it simply replaced the old attributes, the replaced data
    // would not be written on close.
    ASSERT_EQ(r->RSetAttrs(0x40), mgNoErr);
    int32_t attrs = 0;
    ASSERT_EQ(r->RGetAttrs(&attrs), mgNoErr);
    EXPECT_EQ(attrs, 0x40 | rsrc::kResChanged);
    ASSERT_EQ(f->RCloseFile(), mgNoErr);
    OwnedResFile again = OpenFile("f.rsrc", 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(Get(again.get(), kA, 1), "new");
}

TEST_F(RsrcUpdate, AMapWhoseNamesWereAllRemovedIsWrittenAndReadBack) {
    OwnedResFile mem = NewMemFile();
    // Gives the map a name that is then removed, leaving a map that once held names but has none.
    ASSERT_EQ(mem->RAddPtr(U("a"), 1, kA, 1, PName("named")), mgNoErr);
    ASSERT_EQ(mem->RAddPtr(U("b"), 1, kA, 2, nullptr), mgNoErr);
    Resource* r = nullptr;
    ASSERT_EQ(mem->RGet(kA, 1, &r), mgNoErr);
    ASSERT_EQ(mem->RRemove(r), mgNoErr);
    UHandle image = nullptr;
    ASSERT_EQ(mem->RGetMemFileHandle(&image), mgNoErr);
    WriteFile("f.rsrc", Bytes(*image, *image + DSGetHandleSize(image)));
    // The image was copied to disk and not opened as a file, so the test still owns it.
    DSDisposeHandle(image);
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    EXPECT_EQ(Get(f.get(), kA, 2), "b");
    // Adding a name to such a map must work too, not just reading it back.
    ASSERT_EQ(f->RAddPtr(U("c"), 1, kA, 3, PName("again")), mgNoErr);
    ASSERT_EQ(f->RCloseFile(), mgNoErr);
    OwnedResFile again = OpenFile("f.rsrc", 1);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->RGetNamed(kA, PName("AGAIN"), &r), mgNoErr);
    EXPECT_EQ(Text(r), "c");
}

TEST_F(RsrcUpdate, MemoryImageEdges) {
    OwnedResFile mem = NewMemFile();
    UHandle image = nullptr;
    ASSERT_EQ(mem->RGetMemFileHandle(&image), mgNoErr);
    // Without resources the image is the bare header, as for a file on disk, and it can still be
    // opened.
    ASSERT_EQ(DSGetHandleSize(image), 32);
    ResFile* reopened = nullptr;
    ASSERT_EQ(ResFileFactory::ROpenMemFile(image, &reopened, nullptr, nullptr), mgNoErr);
    OwnedResFile owned(reopened);
    int32_t types = -1;
    EXPECT_EQ(reopened->RCountTypes(&types), mgNoErr);
    EXPECT_EQ(types, 0);
    CapturedReports reports;
    EXPECT_EQ(mem->RGetMemFileHandle(nullptr), bogusError);
    EXPECT_TRUE(reports.contains("Cannot pass NULL hp to ZBResFile::RGetMemFileHandle"));
}

TEST_F(RsrcUpdate, PreallocationGrowsTheFileInChunks) {
    ImageSpec s;
    s.res = {{kA, 1, "one"}};
    WriteFile("f.rsrc", s.Build().bytes);
    const size_t before = ReadFile("f.rsrc").size();
    OwnedResFile f = OpenFile("f.rsrc", 0);
    ASSERT_TRUE(f);
    WriteCounter writes;
    ASSERT_EQ(f->RPreAllocFile(25000), mgNoErr);
    // The 25000 bytes go out in three writes, and they are the growth alone: neither the map nor
    // the header is written again.
    EXPECT_EQ(writes.Writes(), 3u);
    EXPECT_EQ(writes.Bytes(), 25000u);
    const Bytes grown = ReadFile("f.rsrc");
    EXPECT_EQ(grown.size(), before + 25000);
    EXPECT_TRUE(std::all_of(grown.begin() + long(before), grown.end(), [](uint8_t b) { return b == 0; }));
    // A second counter, because the first already holds the writes above. Zero and negative sizes
    // succeed without writing.
    WriteCounter none;
    EXPECT_EQ(f->RPreAllocFile(0), mgNoErr);
    EXPECT_EQ(f->RPreAllocFile(-5), mgNoErr);
    EXPECT_EQ(none.Writes(), 0u);
    EXPECT_EQ(Get(f.get(), kA, 1), "one");
    // A file in memory accepts the request as well, though it has no disk file to grow.
    OwnedResFile mem = NewMemFile();
    EXPECT_EQ(mem->RPreAllocFile(100), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
