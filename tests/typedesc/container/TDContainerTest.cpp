// The container bases: adopting and editing elements, out-of-range reads,
// hashing and interning, traversal, and the handles of both kinds.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

// A single container of the tests, a void block by code.
class TestSingleImp final : public TDSingleContainerImp {
public:
    // It starts without an element, so a hash taken before SetEltTDImp serves as the baseline for
    // the sums checked later.
    TestSingleImp() : TDSingleContainerImp(TDImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr) {}
    TDTypeCode GetTypeCode() const override { return 0x62; }
    // The nothrow form turns a failed allocation into a null pointer instead of an exception. The
    // new instance holds no element.
    TDImpPtr NewInstance() const override { return TDImpPtr(new (std::nothrow) TestSingleImp); }
    int32_t DataSizeCore(int32_t) const override { return 0; }
};

// The pointer is borrowed and takes no reference of its own, so something else has to keep the
// descriptor alive.
TDImp* Imp(TDR const& td) {
    return td.GetTDImpPtr().get();
}

uint32_t HashOf(TDR const& td) {
    return Imp(td)->GetHashValue();
}

TEST(TDMultiContainerTest, AnEmptyContainer) {
    TDRCluster const empty;
    TDClusterImp* const c = ClusterImp(empty);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetNumElts(), 0);
    // The addresses are compared, not the values: a read past the end yields a reference to the
    // one shared null pointer, so no dangling temporary can come back.
    EXPECT_EQ(&c->GetEltTDImp(0u), &gNullImpPtr);
    // The 2 extra bytes are the count field, which is present even when it counts nothing.
    EXPECT_EQ(c->GetFlatTDSize(0), c->TDImp::GetFlatTDSize(0) + 2);
    EXPECT_EQ(c->GetHashValue(), c->TDImp::GetHashValue());
    // Its saved parts are one count field holding 0.
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    EXPECT_EQ(c->FlattenTDPartsForSaving(&writer), mgNoErr);
    EXPECT_EQ(HandleBytes(buf), (Bytes{0x00, 0x00}));
}

// Adoption has two paths. A checked-in descriptor is immutable and can be shared by pointer, while
// a private one may still be edited by its owner and has to be copied.
TEST(TDMultiContainerTest, AdoptionSharesCheckedInAndClonesPrivateElements) {
    TDRInt32 const shared;
    TDWInt32 mine(U("x"));
    TDWCluster w;
    ASSERT_EQ(w.AppendEltTD(shared), mgNoErr);
    ASSERT_EQ(w.AppendEltTD(mine), mgNoErr);
    TDClusterImp* const c = ClusterImp(w);
    EXPECT_EQ(c->GetEltTDImp(0u), shared.GetTDImpPtr());
    EXPECT_NE(c->GetEltTDImp(1u), mine.GetTDImpPtr());
    EXPECT_FALSE(c->GetEltTDImp(1u)->IsCheckedIn());
    // A later edit of the caller's private descriptor does not leak in.
    mine.SetName("y");
    // The clone was made at the append, so it keeps the name "x" it had then; the renaming to "y"
    // reached the caller's object alone.
    EXPECT_EQ(c->GetEltIndex("x"), 1);
    EXPECT_EQ(c->GetEltIndex("y"), -1);
    // Checked in, the cluster holds interned elements only.
    TDRCluster const r(w);
    // Checking in the cluster checks in its private clone too; an interned parent with an editable
    // child could change under its other holders.
    EXPECT_TRUE(ClusterImp(r)->GetEltTDImp(1u)->IsCheckedIn());
}

