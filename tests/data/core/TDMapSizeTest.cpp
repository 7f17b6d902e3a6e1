// Sizes of flat descriptors in handles, clusters too large for their size
// word included, and descriptors that do not fit their handle.
#include "data/core/TDMapSize.h"

#include <gtest/gtest.h>

#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/core/flat/TDNesting.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Measures flat descriptors held in handles, above all clusters whose size word is 0xFFFF and
// whose true size must be summed from their elements. The helpers set that size word, or damage an
// element's, and MapSize puts the bytes in a handle for one call. Broken layouts must give
// mCorruptErr, while an oversized descriptor that is no cluster gives mgArgErr.
constexpr uint32_t kOversize = 0xFFFF;

// The caller owns the handle and must dispose of it.
UHandle HandleOf(Bytes const& b) {
    UHandle h = DSNewHClr(static_cast<uint32_t>(b.size()));
    MoveBlock(b.data(), *h, static_cast<uint32_t>(b.size()));
    return h;
}

Bytes Oversized(Bytes d) {
    PutU16(d, 0, kOversize);
    return d;
}

// An oversized cluster of one Int32 whose element size word is size.
Bytes WithEltSize(uint32_t size) {
    Bytes b = Oversized(Cluster({I32()}));
    // The first element starts at offset 6, after the cluster's size word, its flag and type bytes
    // and its element count.
    PutU16(b, 6, size);
    return b;
}

struct Result {
    MgErr err;
    uint32_t size;
};

Result MapSize(Bytes const& b) {
    UHandle h = HandleOf(b);
    // Starts at 99, so a size of 0 after an error must have been written by the call.
    uint32_t size = 99;
    MgErr const err = TDMapSize(h, &size);
    DSDisposeHandle(h);
    return {err, size};
}

TEST(TDMapSizeTest, SizesOfDescriptors) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    Bytes const cluster = Cluster({I32(), String(), Array({-1}, Bool())});
    // Its size is 6 + 4 + 4 = 14. Inside the outer cluster the sum is 6 + 4 + 14 = 24, found only
    // if the inner 0xFFFF is summed as well.
    Bytes const inner = Cluster({I32(), I32()});
    struct Case {
        char const* what;
        Bytes td;
        Result expected;
    } const cases[] = {
        {"plain cluster", cluster, {mgNoErr, static_cast<uint32_t>(cluster.size())}},
        {"oversized cluster sums its elements", Oversized(cluster), {mgNoErr, static_cast<uint32_t>(cluster.size())}},
        {"oversized cluster in an oversized cluster", Oversized(Cluster({I32(), Oversized(inner)})),
         {mgNoErr, static_cast<uint32_t>(Cluster({I32(), inner}).size())}},
        {"number", I32(), {mgNoErr, 4}},
        {"oversized number", Oversized(I32()), {mgArgErr, 0}},
        {"elements past the handle", Bytes{0xFF, 0xFF, 0, 0x50, 0, 3, 0, 4, 0, 3}, {mCorruptErr, 0}},
        {"element whose size word runs past the handle", WithEltSize(40), {mCorruptErr, 0}},
        {"element of size 0", WithEltSize(0), {mCorruptErr, 0}},
        {"too short for a header", Bytes{0xFF, 0xFF}, {mCorruptErr, 0}},
    };
    for (Case const& c : cases) {
        Result const r = MapSize(c.td);
        EXPECT_EQ(r.err, c.expected.err) << c.what;
        EXPECT_EQ(r.size, c.expected.size) << c.what;
    }
}

TEST(TDMapSizeTest, ReportsAndRefusals) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    CapturedReports reports;
    EXPECT_EQ(MapSize(Oversized(String())).err, mgArgErr);
    EXPECT_EQ(reports.last().text, "TDMap Handle doesn't appear to be a cluster!");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    Bytes deep = I32();
    // The inclusive bound gives one level more than the limit. Every level is oversized, so each
    // has to be entered to find its size.
    for (uint32_t i = 0; i <= kMaxNestingDepth; ++i)
        deep = Oversized(Cluster({deep}));
    EXPECT_EQ(MapSize(deep).err, mCorruptErr);
    uint32_t size = 7;
    EXPECT_EQ(TDMapSize(nullptr, &size), mgArgErr);
    // The size is set to 0 even when the handle is null.
    EXPECT_EQ(size, 0u);
    UHandle h = HandleOf(I32());
    EXPECT_EQ(TDMapSize(h, nullptr), mgArgErr);
    DSDisposeHandle(h);
}

}  // namespace ZB_FILE_LOCAL
