// The flat and saved forms of clusters: their bytes, round trips, the flat
// forms the factory refuses, the nesting limit, element indices past 32767,
// records past 32767 bytes and counts past the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// n clusters around an Int32.
Bytes NestedClusters(uint32_t n) {
    // With n = 0 the result is the bare Int32 and no cluster at all.
    Bytes b = I32();
    // Each pass makes the bytes so far the only element of a new cluster, so n = 2 gives a cluster
    // holding a cluster holding the Int32.
    for (uint32_t i = 0; i < n; ++i)
        b = Cluster({b});
    return b;
}

TEST(TDClusterFlatTest, TheBytesOfTwoUnnamedInt32) {
    Bytes const flat = FlatOf(ClusterOf({TDRInt32(), TDRInt32()}));
    // Big-endian words: the size 0x000E, the code word 0x0050, the count 2, then each Int32 as its
    // own size 4 and code 3. The size counts itself: 2 + 2 + 2 + 4 + 4 = 14 bytes.
    EXPECT_EQ(flat, (Bytes{0x00, 0x0E, 0x00, 0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03}));
    EXPECT_EQ(FlatOf(TDRCluster(U("ab"))), Named(Cluster({}), "ab"));
    // Six bytes of size, code and count, then four for the name: its length, two letters and a
    // byte that keeps the record even.
    EXPECT_EQ(FlatOf(TDRCluster(U("ab"))).size(), 6u + 4u);
}

TEST(TDClusterFlatTest, RoundTripsKeepTheType) {
    Bytes const inner = Named(Cluster({Named(I32(), "i"), Bool()}), "in");
    std::vector<Bytes> const forms = {
        Cluster({}),
        Cluster({I32(), Bool(), String()}),
        Named(Cluster({inner, Typedef(inner, 1, "t.ctl"), Num(0x0A)}), "out"),
        Typedef(Named(Cluster({Cluster({Cluster({I32()})}), Named(String(), "s")}), "deep"), 7, "w.ctl"),
        NestedClusters(kMaxNestingDepth),
    };
    for (Bytes const& form : forms) {
        // The last form sits exactly at the nesting limit, so it must still read.
        TDR const td = FromFlat(form);
        ASSERT_TRUE(td.IsClust()) << form.size();
        // The descriptor written and read again is the same type.
        TDR const back = FromFlat(FlatOf(td));
        // An assertion rather than an expectation, because the next line dereferences the
        // descriptor.
        ASSERT_FALSE(back.IsEmpty()) << form.size();
        EXPECT_TRUE(back.GetTDImpPtr()->IsSameAs(*td.GetTDImpPtr()));
        EXPECT_EQ(back, td);
        // Private, the same bytes give a private cluster of private elements.
        TDW const w = Private(form);
        // The private read must give an unshared descriptor, yet converting it to a TDR has to
        // compare equal to the one the factory gave.
        ASSERT_FALSE(w.IsEmpty());
        EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
        EXPECT_EQ(TDR(w), td);
    }
}

TEST(TDClusterFlatTest, BadElementsRefuseTheWholeCluster) {
    // In these 14 bytes the count is at offset 4, the first element at 6 to 9 and the second at 10
    // to 13. The offsets patched below rest on that layout.
    Bytes shortElt = Cluster({I32(), I32()});
    // A size of 2 cannot even cover the element's own size and code words, which take 4 bytes.
    PutU16(shortElt, 10, 2);  // the second element's size word
    Bytes pastTheEnd = Cluster({I32(), I32()});
    // Starting at 10, a size of 6 would end at 16, beyond the cluster's 14 bytes.
    PutU16(pastTheEnd, 10, 6);
    Bytes tooMany = Cluster({I32(), I32()});
    // The count claims 3 elements while the bytes run out after 2.
    PutU16(tooMany, 4, 3);
    struct Case {
        char const* what;
        Bytes flat;
    } const cases[] = {
        {"an element of an unknown code", Cluster({I32(), Desc(0xEE)})},
        {"an element of size word 2", shortElt},
        {"an element one past the cluster's end", pastTheEnd},
        {"more elements than the bytes hold", tooMany},
        {"a bad nested element", Cluster({Cluster({Desc(0xEE)})})},
        {"nesting one level too deep", NestedClusters(kMaxNestingDepth + 1)},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_TRUE(FromFlat(c.flat).IsEmpty()) << c.what;
        Bytes bytes = c.flat;
        // The same bytes also go through the cluster handle's own flat constructor, which has to
        // refuse them as the factory does, with an empty handle.
        EXPECT_TRUE(TDRCluster(TDIter(bytes.data(), static_cast<uint32_t>(bytes.size())), 0, 0).IsEmpty()) << c.what;
    }
}

