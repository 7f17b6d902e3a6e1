// Cluster layout: offsets, size and alignment with the cache, the predicates
// cached per argument, the code-generation alignment mode, and one shared
// cluster read from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "support/TestThreads.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/string/TDStringHandles.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

// The expected layouts with addresses are written in terms of this, so they hold on 32-bit and
// 64-bit builds alike.
constexpr int32_t kPtr = static_cast<int32_t>(sizeof(void*));

struct Layout {
    std::vector<int32_t> offsets;
    int32_t alignment;
    int32_t size;
};

Layout LayoutOf(TDRCluster const& c) {
    // The initializers follow the order of the members, with the alignment ahead of the size.
    Layout l{{}, c.GetTDImpPtr()->GetAlignment(0), c.DataSizeCore(0)};
    for (int32_t i = 0; i < c.GetNumElts(); ++i)
        l.offsets.push_back(c.GetEltOffset(static_cast<uint32_t>(i), 0));
    return l;
}

TEST(TDClusterLayoutTest, OffsetsSizesAndAlignments) {
    // Boolean at 0, Int32 moved up to 4, Int16 at 8; the end at 10 is rounded up to the alignment
    // 4, giving 12. In the nested case the inner cluster takes 3 bytes rounded to 4, starts at 2
    // because its alignment is 2, and leaves the last Int8 at 6, so 7 becomes 8.
    struct Case {
        char const* what;
        TDRCluster cluster;
        std::vector<int32_t> offsets;
        int32_t alignment;
        int32_t size;
    } const cases[] = {
        {"Boolean, Int32, Int16", ClusterOf({TDRBoolean(), TDRInt32(), TDRInt16()}), {0, 4, 8}, 4, 12},
        {"Int8, Double", ClusterOf({TDRInt8(), TDRFloat64()}), {0, 8}, 8, 16},
        {"Int16, Int8", ClusterOf({TDRInt16(), TDRInt8()}), {0, 2}, 2, 4},
        {"Int8, nested {Int16, Int8}, Int8",
         ClusterOf({TDRInt8(), ClusterOf({TDRInt16(), TDRInt8()}), TDRInt8()}),
         {0, 2, 6},
         2,
         8},
        // Addresses take their own size: 8 bytes here, 4 on the 32-bit build.
        {"Int8, Pascal string", ClusterOf({TDRInt8(), TDRPStr()}), {0, kPtr}, kPtr, 2 * kPtr},
        {"empty", TDRCluster(), {}, 1, 0},
    };
    for (Case const& c : cases) {
        Layout const l = LayoutOf(c.cluster);
        EXPECT_EQ(l.offsets, c.offsets) << c.what;
        EXPECT_EQ(l.alignment, c.alignment) << c.what;
        EXPECT_EQ(l.size, c.size) << c.what;
        // Asked again, the cache gives the same; other modes are computed.
        EXPECT_EQ(c.cluster.DataSizeCore(0), c.size) << c.what;
        EXPECT_EQ(c.cluster.DataSizeCore(1), c.size) << c.what;
        // The index one past the last element is answered with 0, not with the cluster's size.
        EXPECT_EQ(c.cluster.GetEltOffset(static_cast<uint32_t>(c.offsets.size()), 0), 0) << c.what;
        // The result is the base plus the element's offset: 1000 + 8 = 1008 for the last element
        // of the first case. For the empty cluster the index wraps to 0xFFFFFFFF, which is out of
        // range, and the base comes back unchanged.
        EXPECT_EQ(c.cluster.GetEltOffsetFrom(static_cast<uint32_t>(c.offsets.size()) - 1, 1000),
                  c.offsets.empty() ? 1000u : 1000u + static_cast<uint32_t>(c.offsets.back()))
            << c.what;
    }
}