// Index 2 is the count of the list {a, b}: a valid place to insert, because that appends, but past
// the last element for replace and remove.
TEST(TDMultiContainerTest, EditorsAndTheirBounds) {
    TDRInt8 const a;
    TDRInt16 const b;
    TDRInt32 const c;
    struct Case {
        char const* what;
        MgErr (*edit)(TDWCluster&, TDR const&);
        MgErr result;
        // Codes 1, 2 and 3 are the Int8, Int16 and Int32 declared above, so {3, 1, 2} means the
        // Int32 went in front.
        std::vector<TDTypeCode> codes;  // of the list {a, b} afterwards
    } const cases[] = {
        {"insert at the count appends", [](TDWCluster& w, TDR const& e) { return w.InsertEltTD(e, 2); }, mgNoErr,
         {1, 2, 3}},
        {"insert at 0", [](TDWCluster& w, TDR const& e) { return w.InsertEltTD(e, 0); }, mgNoErr, {3, 1, 2}},
        {"insert past the count", [](TDWCluster& w, TDR const& e) { return w.InsertEltTD(e, 3); }, mgArgErr, {1, 2}},
        {"insert null", [](TDWCluster& w, TDR const&) { return w.InsertEltTD(TDR(), 0); }, mgArgErr, {1, 2}},
        {"replace 1", [](TDWCluster& w, TDR const& e) { return w.ReplaceEltTD(e, 1); }, mgNoErr, {1, 3}},
        {"replace at the count", [](TDWCluster& w, TDR const& e) { return w.ReplaceEltTD(e, 2); }, mgArgErr, {1, 2}},
        {"replace with null", [](TDWCluster& w, TDR const&) { return w.ReplaceEltTD(TDR(), 0); }, mgArgErr, {1, 2}},
        {"remove 0", [](TDWCluster& w, TDR const&) { return w.RemoveEltTD(0); }, mgNoErr, {2}},
        {"remove at the count", [](TDWCluster& w, TDR const&) { return w.RemoveEltTD(2); }, mgArgErr, {1, 2}},
        {"remove all", [](TDWCluster& w, TDR const&) { return w.RemoveAllEltTDs(); }, mgNoErr, {}},
    };
    for (Case const& k : cases) {
        // A fresh cluster for each case keeps one edit from shifting the indices of the next.
        TDWCluster w = PrivateCluster({a, b});
        CapturedReports reports;
        EXPECT_EQ(k.edit(w, c), k.result) << k.what;
        // These editors refuse bad arguments through the result alone, including a null element;
        // the append path below also files a report.
        EXPECT_EQ(reports.count(), 0u) << k.what;
        std::vector<TDTypeCode> codes;
        for (int32_t i = 0; i < w.GetNumElts(); ++i)
            codes.push_back(ClusterImp(w)->GetEltTDImp(static_cast<uint32_t>(i))->GetTypeCode());
        // Comparing the whole list shows that a refused edit left both the elements and their
        // order as they were.
        EXPECT_EQ(codes, k.codes) << k.what;
    }
}

TEST(TDMultiContainerTest, NullElementsAreRefusedWithTheirReports) {
    TDWCluster w;
    CapturedReports reports;
    EXPECT_EQ(w.AppendEltTD(TDR()), mgArgErr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "Trying to append an invalid TD to a TDMultiContainer");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_EQ(w.GetNumElts(), 0);

    TestSingleImp single;
    // Null is no way to empty a single container: the setter refuses it, and ClearEltTD is the
    // call that removes the element.
    EXPECT_EQ(single.SetEltTDImp(TDImpPtr()), mgArgErr);
    EXPECT_EQ(reports.last().text, "Trying to set an invalid TD to a TDSingleContainer");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
}

