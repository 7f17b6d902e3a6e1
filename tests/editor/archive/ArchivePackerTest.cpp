// The zero-suppressed packing: known vectors byte by byte, and large inputs
// that expand back through the member reader.
#include <gtest/gtest.h>

#include <random>

#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveData.h"
#include "editor/archive/ArchivePacker.h"
#include "editor/archive/ArchiveTestSupport.h"

namespace archivetest {
namespace {

class ArchivePackerTest : public ArchiveTest {
protected:
    static Bytes Pack(Bytes const& input) {
        UHandle in = HandleOf(input);
        UHandle packed = nullptr;
        EXPECT_EQ(CompDataCompressHandle(in, &packed), mgNoErr);
        DSDisposeHandle(in);
        Bytes const out = BytesOf(packed);
        DSDisposeHandle(packed);
        return out;
    }
    static Bytes Expand(Bytes const& packed) {
        UHandle h = HandleOf(packed);
        ArchiveDataPtr data = MakeArchiveData(kCompDataType, h);
        Bytes out(size_t(data->GetSize()));
        StaticOutputBuf sink(out.data(), uint32_t(out.size()));
        EXPECT_EQ(data->WriteToOutput(&sink), mgNoErr);
        EXPECT_EQ(sink.GetBytesWritten(), out.size());
        data.reset();
        DSDisposeHandle(h);
        return out;
    }
};

TEST_F(ArchivePackerTest, KnownInputsPackToTheirBytes) {
    struct Case {
        Bytes input;
        Bytes packed;
    };
    Case const cases[] = {
        {{0, 5, 0, 0, 7, 0, 0, 0}, {0, 0, 0, 8, 0x12, 5, 7}},
        {{}, {0, 0, 0, 0}},
        {Bytes(9, 0), {0, 0, 0, 9, 0, 0}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0, 9, 0xFF, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB}, {0, 0, 0, 10, 0, 0x02, 0xAB}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(Pack(c.input), c.packed);
        EXPECT_EQ(Pack(c.input), Packed(c.input));
    }
}

TEST_F(ArchivePackerTest, LargeInputsCrossingChunksExpandBack) {
    std::mt19937 random(94);
    Bytes noise(200 * 1024);
    for (uint8_t& b : noise)
        b = uint8_t(random() % 3 == 0 ? 0 : random());
    Bytes sparse(3 * kPackChunk + 17, 0);
    for (size_t i = 0; i < sparse.size(); i += 4099)
        sparse[i] = uint8_t(i);
    for (Bytes const& input : {noise, sparse}) {
        Bytes const packed = Pack(input);
        EXPECT_EQ(packed, Packed(input));
        EXPECT_EQ(Expand(packed), input);
    }
}

TEST_F(ArchivePackerTest, OnlyTheRestOfTheStreamIsPacked) {
    Bytes input = {9, 9, 0, 3};
    StringByteStream stream(input.data(), int32_t(input.size()));
    ASSERT_EQ(stream.Move(2), mgNoErr);
    UHandle packed = nullptr;
    ASSERT_EQ(CompDataCompress(&stream, &packed), mgNoErr);
    EXPECT_EQ(BytesOf(packed), (Bytes{0, 0, 0, 2, 0x02, 3}));
    DSDisposeHandle(packed);
    // The copy buffer goes with the archive code and is made again.
    EXPECT_EQ(CleanUpArchive(), mgNoErr);
    EXPECT_EQ(Pack({0, 1}), (Bytes{0, 0, 0, 2, 0x02, 1}));
}

TEST_F(ArchivePackerTest, WithoutAStreamOrOutNothingIsMade) {
    UHandle packed = reinterpret_cast<UHandle>(1);
    EXPECT_EQ(CompDataCompress(nullptr, &packed), mgArgErr);
    EXPECT_EQ(packed, nullptr);
    StringByteStream stream;
    EXPECT_EQ(CompDataCompress(&stream, nullptr), mgArgErr);
}

}  // namespace
}  // namespace archivetest