TEST(TDClusterFlatTest, FlatHandleConstructors) {
    Bytes form = Typedef(Named(Cluster({I32()}), "c"), 1, "t.ctl");
    TDIter const it(form.data(), static_cast<uint32_t>(form.size()));
    TDRCluster const r(it, 0, kFlatTDCurrentVersion);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_TRUE(r.HasTypedef());
    // From the same bytes the TDR handle holds a checked-in descriptor and the TDW handle a
    // private one.
    EXPECT_TRUE(r.GetTDImpPtr()->IsCheckedIn());
    TDWCluster const w(it, 0, kFlatTDCurrentVersion);
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(TDRCluster(w), r);
    Bytes other = Array({-1}, I32());
    // The array is well formed, but it is not a cluster, so the cluster handle stays empty.
    EXPECT_TRUE(TDRCluster(TDIter(other.data(), static_cast<uint32_t>(other.size())), 0, 0).IsEmpty());
    // The narrowing constructors: a cluster in the right state only.
    EXPECT_TRUE(TDRCluster(w.GetTDImpPtr(), 1).IsEmpty());
    // Here the descriptor is a checked-in cluster, and the second argument of 0 is enough to leave
    // the handle empty.
    EXPECT_TRUE(TDRCluster(r.GetTDImpPtr(), 0).IsEmpty());
    EXPECT_TRUE(TDRCluster(FromFlat(other).GetTDImpPtr(), 1).IsEmpty());
    // A TDW handle takes only a private cluster: the checked-in one is refused, the private one on
    // the next line is accepted.
    EXPECT_TRUE(TDWCluster(TDR(r), 1).IsEmpty());
    EXPECT_FALSE(TDWCluster(TDR(w.GetTDImpPtr(), 1), 1).IsEmpty());
}

TEST(TDClusterSavedTest, AnElementIndexPast32767TakesFourBytes) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    // The names f0 to f39999 keep the fillers distinct types, so they fill the indices 0 to 39999
    // and the next new type gets 40000.
    for (int32_t i = 0; i < 40000; ++i) {
        TDRInt32 const filler(U(("f" + std::to_string(i)).c_str()));
        ASSERT_EQ(writer.RegisterTD(filler.GetTDImpPtr()), mgNoErr);
    }
    TDRCluster const c = ClusterOf({TDRInt32(U("late"))});
    TDImp const* const td = c.GetTDImpPtr().get();
    int32_t size = 0;
    // Sizing must come before the lookup and the flattening below: it is the call that brings
    // "late" into the writer's table.
    ASSERT_EQ(td->GetFlatSizeForSaving(&size, &writer, nullptr), mgNoErr);
    // The element's own record, then the cluster's: 4 bytes of common part,
    // a count field of 2 and an index field of 4.
    int32_t eltSize = 0;
    // The lone element is sized against a second writer, so the first writer's table stays as it
    // was.
    HandleOutputBuf other(0);
    TDDataWriter fresh(&other, kFlatTDCurrentVersion, kBigEndianizer);
    TDRInt32(U("late")).GetTDImpPtr()->GetFlatSizeForSaving(&eltSize, &fresh, nullptr);
    EXPECT_EQ(size, eltSize + 4 + 2 + 4);
    EXPECT_EQ(writer.FindTDIndex(c.GetEltTD(0).GetTDImpPtr().get()), 40000);
    ASSERT_EQ(td->FlattenTDPartsForSaving(&writer), mgNoErr);
    // The count 1, then the index 40000 = 0x9C40 in four bytes with the top bit set. The common
    // part's four bytes are not among those written here.
    EXPECT_EQ(HandleBytes(buf), (Bytes{0x00, 0x01, 0x80, 0x00, 0x9C, 0x40}));
}

