// Reading arrays from flattened data: the sizes and their checks before
// any allocation, variable, bounded and fixed destinations, old packed
// Booleans, and data read into nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/support/ArrayTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr int32_t kSlot = static_cast<int32_t>(sizeof(DSHandle));

struct ReadResult {
    int32_t consumed;
    int32_t err;
};

// Reads count arrays of the type from the stream into the handle variables
// (null: into nothing), with the stream's version and reader options.
ReadResult ReadArrays(TDR const& type, Bytes const& stream, DSHandle* data, int32_t count, uint32_t version = 0,
                      uint32_t flags = 0) {
    MemInputBuf buffer(stream.data(), static_cast<uint32_t>(stream.size()));
    TDDataReader reader(&buffer, version, nullptr, flags, kBigEndianizer);
    int32_t err = 0;
    int32_t const consumed = type.GetTDImpPtr()->ReadData(&reader, data, count, &err);
    return {consumed, err};
}

Bytes Int32s(std::vector<int32_t> const& values) {
    Bytes out;
    for (int32_t v : values)
        AppendU32(out, static_cast<uint32_t>(v));
    return out;
}

// A cluster of 64 Float64, 512 bytes a datum.
TDRCluster WideCluster() {
    TDWCluster w;
    for (int i = 0; i < 64; ++i)
        w.AppendEltTD(TDRFloat64());
    return TDRCluster(w);
}

void Release(TDR const& type, DSHandle* h) {
    type.GetTDImpPtr()->DeflateData(h, h + 1, 1);
}

TEST(TDArrayReadTest, VariableArrays) {
    TDRArray const twoD = ArrayOf({-1, -1}, TDRInt32());
    struct Case {
        char const* what;
        Bytes stream;
        int32_t err;
        int32_t blockSize;  // -1: none
        std::vector<int32_t> block;
    } const cases[] = {
        {"2 x 3", Int32s({2, 3, 1, 2, 3, 4, 5, 6}), 0, 32, {2, 3, 1, 2, 3, 4, 5, 6}},
        {"0 x 5 keeps a block of sizes", Int32s({0, 5}), 0, 8, {0, 5}},
        {"0 x 0", Int32s({0, 0}), 0, -1, {}},
        {"size -1", Int32s({-1, 3, 1, 2, 3}), 116, -1, {}},
        {"product past 30 bits", Int32s({0x10000, 0x8000}), 116, -1, {}},
        // Every count is held against the input before a block is made.
        {"elements missing", Int32s({1, 2, 7}), 116, -1, {}},
    };
    for (Case const& c : cases) {
        DSHandle h = nullptr;
        ReadResult const r = ReadArrays(twoD, c.stream, &h, 1);
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(h ? DSGetHandleSize(h) : -1, c.blockSize) << c.what;
        if (c.err == 0) {
            EXPECT_EQ(Int32sOf(h, 0), c.block) << c.what;
            EXPECT_EQ(r.consumed, static_cast<int32_t>(c.stream.size())) << c.what;
        }
        Release(twoD, &h);
    }
}

class FailingAllocation : public ::testing::Test {
protected:
    void TearDown() override { MemInjectAllocFailures(0); }

    // Nothing was allocated since the failure was armed.
    static bool NothingAllocated() {
        DSHandle const probe = DSNewHandle(4);
        if (probe)
            DSDisposeHandle(probe);
        return probe == nullptr;
    }
};

TEST_F(FailingAllocation, ImplausibleSizesAllocateNothing) {
    struct Case {
        char const* what;
        TDRArray type;
        Bytes stream;
    } const cases[] = {
        // 0x20001 Int32 take 0x80004 bytes; fewer are there.
        {"0x20001 Int32", ArrayOf({-1}, TDRInt32()), Cat({Int32s({0x20001}), Bytes(0x80000, 0)})},
        // 0x20000 x 0x2000 Float64: a product that wraps in 32 bits.
        {"wrapping product", ArrayOf({-1, -1}, TDRFloat64()), Cat({Int32s({0x4000, 0x8000}), Bytes(64, 0)})},
        // Few elements of many bytes each: 1 MiB and more to allocate.
        {"large elements", ArrayOf({-1}, WideCluster()),
         Cat({Int32s({0x1000}), Bytes(64, 0)})},
        {"nested arrays", ArrayOf({-1}, ArrayOf({-1, -1}, TDRInt8())), Cat({Int32s({0x30000}), Bytes(64, 0)})},
    };
    for (Case const& c : cases) {
        MemInjectAllocFailures(1);
        DSHandle h = nullptr;
        ReadResult const r = ReadArrays(c.type, c.stream, &h, 1);
        EXPECT_EQ(r.err, 116) << c.what;
        EXPECT_EQ(h, nullptr) << c.what;
        EXPECT_TRUE(NothingAllocated()) << c.what;
    }
}

