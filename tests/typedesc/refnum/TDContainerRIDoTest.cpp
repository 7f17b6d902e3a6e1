// Container identities: flat and saved forms, equality and ordering, the
// handles, and the bound on the nesting of the contained type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDContainerRIDo.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/RIDoTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr uint32_t kFormVersion = 0x08002126;
constexpr uint32_t kCurrentVersion = 0x08208002;

TDContainerRIDoBaseImp const* Container(TDOMIdImpPtr const& id) {
    return dynamic_cast<TDContainerRIDoBaseImp const*>(id.get());
}

// A cluster holding the element depth times.
Bytes Nested(Bytes elt, uint32_t depth) {
    for (uint32_t i = 0; i < depth; ++i)
        elt = Cluster({elt});
    return elt;
}

TEST(TDContainerRIDoTest, TheFlatFormIsTheKindAndTheContainedDescriptor) {
    TDRContainerRIDo const queue(18, FromFlat(I32()));
    ASSERT_TRUE(queue.HasRIDo());
    EXPECT_EQ(FlatOfRIDo(queue, 0), Cat({{0x00, 0x12}, I32()}));
    EXPECT_EQ(queue.GetFlatTDSize(0), static_cast<int32_t>(2 + I32().size()));
    // Without a type: the void placeholder at the older versions only.
    TDRContainerRIDo const datalog(1, TDR());
    EXPECT_EQ(datalog.GetFlatTDSize(kFormVersion), 6);
    EXPECT_EQ(FlatOfRIDo(datalog, kFormVersion), Bytes({0x00, 0x01, 0x00, 0x04, 0x00, 0x00}));
    for (uint32_t const version : {0u, kFormVersion + 1, kCurrentVersion}) {
        EXPECT_EQ(datalog.GetFlatTDSize(version), 2) << version;
        EXPECT_EQ(FlatOfRIDo(datalog, version), Bytes({0x00, 0x01})) << version;
    }
    // Read back: equal, and the interned one is found again.
    TDOMIdImpPtr const back = FromFlatRIDo(FlatOfRIDo(queue, 0));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsSameAs(*queue.GetTDOMIdImpPtr()));
    EXPECT_EQ(back->CheckIn().get(), queue.GetTDOMIdImpPtr().get());
}

TEST(TDContainerRIDoTest, AWordTooSmallForASizeIsSkipped) {
    for (uint8_t const word : {0, 1, 2, 3}) {
        TDOMIdImpPtr const id = FromFlatRIDo(Cat({{0x00, 0x12, 0x00, word}, I32()}));
        ASSERT_TRUE(id) << int(word);
        ASSERT_NE(Container(id)->ContainedTD(), nullptr);
        EXPECT_EQ(Container(id)->ContainedTD()->GetTypeCode(), 0x03);
    }
    struct Case {
        char const* what;
        Bytes flat;
        bool built;
        bool typed;
    } const cases[] = {
        {"the kind alone", {0x00, 0x11}, true, false},
        {"a skipped word and nothing after", {0x00, 0x11, 0x00, 0x02}, true, false},
        {"no whole descriptor", {0x00, 0x11, 0x00, 0x08, 0x00, 0x03}, true, false},
        {"the void placeholder", {0x00, 0x01, 0x00, 0x04, 0x00, 0x00}, true, true},
        {"a descriptor of an unknown code", {0x00, 0x11, 0x00, 0x04, 0x00, 0x7E}, false, false},
    };
    for (Case const& c : cases) {
        TDOMIdImpPtr const id = FromFlatRIDo(c.flat);
        EXPECT_EQ(static_cast<bool>(id), c.built) << c.what;
        if (id) {
            EXPECT_EQ(Container(id)->ContainedTD() != nullptr, c.typed) << c.what;
        }
    }
}

TEST(TDContainerRIDoTest, TheContainedTypeCountsOneNestingLevel) {
    // The refnum holds the identity's type: an Int32 in 63 clusters inside a
    // queue is 64 levels deep, in 64 clusters one too many.
    TDR const deepest = FromFlat(Refnum(18, Nested(I32(), kMaxNestingDepth - 1)));
    EXPECT_FALSE(deepest.IsEmpty());
    EXPECT_TRUE(FromFlat(Refnum(18, Nested(I32(), kMaxNestingDepth))).IsEmpty());
    // The identity alone is read inside the bound too.
    EXPECT_TRUE(FromFlatRIDo(Cat({{0x00, 0x12}, Nested(I32(), kMaxNestingDepth)})));
    EXPECT_FALSE(FromFlatRIDo(Cat({{0x00, 0x12}, Nested(I32(), kMaxNestingDepth + 1)})));
}

