// Flat descriptors copied without their names, measured first, with and
// without the attributes of numerics, and refused when they do not fit.
#include "data/core/FlatTDWithoutNames.h"

#include <gtest/gtest.h>

#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "typedesc/core/flat/TDNesting.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Copies flat descriptors that carry names at several depths and compares each result with the
// same descriptor built without names. Stripped makes every table copy twice, first to measure and
// then into a buffer of exactly the measured size, so both results must agree. Refused copies are
// called directly and must return -1. kItems holds the count 2, the Pascal strings "a" and "bc"
// and one pad byte, which takes its 7 bytes to 8.
Bytes const kItems = {0x00, 0x02, 0x01, 'a', 0x02, 'b', 'c', 0x00};

TDIter It(Bytes& b) {
    return TDIter(b.data(), static_cast<uint32_t>(b.size()));
}

// The copy as measured and as written into a buffer of its measured size.
Bytes Stripped(Bytes src, int32_t keep) {
    // A null buffer with no room asks for the size alone.
    int32_t const size = CopyFlatTDWithoutNames(It(src), nullptr, 0, keep);
    // A refusal becomes empty bytes, which match no expected copy in the table.
    if (size < 0)
        return {};
    // The 0xEE fill makes a byte that was counted but never written show up in the comparison.
    Bytes out(static_cast<size_t>(size), 0xEE);
    EXPECT_EQ(CopyFlatTDWithoutNames(It(src), out.data(), static_cast<uint32_t>(out.size()), keep), size);
    return out;
}

class FlatTDWithoutNamesTest : public testing::Test {
protected:
    DataServicesScope m_services;
};

TEST_F(FlatTDWithoutNamesTest, NamesGoEverywhere) {
    // The named Int32 sits in the middle of the identity, so the bytes after it must move up by
    // the length of its name and still arrive intact.
    Bytes const strict = Refnum(8, Cat({U16(1), U16(3), Named(I32(), "v"), U32(1), {0x01, 'C'}}));
    struct Case {
        char const* what;
        Bytes td;
        int32_t keep;
        Bytes copy;
    } const cases[] = {
        {"named Int32", Named(I32(), "abc"), 1, I32()},
        {"cluster of named elements", Named(Cluster({Named(I32(), "a"), Named(String(), "bc")}), "c"), 1,
         Cluster({I32(), String()})},
        {"array of a named cluster", Array({-1, 4}, Named(Cluster({Named(Bool(), "b")}), "x")), 1,
         Array({-1, 4}, Cluster({Bool()}))},
        {"function", Function({Named(I32(), "in"), Named(String(), "out")}, 0x0100), 1, Function({I32(), String()}, 0x0100)},
        {"measurement data", Named(MeasureData(3, Cluster({Named(I32(), "t0")})), "w"), 1, MeasureData(3, Cluster({I32()}))},
        {"strict object reference", Named(strict, "ref"), 1,
         Refnum(8, Cat({U16(1), U16(3), I32(), U32(1), {0x01, 'C'}}))},
        {"enumeration kept", Named(Desc(0x15, kItems), "e"), 1, Desc(0x15, kItems)},
        {"enumeration dropped", Named(Desc(0x15, kItems), "e"), 0, Desc(0x05)},
        {"enumeration in a cluster dropped", Cluster({Desc(0x16, kItems), Named(I32(), "n")}), 0,
         Cluster({Desc(0x06), I32()})},
        {"queue refnum copied as it is, but its name", Named(Refnum(18, Named(I32(), "q")), "r"), 1,
         Refnum(18, Named(I32(), "q"))},
        {"unnamed", String(), 0, String()},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Stripped(c.td, c.keep), c.copy) << c.what;
}

TEST_F(FlatTDWithoutNamesTest, RefusedCopies) {
    Bytes cluster = Named(Cluster({Named(I32(), "a"), I32()}), "c");
    Bytes const expected = Cluster({I32(), I32()});
    // The buffer is one byte too small for the copy, and the 0x77 behind it is a guard that lies
    // outside the room passed.
    Bytes out(expected.size() - 1, 0xEE);
    out.push_back(0x77);
    EXPECT_EQ(CopyFlatTDWithoutNames(It(cluster), out.data(), static_cast<uint32_t>(expected.size() - 1), 1), -1);
    EXPECT_EQ(out.back(), 0x77) << "nothing written past the room";
    Bytes cut = cluster;
    // The size word is left as it was, so it claims two bytes more than the iterator holds.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(CopyFlatTDWithoutNames(It(cut), nullptr, 0, 1), -1);
    Bytes deep = I32();
    // The inclusive bound wraps the Int32 in 2 * kMaxNestingDepth + 1 clusters, well past the
    // nesting limit.
    for (uint32_t i = 0; i <= 2 * kMaxNestingDepth; ++i)
        deep = Cluster({deep});
    EXPECT_EQ(CopyFlatTDWithoutNames(It(deep), nullptr, 0, 1), -1);
    EXPECT_EQ(CopyFlatTDWithoutNames(TDIter(), nullptr, 0, 1), -1);
}

}  // namespace ZB_FILE_LOCAL