TEST(TDClusterLayoutTest, ALayoutPastThirtyTwoBitsHasNone) {
    using namespace flat;
    TDR const huge = FromFlat(Desc(0x63, Cat({U32(0x7FFFFFF0), U16(8)})));
    // The huge block is 15 bytes short of the largest int32_t, while this size has its top bit set
    // and so reads as a negative int32_t. The two reach the limit in different ways.
    TDR const negative = BlockOfSize(0xAF930F00);
    ASSERT_LT(negative.DataSizeCore(0), 0);
    for (TDR const& block : {huge, negative}) {
        TDRCluster const c = ClusterOf({TDRInt8(), block, TDRInt32()});
        EXPECT_EQ(c.DataSizeCore(0), -1);
        EXPECT_EQ(c.DataSizeCore(1), -1);
        // The block's own start is still known, since only the Int8 lies before it.
        EXPECT_GE(c.GetEltOffset(1, 0), 1);
        // An element behind the block has no offset that fits, which is -1, unlike the 0 given for
        // an index out of range.
        EXPECT_EQ(c.GetEltOffset(2, 0), -1);
    }
    // One huge block alone still fits.
    EXPECT_EQ(ClusterOf({huge}).DataSizeCore(0), huge.AlignDatumCore(0x7FFFFFF0, 0));
}

TEST(TDClusterLayoutTest, AnEditThroughTheHandleClearsTheCache) {
    TDWCluster w = PrivateCluster({TDRInt8(), TDRFloat64()});
    // Asking before the edit fills the cache; without that the later answers would not show that
    // an edit clears it.
    EXPECT_EQ(w.DataSizeCore(0), 16);
    EXPECT_EQ(w.GetEltOffset(1, 0), 8);
    EXPECT_TRUE(w.IsNumericClust());
    ASSERT_EQ(w.AppendEltTD(TDRInt8()), mgNoErr);
    // The new Int8 sits at 16, and the end at 17 is rounded up to the Double's alignment: 24.
    EXPECT_EQ(w.DataSizeCore(0), 24);
    EXPECT_EQ(w.GetEltOffset(2, 0), 16);
    // A Pascal string is held by address, so the cluster stops being numeric and its data shape
    // becomes 1.
    ASSERT_EQ(w.ReplaceEltTD(TDRPStr(), 0), mgNoErr);
    EXPECT_FALSE(w.IsNumericClust());
    EXPECT_EQ(w.DataShape0(), 1);
    ASSERT_EQ(w.RemoveAllEltTDs(), mgNoErr);
    EXPECT_EQ(w.DataSizeCore(0), 0);
    EXPECT_EQ(w.GetTDImpPtr()->GetAlignment(0), 1);
}

TEST(TDClusterLayoutTest, TheEmptyCluster) {
    TDRCluster const empty(U("e"));
    EXPECT_EQ(empty.DataSizeCore(0), 0);
    EXPECT_EQ(empty.GetTDImpPtr()->GetAlignment(0), 1);
    EXPECT_EQ(empty.DefinedType(0), 0);
    // With no element to say otherwise, an empty cluster counts as numeric.
    EXPECT_TRUE(empty.IsNumericClust());
    EXPECT_EQ(empty.DataShape0(), 0);
    // Six bytes of size, code and count, then the name as a length byte and one letter.
    EXPECT_EQ(empty.GetFlatTDSize(0), 6u + 2u);
    EXPECT_EQ(empty.GetTotalEltCount(), 0);
}

TEST(TDClusterLayoutTest, TotalElementCountAndTimestamps) {
    TDRCluster const inner = ClusterOf({TDRInt8(), TDRInt8()});
    TDRCluster const c = ClusterOf({TDRInt32(), inner, ClusterOf({inner})});
    // Nested clusters count themselves as well as their elements: 3 at the top, 2 in inner, then 1
    // for the inner inside the last cluster and its 2 elements, 8 in all.
    EXPECT_EQ(c.GetTotalEltCount(), 3 + 2 + 1 + 2);
    EXPECT_EQ(c.DoesWaveformHaveTimestamp(), 0);
    EXPECT_EQ(TDRCluster().GetTotalEltCount(), 0);
    // A handle without a descriptor answers 0 instead of dereferencing it.
    EXPECT_EQ(TDRCluster(TDImpPtr(), 1).GetTotalEltCount(), 0);
    EXPECT_EQ(TDRCluster(TDImpPtr(), 1).GetEltOffset(0, 0), 0);
}

// An element whose answers depend on the argument: a defined type only for
// 0, shaped only for shape type 1; its type code is one no family uses, so
// that no interned descriptor of another test stands for it.
class TestArgumentImp final : public TDImp {
public:
    TDTypeCode GetTypeCode() const override { return 0x6E; }
    // With the nothrow form a failed allocation gives a null pointer, not an exception.
    TDImpPtr NewInstance() const override { return TDImpPtr(new (std::nothrow) TestArgumentImp); }
    int32_t DataSizeCore(int32_t) const override { return 4; }
    int32_t DefinedType(int32_t n) const override { return n == 0; }
    int32_t DataShape(ShapeType shape) const override { return shape == 1; }
};