TEST(TDContainerRIDoTest, NestedQueuesReadBackUpToTheLimitInBothForms) {
    // Queues of queues built in memory: each queue is one level.
    TDR deepest = FromFlat(I32());
    for (uint32_t i = 0; i < kMaxNestingDepth; ++i)
        deepest = TDRQueueRefnum(deepest, nullptr);
    TDR const tooDeep = TDRQueueRefnum(deepest, nullptr);
    EXPECT_EQ(FromFlat(FlatOf(deepest)), deepest);
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({deepest}), &back), mgNoErr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], deepest);
    EXPECT_TRUE(FromFlat(FlatOf(tooDeep)).IsEmpty());
    back.clear();
    EXPECT_NE(TypesOf(SavedOf({tooDeep}), &back), mgNoErr);
}

TEST(TDContainerRIDoTest, TheSavedPartsAreKindFlagAndIndex) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kCurrentVersion, kBigEndianizer);
    TDRContainerRIDo const empty(18, TDR());
    int32_t size = -1;
    ASSERT_EQ(empty.GetTDOMIdImpPtr()->GetFlatSizeForSaving(&size, &writer), mgNoErr);
    EXPECT_EQ(size, 4);
    ASSERT_EQ(empty.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer), mgNoErr);
    EXPECT_EQ(HandleBytes(buf), Bytes({0x00, 0x12, 0x00, 0x00}));

    // The type at index 40000: a 4-byte index with the top bit set.
    HandleOutputBuf wide(0);
    TDDataWriter many(&wide, kCurrentVersion, kBigEndianizer);
    for (int32_t i = 0; i < 40000; ++i)
        ASSERT_EQ(many.RegisterTD(Private(Named(I32(), "n" + std::to_string(i))).GetTDImpPtr()), mgNoErr);
    TDRContainerRIDo const typed(18, FromFlat(Num(0x0A)));
    ASSERT_EQ(typed.GetTDOMIdImpPtr()->GetFlatSizeForSaving(&size, &many), mgNoErr);
    EXPECT_EQ(many.FindTDIndex(typed.GetContainedTD().GetTDImpPtr().get()), 40000) << "sizing registers the type";
    int32_t own = 0;
    ASSERT_EQ(typed.GetContainedTD().GetTDImpPtr()->GetFlatSizeForSaving(&own, &many, nullptr), mgNoErr);
    uint32_t const before = wide.GetBytesWritten();
    ASSERT_EQ(typed.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&many), mgNoErr);
    Bytes const all = HandleBytes(wide);
    EXPECT_EQ(Bytes(all.begin() + before, all.end()), Bytes({0x00, 0x12, 0x00, 0x01, 0x80, 0x00, 0x9C, 0x40}));
    // Read back: the index names the record.
    MemInputBuf in(all.data() + before + 2, 6);
    TDDataReader reader(&in, kCurrentVersion, kBigEndianizer);
    TDOMIdImpPtr const blank = FindTDOMIdKind(18)->forSaved(18);
    EXPECT_EQ(blank->ConstructRIDo(&reader), bogusError) << "no record 40000 in this reader";
}

