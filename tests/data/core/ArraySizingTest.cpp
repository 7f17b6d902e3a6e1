// Element counts and the resizing of array handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/core/ArraySizing.h"
#include "data/core/FlatResize.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/variant/ZbVariant.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemZone.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class ArraySizingTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

TEST_F(ArraySizingTest, Counts) {
    struct Case {
        char const* what;
        std::vector<int32_t> sizes;
        int32_t elts;
    } const cases[] = {
        {"a zero beside a negative size", {0, -5}, 0},
        {"a negative size", {-5}, -1},
        {"a product of 31 bits", {40000, 40000}, -1},
        {"no dimensions", {}, 1},
        {"2 x 3 x 4", {2, 3, 4}, 24},
        {"a zero after an overflow", {40000, 40000, 0}, 0},
    };
    for (Case const& c : cases) {
        auto const n = static_cast<int32_t>(c.sizes.size());
        EXPECT_EQ(NArrayElts(n, c.sizes.data()), c.elts) << c.what;
        std::vector<int32_t> pairs;
        for (int32_t s : c.sizes) {
            pairs.push_back(s);
            pairs.push_back(-7);  // strides are not counted
        }
        EXPECT_EQ(NSubArrayElts(n, pairs.data()), c.elts) << c.what;
    }
    int32_t const rows[] = {2, 20};
    EXPECT_EQ(NPackedBoolArrayWords(2, rows), 4);
    EXPECT_EQ(NumSignificantBits(INT32_MIN), 32);
}

TEST_F(ArraySizingTest, CapacityGranules) {
    struct Case {
        int32_t count, size, rounded;
    } const cases[] = {{1, 4, 32}, {33, 8, 64}, {5, 100, 8}, {3, 200, 4}, {7, 5000, 7}, {0, 4, 0}};
    for (Case const& c : cases)
        EXPECT_EQ(RoundUpArrayEltNum(c.count, c.size), c.rounded) << c.count << " of " << c.size;
}

TEST_F(ArraySizingTest, CapacityRoundingThatWrapsIsReportedAndLeavesTheCount) {
    struct Case {
        int32_t count, size;
        char const* report;
    } const cases[] = {
        {INT32_MAX - 3, 4, "Algorithm Error in RoundUpArrayEltNum, rounded=-2147483648"},
        {INT32_MAX, 100, "Algorithm Error in RoundUpArrayEltNum, rounded=-2147483648"},
        {INT32_MAX - 1, 1000, "Algorithm Error in RoundUpArrayEltNum, rounded=-2147483648"},
        {-40, 4, "Algorithm Error in RoundUpArrayEltNum, rounded=-32"},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(RoundUpArrayEltNum(c.count, c.size), c.count) << c.count << " of " << c.size;
        ASSERT_EQ(reports.count(), 1u) << c.count << " of " << c.size;
        EXPECT_EQ(reports.last().text, c.report);
        EXPECT_EQ(reports.last().level, kDWarnInternal);
    }
    CapturedReports reports;
    EXPECT_EQ(RoundUpArrayEltNum(INT32_MAX - 31, 4), INT32_MAX - 31);
    EXPECT_EQ(RoundUpArrayEltNum(INT32_MAX, 5000), INT32_MAX);
    EXPECT_EQ(reports.count(), 0u) << "the largest counts that round without wrapping";
}

