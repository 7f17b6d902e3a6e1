// The twelve simple refnum kinds: handles, predicates, flat forms, copies and
// which factories build each kind.
#include <gtest/gtest.h>

#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDSimpleRefnumKinds.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;
using Predicate = bool (TDImp::*)() const;

// Every refnum kind predicate.
#define TD_LIST_SIMPLE_PREDICATE(Name, kind, Predicate, ...) &TDImp::Predicate,
// Each table row leaves "&TDImp::X," with its comma, so the list runs on into the five predicates
// added by hand. Those five are here so that a simple kind which also answered to one of them
// would fail the loop in CheckKind.
std::vector<Predicate> const kKindPredicates = {
    TD_SIMPLE_REFNUM_KINDS(TD_LIST_SIMPLE_PREDICATE) & TDImp::IsDataLogRef, &TDImp::IsNotifierRef,
    &TDImp::IsQueueRef, &TDImp::IsUserEventRef, &TDImp::IsFIFORef};
#undef TD_LIST_SIMPLE_PREDICATE

// What each factory is expected to do with the kind: build a descriptor from flat descriptor data,
// from a flat identity, or from an identity handle. The fields are filled by position from the
// last three columns of the kinds table, so their order has to follow those columns.
struct KindColumns {
    bool byDescriptors;
    bool byFlatRIDo;
    bool byRIDoHandle;
};

// The kind as a big-endian word, the whole flat identity of a simple kind: 34 gives {0x00, 0x22}.
Bytes KindWord(uint16_t kind) {
    return {static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind)};
}