TEST(TDContainerRIDoTest, EqualityOrderingAndComparison) {
    TDWContainerRIDo const a(18, TDR());
    TDWContainerRIDo const b(18, TDR());
    TDOMIdImp const& ia = *a.GetTDOMIdImpPtr();
    TDOMIdImp const& ib = *b.GetTDOMIdImpPtr();
    EXPECT_TRUE(ia.IsSameAs(ib));
    EXPECT_EQ(ia.CompareForSorting(&ib), 0);
    EXPECT_EQ(ia.RIDoCmpCore(&ib, 0), 0x40) << "no types: incompatible although the same";
    TDWContainerRIDo const typed(18, FromFlat(I32()));
    TDOMIdImp const& it = *typed.GetTDOMIdImpPtr();
    EXPECT_FALSE(it.IsSameAs(ia));
    EXPECT_EQ(it.CompareForSorting(&ia), 1);
    EXPECT_EQ(ia.CompareForSorting(&it), -1);
    EXPECT_EQ(it.RIDoCmpCore(&ia, 0), 0x40);
    TDWContainerRIDo const alike(18, Private(I32()));
    EXPECT_TRUE(it.IsSameAs(*alike.GetTDOMIdImpPtr()));
    EXPECT_EQ(it.GetHashValue(), alike.GetTDOMIdImpPtr()->GetHashValue());
    EXPECT_EQ(it.RIDoCmp(alike.GetTDOMIdImpPtr().get(), 0), 0);
    EXPECT_NE(it.RIDoCmp(TDWContainerRIDo(18, FromFlat(Num(0x0A))).GetTDOMIdImpPtr().get(), 0), 0);
    EXPECT_EQ(it.RIDoCmp(TDWContainerRIDo(17, FromFlat(I32())).GetTDOMIdImpPtr().get(), 0), 0x4000);
}

TEST(TDContainerRIDoTest, TheHandlesBuildKinds1_17_18And25) {
    TDR const int32 = FromFlat(I32());
    for (RIDoKind const kind : {1, 17, 18, 25}) {
        EXPECT_TRUE(TDRContainerRIDo(kind, int32).HasRIDo()) << kind;
        EXPECT_TRUE(TDWContainerRIDo(kind, int32).HasRIDo()) << kind;
    }
    for (RIDoKind const kind : {0, 8, 33, 35}) {
        EXPECT_FALSE(TDRContainerRIDo(kind, int32).HasRIDo()) << kind;
        EXPECT_FALSE(TDWContainerRIDo(kind, int32).HasRIDo()) << kind;
    }
    EXPECT_EQ(TDRContainerRIDo(17, int32).GetTDOMIdImpPtr().get(),
              TDRContainerRIDo(17, int32).GetTDOMIdImpPtr().get());
    // The read-only handle of a writable one checks it in; the other way a copy.
    TDWContainerRIDo const w(17, Private(I32()));
    TDRContainerRIDo const r(w);
    EXPECT_EQ(r.GetTDOMIdImpPtr().get(), TDRContainerRIDo(17, int32).GetTDOMIdImpPtr().get());
    EXPECT_EQ(r.GetContainedTD(), int32);
    TDWContainerRIDo const copy(r);
    EXPECT_NE(copy.GetTDOMIdImpPtr().get(), r.GetTDOMIdImpPtr().get());
    // Narrowing: a basic identity is no container one.
    EXPECT_FALSE(TDRContainerRIDoBase(FindTDOMIdKind(4)->forSaved(4)).HasRIDo());
    EXPECT_TRUE(TDRContainerRIDoBase(r.GetTDOMIdImpPtr()).HasRIDo());
}

TEST(TDContainerRIDoTest, TheWritableHandleSetsAndHandsOutPrivateTypesOnly) {
    TDWContainerRIDo const w(18, FromFlat(I32()));
    EXPECT_TRUE(w.GetContainedTD().IsEmpty()) << "the contained type is interned";
    EXPECT_EQ(w.SetContainedTD(TDR()), mgArgErr);
    EXPECT_EQ(w.GetTDOMIdImpPtr()->GetHashValue(), TDRContainerRIDo(18, FromFlat(I32())).GetTDOMIdImpPtr()->GetHashValue());
    TDW const own = Private(Num(0x0A));
    EXPECT_EQ(w.SetContainedTD(own), mgNoErr);
    TDR const handed = w.GetContainedTD();
    ASSERT_FALSE(handed.IsEmpty());
    EXPECT_FALSE(handed == own) << "a private copy each time";
    EXPECT_EQ(handed.GetTDImpPtr()->GetTypeCode(), 0x0A);
    EXPECT_EQ(w.ClearContainedTD(), mgNoErr);
    EXPECT_TRUE(w.GetTDOMIdImpPtr()->IsSameAs(*TDRContainerRIDo(18, TDR()).GetTDOMIdImpPtr()));
    TDWContainerRIDo const none;
    EXPECT_EQ(none.SetContainedTD(own), bogusError);
    EXPECT_EQ(none.ClearContainedTD(), bogusError);
    EXPECT_TRUE(none.GetContainedTD().IsEmpty());
}

}  // namespace ZB_FILE_LOCAL