TEST(TDMultiContainerTest, ReadsOutOfRangeGiveNeutralValues) {
    TDRCluster const r = ClusterOf({TDRInt32()});
    TDWCluster const w = PrivateCluster({TDRInt32()});
    // With one element, index 1 is the first one out of range. The read handle answers with the
    // null type, the writable one with an empty handle and the clone with a null pointer.
    EXPECT_EQ(r.GetEltTD(1), gNullTD);
    EXPECT_TRUE(w.GetEltTDW(1).IsEmpty());
    EXPECT_FALSE(ClusterImp(r)->CloneEltTD(1));
    EXPECT_EQ(r.GetEltIndex(nullptr), -1);
    // A writable handle on an element is a private clone.
    TDW const e = w.GetEltTDW(0);
    ASSERT_FALSE(e.IsEmpty());
    // Because the handle is on a clone, edits made through it do not reach the cluster.
    EXPECT_NE(e.GetTDImpPtr(), ClusterImp(w)->GetEltTDImp(0u));
    EXPECT_EQ(r.GetEltTD(0), TDR(TDRInt32()));

    TDRMultiContainer const nullRead;
    TDWMultiContainer nullWrite;
    EXPECT_EQ(nullRead.GetNumElts(), 0);
    EXPECT_EQ(nullRead.GetEltTD(0), gNullTD);
    EXPECT_EQ(nullRead.GetEltIndex("a"), -1);
    // The element and the index are valid here, so the error can come from the null handle alone.
    // It is bogusError, distinct from the mgArgErr of a bad argument.
    EXPECT_EQ(nullWrite.AppendEltTD(TDRInt32()), bogusError);
    EXPECT_EQ(nullWrite.InsertEltTD(TDRInt32(), 0), bogusError);
    EXPECT_EQ(nullWrite.ReplaceEltTD(TDRInt32(), 0), bogusError);
    EXPECT_EQ(nullWrite.RemoveEltTD(0), bogusError);
    EXPECT_EQ(nullWrite.RemoveAllEltTDs(), bogusError);
    EXPECT_TRUE(nullWrite.GetEltTDW(0).IsEmpty());
}

TEST(TDMultiContainerTest, ElementIndexByName) {
    TDRCluster const r =
        ClusterOf({TDRInt8(), TDRInt16(U("n")), TDRInt32(U("m")), TDRInt64(U("n")), TDRFloat64()});
    // "n" names the elements at 1 and 3; the search runs from the front and the first match wins.
    EXPECT_EQ(r.GetEltIndex("n"), 1);
    EXPECT_EQ(r.GetEltIndex("m"), 2);
    EXPECT_EQ(r.GetEltIndex("q"), -1);
    // Unnamed entries never match, not even the empty name.
    EXPECT_EQ(r.GetEltIndex(""), -1);
}

TEST(TDMultiContainerTest, TheAppendChainReportsEachFailure) {
    TDWCluster w = PrivateCluster({TDRInt8()});
    // Kept so that the test can tell that the failed chain left the handle on the same object.
    TDImpPtr const before = w.GetTDImpPtr();
    CapturedReports reports;
    // The null element fails first with 1. That operator does not hand w on, so the valid Int32
    // meets a handle that refuses it with 42, and w still has its single element.
    w << TDW() << TDWInt32();
    // The null element's own report, then one of each operator.
    ASSERT_EQ(reports.count(), 3u);
    EXPECT_EQ(reports.all()[0].text, "Trying to append an invalid TD to a TDMultiContainer");
    EXPECT_EQ(reports.all()[1].text, "TDWMultiContainer::operator<<: AppendEltTD failed (1)");
    EXPECT_EQ(reports.all()[2].text, "TDWMultiContainer::operator<<: AppendEltTD failed (42)");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_EQ(w.GetTDImpPtr(), before);
    EXPECT_EQ(w.GetNumElts(), 1);
    // A chain that succeeds returns the handle itself.
    EXPECT_EQ(&(w << TDWInt16() << TDWInt32()), &w);
    EXPECT_EQ(w.GetNumElts(), 3);
}