// The cases of one kind, its handles R and W.
template <class R, class W>
void CheckKind(uint16_t kind, Predicate own, KindColumns columns) {
    using Imp = typename R::Imp;
    // The same checks run for each row of the table, so a failure has to carry the kind to be
    // traceable.
    SCOPED_TRACE(kind);
    R const r1, r2;
    W const w1, w2;
    ASSERT_FALSE(r1.IsEmpty());
    ASSERT_FALSE(w1.IsEmpty());
    EXPECT_EQ(r1, r2) << "one interned default descriptor";
    EXPECT_FALSE(w1 == w2) << "a private descriptor each";
    TDImp const& td = *r1.GetTDImpPtr();
    EXPECT_TRUE(td.IsCheckedIn());
    EXPECT_FALSE(w1.GetTDImpPtr()->IsCheckedIn());
    EXPECT_FALSE(td.HasName());
    EXPECT_FALSE(td.HasTypedef());
    EXPECT_TRUE(td.IsRefnum());
    // Demands true of the kind's own predicate and false of all others, so a predicate that
    // answers for two kinds fails here.
    for (Predicate const p : kKindPredicates)
        EXPECT_EQ((td.*p)(), p == own);
    EXPECT_EQ(TDRRefnum(r1.GetTDImpPtr(), 1).GetRIDoKind(), kind);
    // Size 6, code 0x70 and the kind, all big-endian words: kind 16 ends in 0x00, 0x10.
    EXPECT_EQ(FlatOf(r1), Bytes({0x00, 0x06, 0x00, 0x70, static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind)}));

    // Keeping constructors: the state, the kind and the flag.
    EXPECT_TRUE(R(w1.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(W(r1.GetTDImpPtr(), 1).IsEmpty());
    // A second argument of 0 empties the handle even where state and kind both fit.
    EXPECT_TRUE(R(r1.GetTDImpPtr(), 0).IsEmpty());
    EXPECT_TRUE(W(w1.GetTDImpPtr(), 0).IsEmpty());
    EXPECT_EQ(R(r1.GetTDImpPtr(), 1), r1);
    EXPECT_EQ(W(w1.GetTDImpPtr(), 1), w1);
    // Kind 2 is set against the generic refnum and the others against the byte stream one, so that
    // the foreign descriptor is not of the kind under test.
    TDImpPtr const otherKind = kind == 2 ? TDRGenericRefnum().GetTDImpPtr() : TDRByteStreamRefnum().GetTDImpPtr();
    EXPECT_TRUE(R(otherKind, 1).IsEmpty());
    // W takes private descriptors only. The foreign one is cloned first so that the refusal comes
    // from its kind and not from its being interned.
    EXPECT_TRUE(W(CloneTD(otherKind.get()), 1).IsEmpty());
    EXPECT_TRUE(R(FromFlat(I32()).GetTDImpPtr(), 1).IsEmpty());

    // Flat forms: the kind behind typedef wrappers, the typedef kept.
    Bytes wrapped = Typedef(Typedef(Refnum(kind), 7, "inner.ctl"), 9, "outer.ctl");
    R const read(It(wrapped), 0);
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_TRUE(read.HasTypedef());
    EXPECT_TRUE(read.GetTDImpPtr()->IsCheckedIn());
    EXPECT_NE(dynamic_cast<Imp const*>(read.GetTDImpPtr().get()), nullptr);
    // With a single wrapper the flat form must come back byte for byte, typedef included.
    Bytes once = Typedef(Refnum(kind), 7, "inner.ctl");
    EXPECT_EQ(FlatOf(R(It(once), 0)), once);
    // Kind 16 serves as the foreign kind, and 19 stands in when 16 itself is under test.
    Bytes another = Refnum(kind == 16 ? 19 : 16);
    EXPECT_TRUE(R(It(another), 0).IsEmpty());
    Bytes number = I32();
    EXPECT_TRUE(W(It(number), 0).IsEmpty());

    // NewInstance of a named descriptor: unnamed, private, of the class.
    R const named(U("named"));
    // Without a name on the source, the missing name of the blank instance below would prove
    // nothing.
    ASSERT_TRUE(named.HasName());
    TDImpPtr const blank = named.GetTDImpPtr()->NewInstance();
    ASSERT_TRUE(blank);
    EXPECT_NE(dynamic_cast<Imp const*>(blank.get()), nullptr);
    EXPECT_FALSE(blank->HasName());
    EXPECT_FALSE(blank->HasTypedef());
    EXPECT_FALSE(blank->IsCheckedIn());
    EXPECT_EQ(blank->GetRIDoKind(), kind);

    // Check-in and clone conversions.
    EXPECT_EQ(w1.CheckIn(), r1);
    W const clone = r1.Clone();
    ASSERT_FALSE(clone.IsEmpty());
    // Both are private descriptors of one kind and still unequal, so Clone made a new descriptor.
    EXPECT_FALSE(clone == w1);
    EXPECT_FALSE(clone.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(clone.GetTDImpPtr()->GetRIDoKind(), kind);
    EXPECT_TRUE(R(r1.GetTDImpPtr(), 1).GetTDImpPtr()->IsCheckedIn()) << "the source is unchanged";
    // A null descriptor gives an empty handle, and converting an empty handle gives another empty
    // one.
    EXPECT_TRUE(W(TDImpPtr(), 1).CheckIn().IsEmpty());
    EXPECT_TRUE(R(TDImpPtr(), 1).Clone().IsEmpty());

    // The factories.
    Bytes const word = KindWord(kind);
    TDImpPtr const fromRIDo = ConstructRefnumFromRIDo(word.data(), word.data() + word.size(), nullptr, 0);
    EXPECT_EQ(static_cast<bool>(fromRIDo), columns.byFlatRIDo);
    if (fromRIDo) {
        EXPECT_NE(dynamic_cast<Imp const*>(fromRIDo.get()), nullptr);
    }
    // Capturing starts after the flat identity was tried, so the count belongs to the handle
    // factory: one report for a refusal, none for a success.
    CapturedReports reports;
    TDROMId const rido(TDOMIdImpPtr(new TDBasicRIDoImp(kind)));
    TDImpPtr const fromHandle = ConstructRefnumFromTDROMId(rido);
    EXPECT_EQ(static_cast<bool>(fromHandle), columns.byRIDoHandle);
    EXPECT_EQ(reports.count(), columns.byRIDoHandle ? 0u : 1u);
    // A private one: an interned one may be that of another class of the kind.
    TDW const fromFlat = Private(Refnum(kind));
    EXPECT_EQ(!fromFlat.IsEmpty(), columns.byDescriptors);
    if (!fromFlat.IsEmpty()) {
        EXPECT_NE(dynamic_cast<Imp const*>(fromFlat.GetTDImpPtr().get()), nullptr);
    }
}

TEST(TDSimpleRefnumKindsTest, EveryKindFollowsThePatternOfItsRow) {
    // The interned descriptors are the kinds' own, not equal ones of another
    // class that earlier tests left.
    CollectUnheldTypes();
// The name is pasted into both handle classes, so UDPNetConn stands for TDRUDPNetConnRefnum and
// TDWUDPNetConnRefnum. A row added to the table is tested without a change here.
#define TD_CHECK_SIMPLE_KIND(Name, kind, Predicate, byDescriptors, byFlatRIDo, byRIDoHandle) \
    CheckKind<TDR##Name##Refnum, TDW##Name##Refnum>(kind, &TDImp::Predicate, {byDescriptors, byFlatRIDo, byRIDoHandle});
    TD_SIMPLE_REFNUM_KINDS(TD_CHECK_SIMPLE_KIND)
#undef TD_CHECK_SIMPLE_KIND
}

TEST(TDSimpleRefnumKindsTest, FlatFormsGoOnlyToTheirOwnKind) {
    // Six bytes in all, code 0x70, kind 0x10, which is 16.
    Bytes udp = {0x00, 0x06, 0x00, 0x70, 0x00, 0x10};
    TDRUDPNetConnRefnum const read(It(udp), 0);
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_TRUE(read.IsUDPNetConnRef());
    EXPECT_FALSE(read.HasName());
    EXPECT_EQ(read, TDRUDPNetConnRefnum());
    // The data are well formed; the kind alone makes this handle refuse them.
    EXPECT_TRUE(TDRIrdaNetConnRefnum(It(udp), 0).IsEmpty());
    EXPECT_TRUE(TDRIrdaNetConnRefnum(TDRUDPNetConnRefnum().GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRGenericRefnum(TDRByteStreamRefnum().GetTDImpPtr(), 1).IsEmpty());

    // The value reference: its own handles read it, the factory refuses it.
    Bytes varVal = Refnum(32);
    TDRVarValRefnum const value(It(varVal), 0);
    ASSERT_FALSE(value.IsEmpty());
    EXPECT_TRUE(value.IsVarValRef());
    CapturedReports reports;
    EXPECT_TRUE(FromFlat(varVal).IsEmpty());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_TRUE(reports.contains("ConstructEltTD(): refnum kind 32 is invalid."));

    // VOXL file: built from flat descriptors, not from identities.
    TDW const voxl = Private(Refnum(34));
    EXPECT_NE(dynamic_cast<TDVOXLFileRefnumImp const*>(voxl.GetTDImpPtr().get()), nullptr);
    // 0x22 is 34, the kind that was just built from a flat descriptor.
    Bytes const word = {0x00, 0x22};
    EXPECT_FALSE(ConstructRefnumFromRIDo(word.data(), word.data() + word.size(), nullptr, 0));
}

}  // namespace ZB_FILE_LOCAL