TEST(TDClusterLayoutTest, PredicatesAreCachedPerArgument) {
    TDImpPtr const elt(new TestArgumentImp);
    TDWCluster w;
    // The element is a bare descriptor, not a handle, so it is appended through the cluster's
    // implementation.
    ASSERT_EQ(ClusterImp(w)->AppendEltTD(elt), mgNoErr);
    TDImp const* const c = w.GetTDImpPtr().get();
    // The second round asks what is already cached. Mixing the arguments would expose a cache that
    // keeps one answer for all of them: DefinedType is 1 for 0 but 0 for 1.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(c->DefinedType(0), 1);
        EXPECT_EQ(c->DefinedType(1), 0);
        EXPECT_EQ(c->DataShape(0), 0);
        EXPECT_EQ(c->DataShape(1), 1);
        EXPECT_EQ(c->DataShape(2), 0);
    }
}

// The plain size is the size of a cluster whose bytes are all plain, -1
// otherwise, the same before the layout is cached, once it is, and after an
// edit clears it.
TEST(TDClusterLayoutTest, ThePlainSizeOfEveryClusterKind) {
    TDImpPtr const shaped(new TestArgumentImp);
    TDWCluster withShaped;
    ASSERT_EQ(ClusterImp(withShaped)->AppendEltTD(shaped), mgNoErr);
    // Strings and arrays keep their data behind a handle, so they make a cluster not plain, also
    // from inside a nested one. An empty cluster is plain with size 0, which must stay distinct
    // from the -1 of no plain size.
    struct Case {
        char const* what;
        TDR cluster;
        int32_t plain;
    } const cases[] = {
        {"Int8, Double", PrivateCluster({TDRInt8(), TDRFloat64()}), 16},
        {"Int8, nested {Int16, Int8}, Int8", PrivateCluster({TDRInt8(), ClusterOf({TDRInt16(), TDRInt8()}), TDRInt8()}),
         8},
        {"Int8, String", PrivateCluster({TDRInt8(), TDRString()}), -1},
        {"nested {String}", PrivateCluster({TDRInt8(), ClusterOf({TDRString()})}), -1},
        {"array", PrivateCluster({TDRArray(1, TDRInt32())}), -1},
        {"an element shaped only for shape type 1", withShaped, -1},
        {"empty", PrivateCluster({}), 0},
        {"past 32 bits", PrivateCluster({TDRInt8(), BlockOfSize(0xAF930F00), TDRInt32()}), -1},
    };
    for (Case const& c : cases) {
        // A private copy starts with an empty cache.
        TDW const fresh(c.cluster);
        TDClusterImp const* const imp = ClusterImp(fresh);
        ASSERT_NE(imp, nullptr) << c.what;
        // The order matters: this has to be the first question put to the fresh copy.
        EXPECT_EQ(imp->PlainDataSize(), c.plain) << c.what << ", before the cache";
        EXPECT_EQ(imp->PlainDataSize(), c.plain) << c.what << ", from the cache";
        EXPECT_EQ(ClusterImp(c.cluster)->PlainDataSize(), c.plain) << c.what << ", checked in";
    }
    TDWCluster w = PrivateCluster({TDRInt8(), TDRFloat64()});
    EXPECT_EQ(ClusterImp(w)->PlainDataSize(), 16);
    // The edit goes from plain to not plain and then, once emptied, back to plain, so neither kind
    // of cached answer may survive.
    ASSERT_EQ(w.AppendEltTD(TDRString()), mgNoErr);
    EXPECT_EQ(ClusterImp(w)->PlainDataSize(), -1);
    ASSERT_EQ(w.RemoveAllEltTDs(), mgNoErr);
    EXPECT_EQ(ClusterImp(w)->PlainDataSize(), 0);
}

int32_t AlignMode1(int32_t) {
    return 1;
}