// The hash starts from the base hash; for each index i the element's hash is added and the sum
// rotated left by i. For {a, b} that is h0 + ha rotated by 0, then plus hb rotated by 1.
TEST(TDMultiContainerTest, HashRotatesEachElementByItsIndex) {
    TDR const a = TDRInt16();
    TDR const b = TDRInt32(U("b"));
    TDR const c = TDRFloat64();
    uint32_t const h0 = ClusterImp(TDRCluster())->TDImp::GetHashValue();
    uint32_t const ha = HashOf(a);
    uint32_t const hb = HashOf(b);
    uint32_t const hc = HashOf(c);
    uint32_t const ab = TDUtilityRotateLeft(h0 + ha + hb, 1);
    EXPECT_EQ(HashOf(ClusterOf({a, b})), ab);
    // Index 0 rotates by nothing, so swapping the first two elements gives the same hash. Equal
    // hashes therefore do not prove equal types.
    EXPECT_EQ(HashOf(ClusterOf({b, a})), ab);
    EXPECT_EQ(HashOf(ClusterOf({a, b, c})), TDUtilityRotateLeft(ab + hc, 2));
    // An edit clears the cached hash.
    TDWCluster w = PrivateCluster({a, b});
    EXPECT_EQ(HashOf(w), ab);
    w.AppendEltTD(c);
    // The hash was read before the append, so a stale cached value would show up here as ab.
    EXPECT_EQ(HashOf(w), TDUtilityRotateLeft(ab + hc, 2));
    // Equal containers intern to one object; another order is another type.
    EXPECT_EQ(ClusterOf({a, b}), ClusterOf({a, b}));
    // These two share a hash, as shown above, so interning must also compare the elements in
    // order.
    EXPECT_NE(ClusterOf({a, b}), ClusterOf({b, a}));
}

TEST(TDMultiContainerTest, CloneAndCheckInAreDeep) {
    TDRCluster const inner = ClusterOf({TDRInt8(), TDRInt16(U("i"))});
    TDRCluster const outer = ClusterOf({TDRInt32(), inner}, "o");
    // Opening a writable handle on an interned cluster makes a private copy, and the nested
    // cluster is copied along with it rather than shared.
    TDWCluster w(outer);
    ASSERT_FALSE(w.IsEmpty());
    TDImp const* const innerCopy = ClusterImp(w)->GetEltTDImp(1u).get();
    EXPECT_FALSE(innerCopy->IsCheckedIn());
    EXPECT_NE(innerCopy, inner.GetTDImpPtr().get());
    EXPECT_TRUE(innerCopy->IsSameAs(*inner.GetTDImpPtr()));
    // Checking in the unedited copy leads back to the interned original, name "o" included.
    EXPECT_EQ(TDRCluster(w), outer);
    // Sorting: the element count first, then the elements in order.
    TDImp const* const one = Imp(ClusterOf({TDRInt8()}));
    TDImp const* const two = Imp(ClusterOf({TDRInt8(), TDRInt8()}));
    EXPECT_LT(one->CompareForSorting(two), 0);
    EXPECT_EQ(one->CompareForSorting(one), 0);
    // With equal counts the elements decide: Int8 sorts before Int16.
    EXPECT_LT(Imp(ClusterOf({TDRInt8()}))->CompareForSorting(Imp(ClusterOf({TDRInt16()}))), 0);
}

// Records each visited code; answers -1 for a nested cluster and stop for
// the code it is given.
struct Walk {
    std::vector<TDTypeCode> seen;
    TDTypeCode stopAt = 0;
    // While this is null it matches no visited node, so nothing is skipped.
    TDImp const* skip = nullptr;

    static int32_t Visit(TDImp* td, void* context) {
        auto* walk = static_cast<Walk*>(context);
        // Recorded before any decision, so the node that is skipped or that stops the walk still
        // appears in the list.
        walk->seen.push_back(td->GetTypeCode());
        if (td == walk->skip)
            return kTDSkipParts;
        // 5 is just a nonzero answer that the tests can recognise when Traverse returns it.
        return td->GetTypeCode() == walk->stopAt ? 5 : 0;
    }
};

