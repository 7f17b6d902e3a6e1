// Member data in its three encodings, expanded into sinks.
#include <gtest/gtest.h>

#include <vector>

#include "editor/archive/ArchiveAdd.h"
#include "editor/archive/ArchiveData.h"
#include "editor/archive/ArchiveTestSupport.h"
#include "panel/formats/ZCompress.h"

namespace archivetest {
namespace {

// Counts the requests and keeps the bytes.
class RecordingSink final : public OutputBuf {
public:
    // Grows the buffer by n bytes and returns the start of the new part. The pointer holds until
    // the next request, because growing the vector may move its bytes. The recorded sizes let a
    // test check how the data were cut into pieces, and a count of 0 proves that nothing was asked
    // for.
    uint8_t* GetDataPointer(uint32_t n, MgErr& err) override {
        err = mgNoErr;
        ++requests;
        sizes.push_back(n);
        size_t const at = bytes.size();
        bytes.resize(at + n);
        return bytes.data() + at;
    }
    uint32_t GetBytesWritten() const override { return uint32_t(bytes.size()); }
    int requests = 0;
    std::vector<uint32_t> sizes;
    Bytes bytes;
};

// Disposes of the handle at the end of the scope. Declare it before the data object that uses it:
// locals are destroyed in reverse order, so the handle is then still there when the data object
// goes.
struct OwnedHandle {
    UHandle h;
    ~OwnedHandle() { DSDisposeHandle(h); }
};

class ArchiveMemberData : public ArchiveTest {};

TEST_F(ArchiveMemberData, UncompressedMemberGoesToTheSinkInPiecesOf4096Bytes) {
    Bytes const content = Pattern(10000);
    OwnedHandle h{HandleOf(content)};
    UncompData data(h.h);
    EXPECT_EQ(data.GetSize(), 10000);
    RecordingSink sink;
    EXPECT_EQ(data.WriteToOutput(&sink), mgNoErr);
    EXPECT_EQ(sink.requests, 3);
    // 10000 bytes make two full pieces of 4096 and a rest of 1808.
    EXPECT_EQ(sink.sizes, (std::vector<uint32_t>{4096, 4096, 1808}));
    EXPECT_EQ(sink.bytes, content);
    EXPECT_EQ(data.WriteToOutput(nullptr), mgArgErr);
}

TEST_F(ArchiveMemberData, UncompressedCopyStopsAtTheSinksError) {
    Bytes const content = Pattern(5000);
    OwnedHandle h{HandleOf(content)};
    // Room for exactly one piece: the first 4096 bytes fit, and the request for the remaining 904
    // fails. The copy must hand back the sink's own error.
    Bytes room(4096);
    StaticOutputBuf sink(room.data(), uint32_t(room.size()));
    EXPECT_EQ(UncompData(h.h).WriteToOutput(&sink), mCorruptErr);
}

TEST_F(ArchiveMemberData, PackingOfTheExampleHasBitmap0x12AndExpandsBack) {
    Bytes const expanded{0, 5, 0, 0, 7, 0, 0, 0};
    Bytes const packed = Packed(expanded);
    // The size 8 comes first, in four bytes. The bytes at positions 1 and 4 are not zero, which
    // sets bits 1 and 4 of the bitmap, 0x02 + 0x10 = 0x12, and then those two bytes follow.
    EXPECT_EQ(packed, (Bytes{0, 0, 0, 8, 0x12, 5, 7}));
    OwnedHandle h{HandleOf(packed)};
    CompData data(h.h);
    EXPECT_EQ(data.GetSize(), 8);
    RecordingSink sink;
    EXPECT_EQ(data.WriteToOutput(&sink), mgNoErr);
    EXPECT_EQ(sink.bytes, expanded);
}

TEST_F(ArchiveMemberData, PackingOfNineBytesHasATwoByteBitmap) {
    Bytes const expanded{1, 0, 2, 0, 3, 0, 4, 0, 9};
    Bytes const packed = Packed(expanded);
    // Nine bytes need (9 + 7) / 8 = 2 bitmap bytes. Positions 0, 2, 4 and 6 give 0x55 in the
    // first, and position 8 is bit 0 of the second. Five bytes are not zero, so the packing has 11
    // bytes.
    ASSERT_EQ(packed.size(), 4u + 2u + 5u);
    EXPECT_EQ(packed[4], 0x55);
    EXPECT_EQ(packed[5], 0x01);
    OwnedHandle h{HandleOf(packed)};
    RecordingSink sink;
    EXPECT_EQ(CompData(h.h).WriteToOutput(&sink), mgNoErr);
    EXPECT_EQ(sink.bytes, expanded);
}

TEST_F(ArchiveMemberData, LargePackingExpandsInChunksOfOneMiB) {
    Bytes expanded = Pattern(kCompExpandChunk + 1000);
    // Zeros in every third place make the packed data shorter than the output, so the second chunk
    // comes out right only if the place in the data is carried over from the first.
    for (size_t i = 0; i < expanded.size(); i += 3)
        expanded[i] = 0;
    OwnedHandle h{HandleOf(Packed(expanded))};
    RecordingSink sink;
    EXPECT_EQ(CompData(h.h).WriteToOutput(&sink), mgNoErr);
    EXPECT_EQ(sink.sizes, (std::vector<uint32_t>{kCompExpandChunk, 1000}));
    EXPECT_EQ(sink.bytes, expanded);
}

// Packings whose stated size or bytes do not fit what is there.
TEST_F(ArchiveMemberData, BadPackingsAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        char const* what;
        Bytes bytes;
        // N is the size stated in the first four bytes. An N of 17 needs three bitmap bytes, but
        // two are there. A packing with no usable N, or with 0, gives 13; one whose N cannot fit
        // the resource gives mCorruptErr.
        MgErr err;
    } const cases[] = {
        {"N = 0", {0, 0, 0, 0}, 13},
        {"shorter than N", {0, 0}, 13},
        {"negative N", {0xFF, 0xFF, 0xFF, 0xF0, 0xFF}, mCorruptErr},
        {"bitmap outside the resource", {0, 0, 0, 17, 0xFF, 0xFF}, mCorruptErr},
        {"oversized N", {0x7F, 0xFF, 0xFF, 0xFF, 0}, mCorruptErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedHandle h{HandleOf(c.bytes)};
        CompData data(h.h);
        EXPECT_EQ(data.Check(), c.err);
        RecordingSink sink;
        // Writing must give the same error as Check and must not ask the sink for room.
        EXPECT_EQ(data.WriteToOutput(&sink), c.err);
        EXPECT_EQ(sink.requests, 0);
    }
}

TEST_F(ArchiveMemberData, PackingWithTooFewDataBytesIs74) {
    Bytes packed = Packed({1, 2, 3, 4});
    // The size and the bitmap still fit, but the bitmap promises four data bytes and three are
    // left.
    packed.pop_back();
    OwnedHandle h{HandleOf(packed)};
    RecordingSink sink;
    EXPECT_EQ(CompData(h.h).WriteToOutput(&sink), mCorruptErr);
}

TEST_F(ArchiveMemberData, CompressedMemberExpands) {
    Bytes const content = Pattern(20000);
    OwnedHandle source{HandleOf(content)};
    OwnedHandle block{nullptr};
    ASSERT_EQ(ZCompressData(source.h, &block.h, 6), mgNoErr);
    ZCompData data(block.h);
    // GetSize gives the expanded size stated in the block, not the length of the block.
    EXPECT_EQ(data.GetSize(), 20000);
    EXPECT_EQ(data.Check(), mgNoErr);
    RecordingSink sink;
    EXPECT_EQ(data.WriteToOutput(&sink), mgNoErr);
    EXPECT_EQ(sink.bytes, content);
}

TEST_F(ArchiveMemberData, MissingEmptyAndCorruptCompressedBlocks) {
    RecordingSink sink;
    EXPECT_EQ(ZDecompressToOutputBuf(nullptr, &sink), 13);
    // A stated size with no compressed bytes behind it: writing gives 13, yet GetSize still
    // reports the 5.
    OwnedHandle empty{HandleOf({0, 0, 0, 5})};
    EXPECT_EQ(ZCompData(empty.h).WriteToOutput(&sink), 13);
    EXPECT_EQ(ZCompData(empty.h).GetSize(), 5);
    OwnedHandle zeroSize{HandleOf({0, 0, 0, 0, 0x78, 0x9C})};
    EXPECT_EQ(ZDecompressToOutputBuf(zeroSize.h, &sink), 13);
    // The size is plausible, but the bytes after it are no zlib stream.
    OwnedHandle corrupt{HandleOf({0, 0, 0, 9, 1, 2, 3, 4, 5, 6})};
    EXPECT_EQ(ZDecompressToOutputBuf(corrupt.h, &sink), mCorruptErr);
    // The sink is shared by the four attempts, so this 0 covers them all.
    EXPECT_EQ(sink.requests, 0);
}

TEST_F(ArchiveMemberData, HugeStatedCompressedSizeFailsTheCheck) {
    // Two bytes short of a header's worth of content would not matter here: the stated size of
    // nearly 2 GiB alone cannot come from the four bytes that follow it.
    OwnedHandle block{HandleOf({0x7F, 0xFF, 0xFF, 0xF0, 0x78, 0x9C, 0, 0})};
    EXPECT_EQ(ZCompData(block.h).Check(), mCorruptErr);
}

TEST_F(ArchiveMemberData, EachTypeMakesItsDataObject) {
    OwnedHandle h{HandleOf({1, 2, 3})};
    // The same handle serves the four calls. Each data object goes at the end of its statement,
    // and the handle, which belongs to no resource file, must outlast it.
    EXPECT_NE(dynamic_cast<UncompData*>(MakeArchiveData(kUncompDataType, h.h).get()), nullptr);
    EXPECT_NE(dynamic_cast<CompData*>(MakeArchiveData(kCompDataType, h.h).get()), nullptr);
    EXPECT_NE(dynamic_cast<ZCompData*>(MakeArchiveData(kZCompDataType, h.h).get()), nullptr);
    EXPECT_EQ(MakeArchiveData(Code("TEXT"), h.h), nullptr);
}

// The stated expanded size is checked against the cap before anything is asked for, and
// against what the expansion really gives.
TEST_F(ArchiveMemberData, AStatedSizeAboveTheCapOrUnlikeTheOutputIs74) {
    Bytes const content = Pattern(3000);
    OwnedHandle source{HandleOf(content)};
    struct Case {
        uint32_t stated;
        uint32_t cap;
    } const cases[] = {{6000, 0}, {2999, 0}, {3000, 2000}, {0x7FFFFFF0u, 0}};
    // The content has 3000 bytes. A stated 6000 is too many and 2999 too few; 3000 is true but
    // above the cap of 2000; the last is far beyond what the block can give.
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "stated " << c.stated << ", cap " << c.cap);
        OwnedHandle block{nullptr};
        ASSERT_EQ(ZCompressData(source.h, &block.h, 6), mgNoErr);
        ZSetUncompressedSize(block.h, c.stated);
        ZSetMaxUncompressedSize(c.cap);
        RecordingSink sink;
        EXPECT_EQ(ZCompData(block.h).WriteToOutput(&sink), mCorruptErr);
        // The cap is a global setting, so it goes back to 0 before the next round and the tests
        // that follow.
        ZSetMaxUncompressedSize(0);
        EXPECT_EQ(sink.requests, 0);
    }
}