TEST(TDArrayReadTest, PlausibleLargeArraysAreRead) {
    TDRArray const type = ArrayOf({-1}, TDRInt32());
    Bytes const stream = Cat({Int32s({0x20001}), Bytes(4 * 0x20001, 0)});
    DSHandle h = nullptr;
    ReadResult const r = ReadArrays(type, stream, &h, 1);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.consumed, static_cast<int32_t>(stream.size()));
    EXPECT_EQ(h ? DSGetHandleSize(h) : 0, 4 + 4 * 0x20001);
    Release(type, &h);
}

// Elements that hold nothing take no bytes: many of them are read, placed and
// copied at once, and the stream stays in step.
TEST(TDArrayReadTest, ElementsThatHoldNothingAreReadAtOnce) {
    TDR const elt = TDRVoid();
    ASSERT_EQ(elt.GetTDImpPtr()->DataSizeCore(0), 0);
    struct Case {
        char const* what;
        TDRArray type;
        std::vector<int32_t> sizes;
    } const cases[] = {
        {"variable", ArrayOf({-1}, elt), {0x20000}},
        {"fixed, preallocated", ArrayOf({Fixed(2), Fixed(2)}, elt), {0x100, 0x200}},
    };
    for (Case const& c : cases) {
        DSHandle h = nullptr;
        if (c.sizes.size() == 2) {
            ASSERT_EQ(c.type.GetTDImpPtr()->InflateDefData(&h, 0), mgNoErr) << c.what;
        }
        Bytes const stream = Cat({Int32s(c.sizes), Int32s({0x0BADF00D})});
        MemInputBuf buffer(stream.data(), static_cast<uint32_t>(stream.size()));
        TDDataReader reader(&buffer, 0, kBigEndianizer);
        int32_t err = 0;
        EXPECT_EQ(c.type.GetTDImpPtr()->ReadData(&reader, &h, 1, &err), 4 * static_cast<int32_t>(c.sizes.size()))
            << c.what;
        EXPECT_EQ(err, 0) << c.what;
        EXPECT_EQ(reader.ReadI32(), 0x0BADF00D) << c.what;
        DSHandle copy = nullptr;
        EXPECT_EQ(c.type.GetTDImpPtr()->CopyData(&h, &copy, 0, nullptr), mgNoErr) << c.what;
        EXPECT_EQ(c.type.GetTDImpPtr()->CopyData(&h, &copy, 0x1, nullptr), mgNoErr) << c.what;
        Release(c.type, &h);
        Release(c.type, &copy);
    }
}