TEST(TDClusterSavedTest, ElementRecordsComeFirstAndReadBack) {
    // Both inner and the Int32 "i" are used more than once in outer, but each gets a single
    // record.
    TDRCluster const inner = ClusterOf({TDRInt32(U("i")), TDRBoolean()}, "in");
    TDR const typed = FromFlat(Typedef(Named(Cluster({I32(), Bool()}), "in"), 3, "t.ctl"));
    TDRCluster const outer = ClusterOf({inner, typed, TDRInt32(U("i")), inner}, "out");
    Bytes const saved = SavedOf({outer});
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
    // Six records are stored, but only outer was listed as a type, so one comes back.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], TDR(outer));
    // Records: Int32 "i", Boolean, inner, Int32, the typedef'd cluster, outer.
    EXPECT_EQ(saved[3], 6);
    int32_t size = 0;
    ASSERT_EQ(GetSavedSizeOfType(outer, kFlatTDCurrentVersion, &size), mgNoErr);
    EXPECT_EQ(static_cast<size_t>(size), saved.size());
}

TEST(TDClusterSavedTest, RecordsPast32767BytesWriteTheSizeTheyCompute) {
    TDR const typed = FromFlat(Typedef(Cluster({}), 1, "big.ctl"));
    for (TDR const& start : {TDR(TDRCluster(U("big"))), typed}) {
        TDWCluster w(TDW(start).GetTDImpPtr());
        ASSERT_FALSE(w.IsEmpty());
        // At 2 bytes an index, 17000 elements need 34000 bytes, more than 32767. They are all the
        // same Int32, so the indices themselves stay small.
        for (int i = 0; i < 17000; ++i)
            ASSERT_EQ(w.AppendEltTD(TDRInt32()), mgNoErr);
        TDRCluster const big(w);
        CapturedReports reports;
        Bytes const saved = SavedOf({big});
        // This text has to stay that of the report itself, or the check has nothing to find.
        EXPECT_FALSE(reports.contains("We calculated the wrong size.")) << start.HasTypedef();
        int32_t size = 0;
        ASSERT_EQ(GetSavedSizeOfType(big, kFlatTDCurrentVersion, &size), mgNoErr);
        EXPECT_EQ(static_cast<size_t>(size), saved.size()) << start.HasTypedef();
        std::vector<TDR> back;
        ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
        EXPECT_EQ(back.at(0), TDR(big));
    }
}

// The cluster's record is 8 bytes long: size, code, count and room for one index, where the count
// asks for 32767.
TEST(TDClusterSavedTest, ACountPastTheInputIsRefused) {
    // Record 0 an Int32, record 1 a cluster claiming 0x7FFF elements.
    Bytes const saved = Cat({U32(2), {0x00, 0x04, 0x00, 0x03}, {0x00, 0x08, 0x00, 0x50, 0x7F, 0xFF, 0x00, 0x00},
                             U16(1), U16(1)});
    std::vector<TDR> tds;
    CapturedReports reports;
    EXPECT_NE(TypesOf(saved, &tds), mgNoErr);
    // The error is what matters; the list may be empty or hold something, as long as its last
    // entry is no cluster. The empty check must come first, since back() needs an entry.
    EXPECT_TRUE(tds.empty() || tds.back().IsEmpty() || !tds.back().IsClust());
}

TEST(TDClusterSavedTest, SavedNestingIsBounded) {
    // Each record a cluster of the one before.
    for (uint32_t depth : {kMaxNestingDepth, kMaxNestingDepth + 1}) {
        // The record count is depth clusters plus the Int32, which is record 0.
        Bytes saved = Cat({U32(depth + 1), {0x00, 0x04, 0x00, 0x03}});
        // Starting at 1 lets k - 1 name the record just before: cluster 1 holds the Int32, cluster
        // 2 holds cluster 1.
        for (uint32_t k = 1; k <= depth; ++k)
            saved = Cat({saved, {0x00, 0x08, 0x00, 0x50, 0x00, 0x01}, U16(k - 1)});
        // One type is listed, the outermost cluster, whose record index is depth.
        saved = Cat({saved, U16(1), U16(depth)});
        std::vector<TDR> tds;
        CapturedReports reports;
        MgErr const err = TypesOf(saved, &tds);
        // The limit itself reads without error and one level more fails, so the boundary is pinned
        // from both sides.
        EXPECT_EQ(err == mgNoErr, depth == kMaxNestingDepth) << depth;
    }
}

}  // namespace ZB_FILE_LOCAL