TEST(TDClusterLayoutTest, CodeGenerationAlignModeOneAlignsToEight) {
    TDServices& services = GetTDServices();
    // The services are shared by the whole process, so the hook is kept here and put back before
    // the test ends; otherwise later layouts would also align to 8.
    auto const saved = services.codeGenAlignMode;
    services.codeGenAlignMode = AlignMode1;
    // The cluster is private and new, so its alignment is worked out while the hook is in place
    // and no interned cluster keeps an answer from this mode.
    TDWCluster const w = PrivateCluster({TDRInt8()});
    EXPECT_EQ(w.GetTDImpPtr()->GetAlignment(0), 8);
    // A single byte of data is rounded up to the alignment, so the size is 8 too.
    EXPECT_EQ(w.DataSizeCore(0), 8);
    services.codeGenAlignMode = saved;
    EXPECT_EQ(PrivateCluster({TDRInt8()}).GetTDImpPtr()->GetAlignment(0), 1);
}

// The answers a cluster gives; those of a private copy are the expected.
struct Answers {
    int32_t size, alignment, shape, defined, offset;
    bool numeric, chart, fpdco;
    // The defaulted comparison covers every member, so a new answer added above is compared
    // without further change.
    bool operator==(Answers const&) const = default;
};

Answers AnswersOf(TDR const& c) {
    TDImp const* const td = c.GetTDImpPtr().get();
    // The values are listed in the order of the members of Answers. The offset is that of element
    // 3, so a cluster with fewer than four elements would give the out-of-range 0 there.
    return {td->DataSizeCore(0),      td->GetAlignment(0), td->DataShape(0),  td->DefinedType(0),
            ClusterImp(c)->GetEltOffset(3, 0), td->IsNumericClust(), td->IsChartHistTD(), td->IsFPDCOOpData()};
}

TEST(TDClusterLayoutTest, ASharedClusterIsReadFromEightThreads) {
    for (int round = 0; round < 20; ++round) {
        // A new interned cluster each round, its cache empty.
        std::string const name = "shared" + std::to_string(round);
        TDRCluster const c =
            ClusterOf({TDRInt8(), TDRFloat64(), TDRInt16(), TDRPStr(), ClusterOf({TDRInt32()})}, name.c_str());
        // The expected answers come from a private copy, because asking c itself would fill its
        // cache before the threads start.
        Answers const expected = AnswersOf(TDWCluster(c));
        // The threads only count mismatches, which needs an atomic; the expectation is checked
        // once they have run.
        std::atomic<int> wrong{0};
        RunOnThreads(8, [&](int) {
            if (!(AnswersOf(c) == expected))
                ++wrong;
        });
        EXPECT_EQ(wrong.load(), 0) << round;
    }
}

// The offsets the threads read first are kept with the descriptor: every
// element's, as a private copy computes them, also past a layout's end.
TEST(TDClusterLayoutTest, EveryOffsetIsReadFromEightThreadsAsAPrivateCopyHasIt) {
    for (int round = 0; round < 10; ++round) {
        std::string const name = "offsets" + std::to_string(round);
        TDRCluster const c = ClusterOf(
            {TDRInt8(), TDRFloat64(), TDRInt16(), TDRPStr(), ClusterOf({TDRInt32(), TDRInt8()}), TDRInt8()},
            name.c_str());
        TDWCluster const copy(c);
        std::vector<int32_t> expected;
        // Six elements and the index 6 past them. With 8-byte addresses the offsets are 0, 8, 16,
        // 24, 32 and 40, then 0 for the index out of range.
        for (uint32_t i = 0; i <= 6; ++i)
            expected.push_back(copy.GetEltOffset(i, 0));
        std::atomic<int> wrong{0};
        RunOnThreads(8, [&](int t) {
            for (uint32_t k = 0; k <= 6; ++k) {
                // Each thread starts at a different element and wraps round, so first reads of
                // different offsets meet: t = 3 reads 3, 4, 5, 6, 0, 1, 2.
                uint32_t const i = (k + static_cast<uint32_t>(t)) % 7;
                // The offsets are compared for the arguments 0 and 1, so a value kept for one must
                // not disturb the other.
                if (c.GetEltOffset(i, 0) != expected[i] || c.GetEltOffset(i, 1) != copy.GetEltOffset(i, 1))
                    ++wrong;
            }
        });
        EXPECT_EQ(wrong.load(), 0) << round;
        EXPECT_EQ(expected[6], 0) << "out of range";
    }
}

}  // namespace ZB_FILE_LOCAL