// A preallocated block with a dimension of size 0 holds no element: the
// stream's elements are read into nothing by the stream's sizes, without a
// walk through the block's other dimensions.
TEST(TDArrayReadTest, ABlockWithoutElementsWalksNoneOfItsSizes) {
    TDRArray const type = ArrayOf({Fixed(3), Fixed(0x2000), Fixed(0x2000), Fixed(0)}, TDRInt32());
    DSHandle h = nullptr;
    ASSERT_EQ(type.GetTDImpPtr()->InflateDefData(&h, 0), mgNoErr);
    Bytes const stream = Int32s({0x7FFF, 2, 0, 2, 0x0BADF00D});
    MemInputBuf buffer(stream.data(), static_cast<uint32_t>(stream.size()));
    TDDataReader reader(&buffer, 0, kBigEndianizer);
    int32_t err = 0;
    type.GetTDImpPtr()->ReadData(&reader, &h, 1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(reader.ReadI32(), 0x0BADF00D);
    Release(type, &h);
}

TEST(TDArrayReadTest, RowsPastAFixedBlockWithoutElementsAreNotWalked) {
    // 0x21000002 rows of none beside a fixed block of 2 x 3: before, each
    // row past the block's two was walked on its own.
    TDRArray const type = ArrayOf({Fixed(2), Fixed(3)}, TDRInt32());
    DSHandle h = nullptr;
    ASSERT_EQ(type.GetTDImpPtr()->InflateDefData(&h, 0), mgNoErr);
    Bytes const stream = Int32s({0x21000002, 0, 0x0BADF00D});
    MemInputBuf buffer(stream.data(), static_cast<uint32_t>(stream.size()));
    TDDataReader reader(&buffer, 0, kBigEndianizer);
    int32_t err = 0;
    type.GetTDImpPtr()->ReadData(&reader, &h, 1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(reader.ReadI32(), 0x0BADF00D);
    EXPECT_EQ(Int32sOf(h, 0), (std::vector<int32_t>{2, 3, 0, 0, 0, 0, 0, 0}));
    Release(type, &h);
}

TEST(TDArrayReadTest, PreallocatedBoundedAndFixedBlocks) {
    struct Case {
        char const* what;
        TDRArray type;
        Bytes stream;
        std::vector<int32_t> block;
    } const cases[] = {
        {"fixed 4 from 6", ArrayOf({Fixed(4)}, TDRInt32()), Int32s({6, 1, 2, 3, 4, 5, 6}), {4, 1, 2, 3, 4}},
        {"fixed 4 from 3", ArrayOf({Fixed(4)}, TDRInt32()), Int32s({3, 1, 2, 3}), {4, 1, 2, 3, 0}},
        {"bounded 10 from 3", ArrayOf({10}, TDRInt32()), Int32s({3, 1, 2, 3}), {3, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"fixed 2 x 2 from 3 x 1", ArrayOf({Fixed(2), Fixed(2)}, TDRInt32()), Int32s({3, 1, 7, 8, 9}),
         {2, 2, 7, 0, 8, 0}},
    };
    for (Case const& c : cases) {
        DSHandle h = nullptr;
        ASSERT_EQ(c.type.GetTDImpPtr()->InflateDefData(&h, 0), mgNoErr);
        if (c.what[0] == 'f' && c.block.size() == 5) {
            int32_t const junk = 99;
            std::memcpy(*h + 4 * 4, &junk, 4);
        }
        // The next datum follows and is read as well.
        Bytes const stream = Cat({c.stream, Int32s({0x0BADF00D})});
        MemInputBuf buffer(stream.data(), static_cast<uint32_t>(stream.size()));
        TDDataReader reader(&buffer, 0, kBigEndianizer);
        int32_t err = 0;
        c.type.GetTDImpPtr()->ReadData(&reader, &h, 1, &err);
        EXPECT_EQ(err, 0) << c.what;
        EXPECT_EQ(Int32sOf(h, 0), c.block) << c.what;
        EXPECT_EQ(reader.ReadI32(), 0x0BADF00D) << c.what;
        Release(c.type, &h);
    }
}

TEST(TDArrayReadTest, BoundedAndFixedDestinationsNeedTheirCapacity) {
    TDRArray const fixed = ArrayOf({Fixed(4)}, TDRInt32());
    DSHandle h = nullptr;
    EXPECT_EQ(ReadArrays(fixed, Int32s({4, 1, 2, 3, 4}), &h, 1).err, 74);
    ASSERT_EQ(fixed.GetTDImpPtr()->InflateDefData(&h, 0), mgNoErr);
    ASSERT_EQ(DSSetHandleSize(h, 4 + 12), mgNoErr);
    EXPECT_EQ(ReadArrays(fixed, Int32s({4, 1, 2, 3, 4}), &h, 1).err, 74);
    // A fixed size stored wrong is reported, and reading goes on.
    ASSERT_EQ(DSSetHandleSize(h, 4 + 16), mgNoErr);
    int32_t const wrong = 3;
    std::memcpy(*h, &wrong, 4);
    CapturedReports reports;
    EXPECT_EQ(ReadArrays(fixed, Int32s({3, 1, 2, 3}), &h, 1).err, 0);
    EXPECT_TRUE(reports.contains("fixed size array prealloc'd wrong?"));
    // Option 0x80 reads it as variable.
    EXPECT_EQ(ReadArrays(fixed, Int32s({2, 5, 6}), &h, 1, 0, 0x80).err, 0);
    EXPECT_EQ(Int32sOf(h, 0), (std::vector<int32_t>{2, 5, 6}));
    Release(fixed, &h);
}

TEST(TDArrayReadTest, OldStreamsPackBooleans) {
    TDRArray const bools = ArrayOf({-1, -1}, TDRBoolean());
    Bytes const stream = Cat({Int32s({2, 3}), U16(0xA000), U16(0x6000)});
    for (uint32_t version : {0x04502003u, 0x04000000u}) {
        DSHandle h = nullptr;
        ReadResult const r = ReadArrays(bools, stream, &h, 1, version);
        EXPECT_EQ(r.err, 0);
        EXPECT_EQ(r.consumed, 12);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(DSGetHandleSize(h), 8 + 6);
        uint8_t const rows[6] = {1, 0, 1, 0, 1, 1};
        EXPECT_EQ(std::memcmp(*h + 8, rows, 6), 0);
        Release(bools, &h);
    }
    // Newer streams hold one byte each; into nothing, the words are skipped.
    DSHandle h = nullptr;
    EXPECT_EQ(ReadArrays(bools, Cat({Int32s({1, 2}), {1, 0}}), &h, 1, 0x04502004).consumed, 10);
    Release(bools, &h);
    EXPECT_EQ(ReadArrays(bools, stream, nullptr, 1, 0x04502003).consumed, 12);
}

TEST(TDArrayReadTest, DataReadIntoNothing) {
    TDRArray const type = ArrayOf({-1}, ArrayOf({-1}, TDRInt16()));
    // Three arrays of arrays of Int16.
    Bytes const one = Cat({Int32s({2, 1}), U16(7), Int32s({0})});
    Bytes const stream = Cat({one, one, one, Int32s({0})});
    ReadResult const r = ReadArrays(type, stream, nullptr, 3);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.consumed, static_cast<int32_t>(3 * one.size()));
    // The same into three handle variables.
    DSHandle hs[3] = {};
    ReadResult const into = ReadArrays(type, stream, hs, 3);
    EXPECT_EQ(into.consumed, r.consumed);
    for (DSHandle& h : hs) {
        EXPECT_EQ(SizesOf(h, 1), std::vector<int32_t>{2});
        Release(type, &h);
    }
    // An error already set reads nothing.
    MemInputBuf buffer(stream.data(), static_cast<uint32_t>(stream.size()));
    TDDataReader reader(&buffer, 0, kBigEndianizer);
    int32_t err = 1;
    EXPECT_EQ(type.GetTDImpPtr()->ReadData(&reader, nullptr, 1, &err), 0);
}

TEST(TDArrayReadTest, ClustersAreReadElementByElement) {
    // {Int32, [Int32]}: the inner array takes its own count and values from
    // the stream, never a handle's bytes.
    TDRArray const type = ArrayOf({-1}, ClusterOf({TDRInt32(), ArrayOf({-1}, TDRInt32())}));
    Bytes const stream = Int32s({2, 7, 2, 3, 4, 8, 0});
    DSHandle h = nullptr;
    ReadResult const r = ReadArrays(type, stream, &h, 1);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.consumed, static_cast<int32_t>(stream.size()));
    ASSERT_NE(h, nullptr);
    Release(type, &h);
    // Plain clusters take their elements' flattened bytes, without padding.
    TDRArray const flatClusters = ArrayOf({-1}, ClusterOf({TDRInt32(), TDRInt16()}));
    Bytes const plain = Cat({Int32s({1, 5}), U16(6)});
    ReadResult const p = ReadArrays(flatClusters, plain, &h, 1);
    EXPECT_EQ(p.err, 0);
    EXPECT_EQ(p.consumed, static_cast<int32_t>(plain.size()));
    Release(flatClusters, &h);
}

}  // namespace ZB_FILE_LOCAL