TEST_F(ArchiveMemberData, WithoutAHandleACompressedMemberIsEmptyAnd13) {
    RecordingSink sink;
    EXPECT_EQ(ZCompData(nullptr).GetSize(), 0);
    EXPECT_EQ(ZCompData(nullptr).WriteToOutput(&sink), 13);
    OwnedHandle none{DSNewHandle(0)};
    EXPECT_EQ(ZCompData(none.h).GetSize(), 0);
    EXPECT_EQ(ZCompData(none.h).WriteToOutput(&sink), 13);
    EXPECT_EQ(sink.requests, 0);
}

// The data object releases a member's loaded data when it goes, unless attribute bit 2 keeps
// them.
TEST_F(ArchiveMemberData, TheDataObjectReleasesTheResourceUnlessBit2KeepsIt) {
    Bytes const content = Pattern(100);
    WriteResFile("members.rsrc", {{kUncompDataType, 1, content, ""}, {kUncompDataType, 2, content, ""}});
    OwnedPath path = PathOf("members.rsrc");
    RsrcFile_t* file = nullptr;
    UHandle kept = nullptr;
    // The file is first opened for writing to set the attribute on member 2, and closed so that it
    // is saved. The second open is read-only and starts with both members not yet loaded.
    ASSERT_EQ(ROpenFile(path.get(), 0, &file, nullptr, nullptr), mgNoErr);
    ASSERT_EQ(RGet(file, kUncompDataType, 2, &kept), mgNoErr);
    ASSERT_EQ(RSetAttrs(kept, 0x04), mgNoErr);
    ASSERT_EQ(RCloseFile(file), mgNoErr);
    ASSERT_EQ(ROpenFile(path.get(), 1, &file, nullptr, nullptr), mgNoErr);
    UHandle released = nullptr;
    ASSERT_EQ(RGet(file, kUncompDataType, 1, &released), mgNoErr);
    ASSERT_EQ(RGet(file, kUncompDataType, 2, &kept), mgNoErr);
    int32_t attrs = 0;
    ASSERT_EQ(RGetAttrs(kept, &attrs), mgNoErr);
    ASSERT_EQ(attrs & 0x04, 0x04);
    { UncompData data(released); }
    { UncompData data(kept); }
    // Once released, the handle is no longer known as a resource, so asking for its attributes
    // fails. The kept one still answers and has its bytes.
    EXPECT_NE(RGetAttrs(released, &attrs), mgNoErr);
    EXPECT_EQ(RGetAttrs(kept, &attrs), mgNoErr);
    EXPECT_EQ(Bytes(*kept, *kept + DSGetHandleSize(kept)), content);
    // Released data load again on the next look-up.
    UHandle again = nullptr;
    ASSERT_EQ(RGet(file, kUncompDataType, 1, &again), mgNoErr);
    EXPECT_EQ(Bytes(*again, *again + DSGetHandleSize(again)), content);
    EXPECT_EQ(RCloseFile(file), mgNoErr);
}

TEST_F(ArchiveMemberData, AFileToArcWhoseHandleWasReleasedLeavesIt) {
    uint32_t const times[2] = {1, 2};
    UHandle data = HandleOf(Pattern(10));
    {
        // The object takes charge of the handle. After ReleaseDataHandle it holds null and a size
        // of 0, and its destructor leaves the handle to the test.
        FileToArc source(times, nullptr, data);
        EXPECT_EQ(source.GetSize(), 10);
        EXPECT_EQ(*source.GetDataHandle(), data);
        source.ReleaseDataHandle();
        EXPECT_EQ(*source.GetDataHandle(), nullptr);
        EXPECT_EQ(source.GetSize(), 0);
    }
    // Checked after the object is gone: the handle must still be valid, and the test disposes of
    // it once.
    EXPECT_EQ(DSCheckHandle(data), mgNoErr);
    EXPECT_EQ(DSDisposeHandle(data), mgNoErr);
}

}  // namespace
}  // namespace archivetest