TEST(TDMultiContainerTest, TraversalSkipsAndStops) {
    TDRCluster const inner = ClusterOf({TDRInt16(), TDRInt8()});
    TDRCluster const outer = ClusterOf({TDRInt32(), inner, TDRFloat64()});
    Walk skip;
    skip.skip = Imp(inner);
    EXPECT_EQ(Imp(outer)->Traverse(Walk::Visit, &skip, TDShouldRecurse_Always), 0);
    // A parent is visited before its parts. The inner cluster is seen, its 0x02 and 0x01 are not,
    // and the walk goes on to the 0x0A after it. Skipping is not passed on as the result.
    EXPECT_EQ(skip.seen, (std::vector<TDTypeCode>{0x50, 0x03, 0x50, 0x0A}));

    Walk stop;
    stop.stopAt = 0x02;
    // The nonzero answer comes from inside the nested cluster and ends both levels, so neither
    // 0x01 nor 0x0A is seen.
    EXPECT_EQ(Imp(outer)->Traverse(Walk::Visit, &stop, TDShouldRecurse_Always), 5);
    EXPECT_EQ(stop.seen, (std::vector<TDTypeCode>{0x50, 0x03, 0x50, 0x02}));

    Walk top;
    EXPECT_EQ(Imp(outer)->Traverse(Walk::Visit, &top, TDShouldRecurse_Never), 0);
    // The recursion test governs the parts alone; the root is visited even when it says never.
    EXPECT_EQ(top.seen, (std::vector<TDTypeCode>{0x50}));
}

TEST(TDSingleContainerTest, TheElementAndItsHandles) {
    TDImpPtr const td(new TestSingleImp);
    auto& single = static_cast<TestSingleImp&>(*td);
    // Taken while there is no element. It also fills the cached hash, so the sum below holds only
    // if setting the element clears that cache.
    uint32_t const h0 = single.GetHashValue();
    TDWInt32 mine(U("e"));
    ASSERT_EQ(single.SetEltTDImp(mine.GetTDImpPtr()), mgNoErr);
    EXPECT_NE(single.GetEltTDImpPtr(), mine.GetTDImpPtr());
    EXPECT_EQ(single.GetHashValue(), h0 + single.GetEltTDImp()->GetHashValue());
    // Unlike the multi container there is no count field, so the size is the base plus the
    // element.
    EXPECT_EQ(single.GetFlatTDSize(0), single.TDImp::GetFlatTDSize(0) + single.GetEltTDImp()->GetFlatTDSize(0));

    // Interned with its element, and the same as an equal one.
    TDRSingleContainer const r(CheckInTD(td.get()), 1);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_TRUE(r.GetEltTD().GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(r.GetEltTD(), TDR(TDRInt32(U("e"))));

    TDWSingleContainer w(td, 1);
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_FALSE(w.GetEltTDW().IsEmpty());
    EXPECT_EQ(w.SetEltTD(TDRInt8()), mgNoErr);
    // The handle and single refer to the same object, so the edit shows through both. The
    // checked-in Int8 is shared, not cloned.
    EXPECT_EQ(single.GetEltTDImpPtr(), TDRInt8().GetTDImpPtr());
    EXPECT_EQ(w.ClearEltTD(), mgNoErr);
    EXPECT_FALSE(single.GetEltTDImpPtr());
    EXPECT_EQ(single.GetHashValue(), h0);
    EXPECT_FALSE(single.CloneEltTD());
    EXPECT_TRUE(w.GetEltTDW().IsEmpty());
    EXPECT_EQ(TDRSingleContainer(CheckInTD(td.get()), 1).GetEltTD(), gNullTD);

    // Handles of the wrong level or state hold null.
    EXPECT_TRUE(TDRSingleContainer(td, 1).IsEmpty());
    EXPECT_TRUE(TDWSingleContainer(TDRCluster().GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRMultiContainer(r.GetTDImpPtr(), 1).IsEmpty());
    // The common container handle takes the descriptor that the multi container handle just
    // refused.
    EXPECT_FALSE(TDRContainer(r.GetTDImpPtr(), 1).IsEmpty());
    TDWSingleContainer none;
    EXPECT_EQ(none.SetEltTD(TDRInt8()), bogusError);
    EXPECT_EQ(none.ClearEltTD(), bogusError);
    EXPECT_EQ(TDRSingleContainer().GetEltTD(), gNullTD);
}

}  // namespace ZB_FILE_LOCAL