TEST_F(ArraySizingTest, EmptyAndKeptHandles) {
    TDR const i32 = TD(flat::I32());
    DSHandle h = nullptr;
    EXPECT_EQ(SetArraySizeFromTDR(i32, 1, &h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(SetArraySizeFromTDR(i32, 2, &h, -1), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 8);
    EXPECT_EQ(Word(h, 0) | Word(h, 1), 0);
    EXPECT_EQ(SetArraySizeFromTDR(i32, 1, &h, 0x40000000 / 4), mFullErr);
    EXPECT_EQ(SetArraySizeFromTDR(i32, 1, &h, -2), mFullErr);
    EXPECT_EQ(DSGetHandleSize(h), 8);
    DSDisposeHandle(h);
}

TEST_F(ArraySizingTest, StringElementsGrowNullAndShrinkFreed) {
    TDR const str = TD(flat::String());
    int32_t const header = ArrayHeaderSize(str, 1);
    EXPECT_EQ(header, static_cast<int32_t>(sizeof(void*)));
    LiveHandles live;
    DSHandle h = nullptr;
    ASSERT_EQ(SetArraySizeAndDim(str, &h, 3), mgNoErr);
    EXPECT_EQ(Word(h, 0), 3);
    EXPECT_EQ(DSGetHandleSize(h), header + 3 * static_cast<int32_t>(sizeof(void*)));
    auto* slots = reinterpret_cast<DSHandle*>(*h + header);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[2], nullptr);
    for (int i = 0; i < 3; ++i)
        slots[i] = NewText("abc");
    EXPECT_EQ(live.Live(), 4);
    ASSERT_EQ(SetArraySizeAndDim(str, &h, 1), mgNoErr);
    EXPECT_EQ(live.Live(), 2);
    EXPECT_EQ(Word(h, 0), 1);
    ASSERT_EQ(SetArraySizeAndDim(str, &h, 0), mgNoErr);
    EXPECT_EQ(live.Live(), 1);
    EXPECT_EQ(Word(h, 0), 0);
    DSDisposeHandle(h);
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(ArraySizingTest, ArrayElementsAreRefused) {
    CapturedReports reports;
    DSHandle h = nullptr;
    EXPECT_EQ(SetArraySizeFromTDR(TD(flat::Array({-1}, flat::I32())), 1, &h, 2), mgArgErr);
    EXPECT_EQ(reports.last().text, "SetArraySizeFromTDR: array element cannot be an array");
    EXPECT_EQ(reports.last().file, "data/datasupp");
    EXPECT_EQ(h, nullptr);
}

// Variants made by the default-data fill, the third one failing.
int gCreated = 0;
int gLive = 0;

class CountedVariant : public ZbVariant {
public:
    CountedVariant() { ++gLive; }
    ~CountedVariant() override { --gLive; }
};

MgErr CreateFailingThird(ZbVariant** slot) {
    if (++gCreated == 3)
        return mFullErr;
    *slot = new CountedVariant;
    return mgNoErr;
}

TEST_F(ArraySizingTest, AFailedFillIsUndone) {
    GetTDServices().variantCreate = CreateFailingThird;
    TDR const variant = TD(flat::Desc(0x53));
    int32_t const size = variant.DataSizeCore(0);
    for (int32_t start : {0, 2}) {
        SCOPED_TRACE(start);
        DSHandle h = nullptr;
        gCreated = 3;  // the fill of the start elements succeeds
        if (start) {
            ASSERT_EQ(SetArraySzAndInflateNewEltTDR(variant, size, 1, &h, start), mgNoErr);
            std::memcpy(*h, &start, sizeof start);
        }
        int32_t const before = h ? DSGetHandleSize(h) : 0;
        gCreated = 0;
        EXPECT_EQ(SetArraySzAndInflateNewEltTDR(variant, size, 1, &h, start + 5), mFullErr);
        EXPECT_EQ(gLive, start);
        if (start) {
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(DSGetHandleSize(h), before);
            SetArraySizeFromTDR(variant, 1, &h, 0);
            EXPECT_EQ(gLive, 0);
        }
        EXPECT_EQ(start ? h != nullptr : h == nullptr, true);
        DSDisposeHandle(h);
    }
}

TEST_F(ArraySizingTest, ShapesAndNumericArrays) {
    TDR const i16 = TD(flat::Num(0x02));
    DSHandle shape = NewArray<int16_t>({2, 3}, {}, 8);
    DSHandle h = nullptr;
    ASSERT_EQ(ArrayResizeTDR(i16, 2, &h, shape), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 8 + 12);
    EXPECT_EQ(Word(h, 1), 3);
    int32_t const empty[] = {0, 5};
    std::memcpy(*shape, empty, sizeof empty);
    ASSERT_EQ(ArrayResizeTDR(i16, 2, &h, shape), mgNoErr);
    EXPECT_EQ(Word(h, 1), 5);
    EXPECT_EQ(DSGetHandleSize(h), 8);
    DSDisposeHandle(shape);
    DSDisposeHandle(h);
    h = nullptr;
    EXPECT_EQ(NumericArrayResize(0x0A, 1, &h, 0), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 8);  // the doubles start aligned after the length word
    EXPECT_EQ(NumericArrayResize(0x0A, 1, &h, 2), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 24);
    EXPECT_EQ(NumericArrayResize(0x1F, 1, &h, 2), mgArgErr);
    EXPECT_EQ(NumericArrayResize(0x03, 0, &h, 2), mgArgErr);
    DSDisposeHandle(h);
}

TEST_F(ArraySizingTest, FlatArraysAndHandles) {
    DSHandle h = nullptr;
    DSHandle shape = NewArray<int32_t>({0, 5}, {}, 8);
    ASSERT_EQ(FlatArrayResize(4, 8, 2, &h, shape), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Word(h, 0), 0);
    EXPECT_EQ(Word(h, 1), 5);
    DSHandle one = NewArray<int32_t>({3}, {}, 4);
    ASSERT_EQ(FlatArrayResize(4, 4, 1, &h, one), mgNoErr);
    EXPECT_EQ(Word(h, 0), 3);
    std::memcpy(*one, std::vector<int32_t>{0}.data(), 4);
    ASSERT_EQ(FlatArrayResize(4, 4, 1, &h, one), mgNoErr);
    EXPECT_EQ(h, nullptr);
    // The smaller of each dimension of two shapes.
    DSHandle other = NewArray<int32_t>({3, 2}, {}, 8);
    std::memcpy(*shape, std::vector<int32_t>{2, 7}.data(), 8);
    ASSERT_EQ(FlatArrayResize2(4, 8, 2, &h, shape, other), mgNoErr);
    EXPECT_EQ(Word(h, 0), 2);
    EXPECT_EQ(Word(h, 1), 2);
    EXPECT_EQ(DSGetHandleSize(h), 8 + 32 * 4);
    DSDisposeHandle(h);
    h = nullptr;
    ASSERT_EQ(FlatHandleResize(4, 0, &h, 3), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 12);
    ASSERT_EQ(FlatHandleResize(4, 0, &h, -1), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 0);
    ASSERT_EQ(FlatHandleResize(4, 0, &h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);
    for (DSHandle d : {shape, one, other})
        DSDisposeHandle(d);
}

TEST_F(ArraySizingTest, AppendsReallocateOnlyAtGranules) {
    DSHandle h = nullptr;
    DSHandle count = NewArray<int32_t>({0}, {}, 4);
    uint32_t before[4];
    MemGetCounters(before);
    for (int32_t n = 1; n <= 64; ++n) {
        std::memcpy(*count, &n, sizeof n);
        ASSERT_EQ(FlatVectorResize(4, 4, &h, count), mgNoErr);
        (reinterpret_cast<int32_t*>(*h + 4))[n - 1] = n;
    }
    uint32_t after[4];
    MemGetCounters(after);
    EXPECT_EQ(after[0] - before[0], 1u);  // one new handle
    EXPECT_EQ(after[2] - before[2], 1u);  // one resize, at the 33rd
    EXPECT_EQ(Word(h, 0), 64);
    EXPECT_EQ(Word(h, 64), 64);
    DSHandle shorter = NewArray<int32_t>({3}, {}, 4);
    ASSERT_EQ(FlatVectorResize2(4, 4, &h, count, shorter), mgNoErr);
    EXPECT_EQ(Word(h, 0), 3);
    EXPECT_EQ(Word(h, 3), 3);
    EXPECT_EQ(Word(h, 4), 0);  // the tail is cleared
    ASSERT_EQ(ByteVectorResize(&h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);
    DSDisposeHandle(count);
    DSDisposeHandle(shorter);
}

// Appends of one to a few elements at a time, the spare bytes of the block
// dirtied before each: the new elements come out zero, the kept ones as they
// were, for element sizes on both sides of the bytes cleared inline.
TEST_F(ArraySizingTest, AppendsClearTheNewElementsWhateverTheSpareBytesHold) {
    for (int32_t const eltSize : {1, 2, 3, 4, 5, 7, 8, 12, 16, 17, 24}) {
        DSHandle h = nullptr;
        DSHandle count = NewArray<int32_t>({0}, {}, 4);
        int32_t n = 0;
        for (int32_t step = 0; n < 100; ++step) {
            int32_t const old = n;
            n += 1 + step % 3;
            if (h) {
                size_t const used = 4 + static_cast<size_t>(old) * static_cast<size_t>(eltSize);
                std::memset(*h + used, 0xAB, static_cast<size_t>(DSGetHandleSize(h)) - used);
            }
            std::memcpy(*count, &n, sizeof n);
            ASSERT_EQ(FlatVectorResize(eltSize, 4, &h, count), mgNoErr) << eltSize << " to " << n;
            ASSERT_EQ(Word(h, 0), n);
            for (int32_t i = 0; i < n; ++i)
                for (int32_t b = 0; b < eltSize; ++b)
                    ASSERT_EQ((*h)[4 + i * eltSize + b], i < old ? static_cast<uChar>(i + 1) : 0)
                        << eltSize << "-byte element " << i << " of " << n;
            for (int32_t i = old; i < n; ++i)
                std::memset(*h + 4 + i * eltSize, i + 1, static_cast<size_t>(eltSize));
        }
        DSDisposeHandle(h);
        DSDisposeHandle(count);
    }
}

// A handle that is not one of the zone's is refused with the zone error and
// reported, even where its block would have room for the append.
TEST_F(ArraySizingTest, AppendsToForeignHandlesAreRefusedAndReported) {
    DSHandle count = NewArray<int32_t>({2}, {}, 4);
    uChar block[4 + 32 * 4] = {};
    int32_t const one = 1;
    std::memcpy(block, &one, sizeof one);
    UPtr data = block;
    DSHandle h = &data;
    CapturedReports reports;
    EXPECT_EQ(FlatVectorResize(4, 4, &h, count), mZoneErr);
    EXPECT_TRUE(reports.contains("invalid handle"));
    EXPECT_EQ(h, &data);
    EXPECT_EQ(std::memcmp(block, &one, sizeof one), 0);
    DSDisposeHandle(count);
}

// A handle address inside one of the zone's master blocks but off a master
// pointer's word is no handle: the append refuses it before reading through
// it, as the validity check does.
TEST_F(ArraySizingTest, AppendsToAHandleOffItsWordAreRefused) {
    DSHandle count = NewArray<int32_t>({2}, {}, 4);
    DSHandle h = nullptr;
    int32_t const one = 1;
    std::memcpy(*count, &one, sizeof one);
    ASSERT_EQ(FlatVectorResize(4, 4, &h, count), mgNoErr);
    int32_t const two = 2;
    std::memcpy(*count, &two, sizeof two);
    for (uintptr_t off : {uintptr_t{1}, sizeof(void*) / 2, sizeof(void*) - 1}) {
        auto* skewed = reinterpret_cast<DSHandle>(reinterpret_cast<uintptr_t>(h) + off);
        CapturedReports reports;
        EXPECT_EQ(DSGetHandleSize(skewed), 0) << off;
        DSHandle moved = skewed;
        EXPECT_EQ(FlatVectorResize(4, 4, &moved, count), mZoneErr) << off;
        EXPECT_EQ(moved, skewed);
        EXPECT_TRUE(reports.contains("invalid handle")) << off;
    }
    EXPECT_EQ(Word(h, 0), 1);
    DSDisposeHandle(h);
    DSDisposeHandle(count);
}

// A length word that is not the block's count (near 2^32, so that the count
// after it rounds to nothing in 32 bits) in a block of the header alone: the
// append is refused as the count it is, and nothing is written.
TEST_F(ArraySizingTest, AppendsAfterAWrongLengthWordNearTheTopAreRefused) {
    for (int32_t const eltSize : {1, 4, 8, 12}) {
        DSHandle h = nullptr;
        ASSERT_EQ(FlatHandleResize(eltSize, 4, &h, -1), mgNoErr);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(DSGetHandleSize(h), 4);
        int32_t const wrong = -17;
        zb::StoreNative(*h, wrong);
        DSHandle count = NewArray<int32_t>({0}, {}, 4);
        int32_t const n = wrong + 1;
        std::memcpy(*count, &n, sizeof n);
        EXPECT_EQ(FlatVectorResize(eltSize, 4, &h, count), mFullErr) << eltSize;
        EXPECT_EQ(DSGetHandleSize(h), 4) << eltSize;
        EXPECT_EQ(Word(h, 0), wrong) << eltSize;
        DSDisposeHandle(h);
        DSDisposeHandle(count);
    }
}

// An append into the next granule of a block grows the block: in place when
// its data block has the room already (blocks past the stocked sizes take
// half again their room when they move), else moved. Each is counted as one
// resize, a move only when the block moved, and the bytes from the old
// elements to the block's end come out zero. While failures are injected the
// memory manager's resize decides, and fails it: the vector stays as it was.
TEST_F(ArraySizingTest, AppendsIntoTheNextGranuleGrowInPlaceWhenTheRoomHoldsThem) {
    for (int32_t const eltSize : {1, 2, 4, 8, 12}) {
        int32_t const header = eltSize == 8 ? 8 : 4;
        DSHandle h = nullptr;
        DSHandle count = NewArray<int32_t>({0}, {}, 4);
        int32_t crossings = 0, inPlace = 0;
        for (int32_t n = 1; n <= 400; ++n) {
            int32_t const old = n - 1;
            int32_t const oldSize = h ? DSGetHandleSize(h) : 0;
            if (h) {
                size_t const used = static_cast<size_t>(header + old * eltSize);
                std::memset(*h + used, 0xAB, static_cast<size_t>(oldSize) - used);
            }
            UPtr const data = h ? *h : nullptr;
            uint32_t before[4];
            MemGetCounters(before);
            std::memcpy(*count, &n, sizeof n);
            ASSERT_EQ(FlatVectorResize(eltSize, header, &h, count), mgNoErr) << eltSize << " to " << n;
            uint32_t after[4];
            MemGetCounters(after);
            int32_t const size = DSGetHandleSize(h);
            ASSERT_EQ(size, RoundToArrayGranule(n, eltSize) * eltSize + header) << eltSize << " to " << n;
            ASSERT_EQ(Word(h, 0), n);
            if (data && size != oldSize) {
                ++crossings;
                inPlace += *h == data;
                EXPECT_EQ(after[2] - before[2], 1u) << eltSize << " to " << n;
                EXPECT_EQ(after[3] - before[3], *h == data ? 0u : 1u) << eltSize << " to " << n;
            }
            // All of a grown block past the old elements, else the new one.
            int32_t const end = size != oldSize ? size : header + n * eltSize;
            for (int32_t b = header + old * eltSize; b < end; ++b)
                ASSERT_EQ((*h)[b], 0) << eltSize << "-byte elements to " << n << ", byte " << b;
            std::memset(*h + header + old * eltSize, 0x5C, static_cast<size_t>(eltSize));
        }
        EXPECT_GT(crossings, 0) << eltSize;
        if (MemZoneRec::kGrowthRoom) {
            EXPECT_GT(inPlace, 0) << eltSize;
        }
        // The next crossing with a failure injected.
        int32_t n = Word(h, 0);
        int32_t const size = DSGetHandleSize(h);
        while (RoundToArrayGranule(n + 1, eltSize) * eltSize + header == size) {
            ++n;
            std::memcpy(*count, &n, sizeof n);
            ASSERT_EQ(FlatVectorResize(eltSize, header, &h, count), mgNoErr) << eltSize << " to " << n;
        }
        ++n;
        std::memcpy(*count, &n, sizeof n);
        MemInjectAllocFailures(1);
        EXPECT_EQ(FlatVectorResize(eltSize, header, &h, count), mFullErr) << eltSize;
        MemInjectAllocFailures(0);
        EXPECT_EQ(Word(h, 0), n - 1) << eltSize;
        EXPECT_EQ(DSGetHandleSize(h), size) << eltSize;
        ASSERT_EQ(FlatVectorResize(eltSize, header, &h, count), mgNoErr) << eltSize;
        EXPECT_EQ(Word(h, 0), n) << eltSize;
        DSDisposeHandle(h);
        DSDisposeHandle(count);
    }
}

TEST_F(ArraySizingTest, VectorResizeAsOneDimensionalArrayResize) {
    // The vector route and the shape route of one dimension leave the same
    // block, byte for byte, over growth by appends, jumps, shrinks and 0.
    struct Case {
        int32_t eltSize;
        int32_t header;
    } const cases[] = {{1, 4}, {2, 4}, {4, 4}, {8, 8}, {12, 4}, {16, 8}, {200, 8}, {5000, 8}};
    std::vector<int32_t> counts;
    for (int32_t n = 1; n <= 70; ++n)
        counts.push_back(n);
    for (int32_t n : {70, 31, 32, 33, 0, 0, 5, 1000, 999, 1, 0})
        counts.push_back(n);
    for (Case const& c : cases) {
        DSHandle vec = nullptr, arr = nullptr;
        DSHandle count = NewArray<int32_t>({0}, {}, 4);
        for (size_t k = 0; k < counts.size(); ++k) {
            std::memcpy(*count, &counts[k], sizeof(int32_t));
            ASSERT_EQ(FlatVectorResize(c.eltSize, c.header, &vec, count), mgNoErr);
            ASSERT_EQ(FlatArrayResize(c.eltSize, c.header, 1, &arr, count), mgNoErr);
            ASSERT_EQ(vec == nullptr, arr == nullptr) << c.eltSize << " at step " << k;
            if (!vec)
                continue;
            int32_t const size = DSGetHandleSize(vec);
            ASSERT_EQ(size, DSGetHandleSize(arr)) << c.eltSize << " at step " << k;
            EXPECT_EQ(std::memcmp(*vec, *arr, static_cast<size_t>(size)), 0) << c.eltSize << " at step " << k;
            // The newest element written the same into both.
            if (int32_t const n = counts[k])
                for (DSHandle h : {vec, arr})
                    std::memset(*h + c.header + static_cast<size_t>(n - 1) * static_cast<size_t>(c.eltSize),
                                static_cast<int>(k + 1), static_cast<size_t>(c.eltSize));
        }
        for (DSHandle h : {vec, arr, count})
            DSDisposeHandle(h);
    }
}

TEST_F(ArraySizingTest, ElementsOfAFlatCluster) {
    Bytes const cluster = flat::Cluster({flat::Array({-1}, flat::I32()), flat::String(), flat::I32()});
    DSHandle h = DSNewHClr(4);
    EXPECT_EQ(CINSetArraySize(h, cluster.data(), 0, 3), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 16);
    EXPECT_EQ(CINSetArraySize(h, cluster.data(), 1, 10), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 14);
    EXPECT_EQ(CINSetArraySize(h, cluster.data(), 1, INT32_MAX), mFullErr);
    EXPECT_EQ(CINSetArraySize(nullptr, cluster.data(), 1, 2), mgArgErr);
    EXPECT_EQ(DSGetHandleSize(h), 14);
    CapturedReports reports;
    EXPECT_EQ(CINSetArraySize(h, cluster.data(), 3, 1), mgArgErr);
    EXPECT_EQ(reports.last().text, "CINSetArraySize: elmtNum 3 out of range 0 <= elmtNum < 3");
    EXPECT_EQ(CINSetArraySize(h, cluster.data(), 2, 1), mgArgErr);
    EXPECT_EQ(reports.last().text, "CINSetArraySize: non-array detected, type=0x3");
    DSDisposeHandle(h);
}

TEST_F(ArraySizingTest, FlatFormsAndSlots) {
    Bytes const flat = flat::Num(0x03);
    DSHandle td = NewArray<uint8_t>({}, flat, 0);
    DSHandle h = nullptr;
    ASSERT_EQ(SetArraySize(td, 0, 1, &h, 2), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), 12);
    EXPECT_EQ(SetArraySize(td, 4, 1, &h, 2), bogusError);
    DSHandle src = NewArray<int32_t>({5}, {}, 4);
    ASSERT_EQ(VectorResize(td, &h, src), mgNoErr);
    EXPECT_EQ(Word(h, 0), 5);
    DSDisposeHandle(src);
    DSDisposeHandle(td);
    DSDisposeHandle(h);
    ASSERT_EQ(InstallDataGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(523), reinterpret_cast<uintptr_t>(&FlatVectorResize));
    EXPECT_EQ(GenCallbackSlotRoutine(564), reinterpret_cast<uintptr_t>(&NArrayElts));
    EXPECT_EQ(GenCallbackSlotRoutine(699), reinterpret_cast<uintptr_t>(&SetArraySzAndInflateNewEltDSTM));
}

// The count check of positive sizes, made without a division, answers as
// the division does at the edges of 2^30 bytes and for every other size.
TEST_F(ArraySizingTest, CountRepresentableAnswersAsTheDivisionDoes) {
    constexpr int32_t kMaxDataBytes = 0x40000000;
    for (int32_t const e : {1, 2, 3, 4, 7, 8, 12, 16, 24, 4096, 4097, kMaxDataBytes - 1, kMaxDataBytes, INT32_MAX, 0,
                            -1, -8, INT32_MIN}) {
        std::vector<int32_t> counts = {0, 1, 2, INT32_MAX, -1, INT32_MIN};
        if (e > 0)
            for (int32_t const d : {-1, 0, 1})
                counts.push_back(kMaxDataBytes / e + d);
        for (int32_t const n : counts) {
            bool const byDivision = n >= 0 && (e == 0 || n < kMaxDataBytes / e);
            EXPECT_EQ(ArrayCountRepresentable(n, e), byDivision) << n << " elements of " << e;
        }
    }
}

}  // namespace ZB_FILE_LOCAL
