// Object-reference refnums: the predicates, the handles and their narrowing,
// the flat constructor, and the comparison of two such types.
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/ObjectClassTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Either flag alone turns the result for kControlClass against kDerivedControlClass from 0x40 into
// 0x10, as RefnumComparisonOfTheIdentities checks.
constexpr int32_t kCmpRelaxed = 0x2000;
constexpr int32_t kCmpNoBit2 = 0x40000;

// Yields null when the handle is empty or holds another kind of descriptor, so callers assert the
// result before using it. The pointer is borrowed: the handle passed in has to outlive its use.
TDZBObjRefnumImp const* Imp(TDR const& td) {
    return dynamic_cast<TDZBObjRefnumImp const*>(td.GetTDImpPtr().get());
}

// A descriptor without identity.
TDImpPtr Bare() {
    // Each call allocates a new object, so two calls give two distinct descriptors that both lack
    // an identity.
    return TDImpPtr(new TDZBObjRefnumImp(TDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr));
}

using TDZBObjRefnumTest = ObjectClassTest;

TEST_F(TDZBObjRefnumTest, PredicatesForwardToTheIdentity) {
    // This handle owns the object that b refers to, so it has to stay in scope for the checks
    // below.
    TDImpPtr const bare = Bare();
    auto const& b = static_cast<TDZBObjRefnumImp const&>(*bare);
    EXPECT_TRUE(b.IsZBObjRef());
    EXPECT_TRUE(b.IsContainerRef());
    // These predicates depend on the class of the identity. Without one the class id reads as 0
    // and none of them holds, while the two above still do.
    EXPECT_FALSE(b.IsZBObjAppRef() || b.IsZBObjVIRef() || b.IsZBObjStrictVIRef() || b.IsZBObjControlRef() ||
                 b.IsZBObjStrictControlRef() || b.IsZBObjProjectRef() || b.IsZBObjSceneRef() ||
                 b.IsZBObjZBTargetRef());
    EXPECT_EQ(b.GetClassId(), 0);
    EXPECT_FALSE(b.HasHighClassId());
    // The flags stand in the order in which the loop checks them. A strict type adds a flag and
    // does not replace the plain one: class 2 with a function type is both vi and strictVI, and
    // kControlClass is strictControl only in the row that has a contained type.
    struct Case {
        TDRZBObjRefnum td;
        bool app, vi, strictVI, control, strictControl, project, scene, target;
    } const cases[] = {
        {TDRZBObjRefnum(1), true, false, false, false, false, false, false, false},
        {TDRZBObjRefnum(2, FromFlat(Function({I32()})), nullptr), false, true, true, false, false, false, false, false},
        {TDRZBObjRefnum(kControlClass, FromFlat(I32()), nullptr), false, false, false, true, true, false, false, false},
        {TDRZBObjRefnum(kControlClass), false, false, false, true, false, false, false, false},
        {TDRZBObjRefnum(96), false, false, false, false, false, true, false, false},
        {TDRZBObjRefnum(112), false, false, false, false, false, false, true, false},
        {TDRZBObjRefnum(91), false, false, false, false, false, false, false, true},
    };
    for (Case const& c : cases) {
        TDZBObjRefnumImp const* const t = Imp(c.td);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->IsZBObjAppRef(), c.app) << t->GetClassId();
        EXPECT_EQ(t->IsZBObjVIRef(), c.vi) << t->GetClassId();
        EXPECT_EQ(t->IsZBObjStrictVIRef(), c.strictVI) << t->GetClassId();
        EXPECT_EQ(t->IsZBObjControlRef(), c.control) << t->GetClassId();
        EXPECT_EQ(t->IsZBObjStrictControlRef(), c.strictControl) << t->GetClassId();
        EXPECT_EQ(t->IsZBObjProjectRef(), c.project) << t->GetClassId();
        EXPECT_EQ(t->IsZBObjSceneRef(), c.scene) << t->GetClassId();
        EXPECT_EQ(t->IsZBObjZBTargetRef(), c.target) << t->GetClassId();
    }
}

TEST_F(TDZBObjRefnumTest, ConstructorsOfTheHandles) {
    // Comparing the pointers and not the handles shows that both constructors end at the same
    // interned descriptor.
    EXPECT_EQ(TDRZBObjRefnum().GetTDImpPtr(), TDRZBObjRefnum(3).GetTDImpPtr());
    EXPECT_EQ(TDRZBObjRefnum().GetClassId(), 3);
    // A void strict type is not stored; the name is the only difference.
    TDR const voidTD = FromFlat(Desc(0x00));
    ASSERT_TRUE(voidTD.IsVoid());
    TDRZBObjRefnum const named(2, voidTD, reinterpret_cast<unsigned char const*>("ref"));
    EXPECT_FALSE(named.GetRIDo().GetContainedTD().GetTDImpPtr());
    EXPECT_TRUE(named.HasName());
    EXPECT_NE(named, TDRZBObjRefnum(2));
    // The writable handle takes the name off its own descriptor, and named keeps its name. What
    // remains equals the plain class 2 refnum, so the void strict type left no trace.
    TDW unnamed(named);
    ASSERT_EQ(unnamed.RemoveName(), mgNoErr);
    EXPECT_EQ(TDR(unnamed), TDRZBObjRefnum(2));
    // An empty or null name sets none.
    for (unsigned char const* name : {reinterpret_cast<unsigned char const*>(""), static_cast<unsigned char const*>(nullptr)}) {
        EXPECT_EQ(TDRZBObjRefnum(2, TDR(), name), TDRZBObjRefnum(2));
        EXPECT_FALSE(TDWZBObjRefnum(2, TDR(), name).HasName());
    }
    // With type code and class name.
    CPStrList name;
    SetSegments(&name, {"lib", "X"});
    TDRZBObjRefnum const external(kControlClass, FromFlat(I32()), 0x5A425843, name, nullptr);
    EXPECT_EQ(external.GetRIDo().GetClassTypeCode(), 0x5A425843u);
    EXPECT_TRUE(external.GetRIDo().GetClassName() == name);
    // Flattening and reading back has to preserve the class id, strict type, type code and class
    // name, or the two would differ.
    EXPECT_EQ(FromFlat(FlatOf(external)), external);
    // Writable: private, then the interned equal.
    TDWZBObjRefnum const w(kControlClass, FromFlat(I32()), 0x5A425843, name, nullptr);
    EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
    // Making a read-only handle from the private descriptor finds the interned equal, so both
    // handles share one object.
    EXPECT_EQ(TDRZBObjRefnum(w).GetTDImpPtr(), external.GetTDImpPtr());
    // Converting from a read-only handle makes a private copy. Narrowing a bare TDImpPtr does not
    // copy, as the next test shows.
    TDWZBObjRefnum const copy(external);
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_FALSE(copy.GetTDImpPtr()->IsCheckedIn());
    EXPECT_TRUE(TDWZBObjRefnum(FromFlat(I32())).IsEmpty());
    EXPECT_TRUE(TDWZBObjRefnum(TDR()).IsEmpty());
}

TEST_F(TDZBObjRefnumTest, NarrowingKeepsOnlyObjectReferencesInTheirState) {
    // Both descriptors have class 2 and differ only in state: this one is checked in, the next is
    // private.
    TDRZBObjRefnum const interned(2);
    TDWZBObjRefnum const priv(2);
    struct Case {
        char const* what;
        TDImpPtr td;
        // With 0 both handles stay empty, even for a descriptor that would otherwise fit.
        int32_t accept;
        bool readOnly;
        bool writable;
    } const cases[] = {
        {"interned", interned.GetTDImpPtr(), 1, true, false},
        {"private", priv.GetTDImpPtr(), 1, false, true},
        {"accept 0", interned.GetTDImpPtr(), 0, false, false},
        {"queue refnum", FromFlat(Refnum(18, I32())).GetTDImpPtr(), 1, false, false},
        {"no descriptor", TDImpPtr(), 1, false, false},
    };
    for (Case const& c : cases) {
        // Each handle type takes a descriptor only in its own state: the interned one fills the
        // read-only handle and leaves the writable one empty, and the private one does the
        // reverse.
        EXPECT_EQ(!TDRZBObjRefnum(c.td, c.accept).IsEmpty(), c.readOnly) << c.what;
        EXPECT_EQ(!TDWZBObjRefnum(c.td, c.accept).IsEmpty(), c.writable) << c.what;
    }
}

TEST_F(TDZBObjRefnumTest, TheFlatConstructorTakesOnlyObjectReferences) {
    // The payload opens with the class id, 0x0002, which the loop reads back as 2. The "cut short"
    // row drops the two zero bytes that follow it.
    Bytes const vi = Refnum(8, {0x00, 0x02, 0x00, 0x00});
    struct Case {
        char const* what;
        Bytes flat;
        bool kept;
    } const cases[] = {
        {"a VI reference", vi, true},
        {"behind a typedef", Typedef(vi, 4, "ref.ctl"), true},
        {"a queue refnum", Refnum(18, I32()), false},
        {"a number", I32(), false},
        {"cut short", Bytes(vi.begin(), vi.end() - 2), false},
    };
    for (Case const& c : cases) {
        // The iterator is given a raw pointer into this buffer, so the buffer has to live until
        // both handles are built.
        Bytes bytes = c.flat;
        // Being const, the iterator can serve both constructors from the same starting position.
        TDIter const it(bytes.data(), static_cast<uint32_t>(bytes.size()));
        TDRZBObjRefnum const r(it, nullptr, 0);
        TDWZBObjRefnum const w(it, nullptr, 0);
        EXPECT_EQ(!r.IsEmpty(), c.kept) << c.what;
        EXPECT_EQ(!w.IsEmpty(), c.kept) << c.what;
        // The checks below dereference the descriptor, which a rejected input does not have.
        if (r.IsEmpty())
            continue;
        EXPECT_TRUE(r.GetTDImpPtr()->IsCheckedIn()) << c.what;
        EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn()) << c.what;
        EXPECT_EQ(r.GetClassId(), 2) << c.what;
        EXPECT_EQ(r, FromFlat(c.flat)) << c.what;
    }
    // The name follows the identity, whose void strict type and class name
    // are walked over.
    Bytes const named = Named(Refnum(8, Cat({{0x00, 0x02, 0x00, 0x03}, Desc(0x00), {0x00, 0x00, 0x00, 0x02, 0x04},
                                             {'Z', 'B', 'X', 'C', 0x01, 'a', 0x00}})),
                              "ref");
    // Had the strict type or the class name been skipped by the wrong length, the reader would
    // look for the name "ref" at the wrong offset.
    TDR const read = FromFlat(named);
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_TRUE(read.HasName());
    EXPECT_EQ(TDRZBObjRefnum(read.GetTDImpPtr(), 1).GetRIDo().GetClassName().Count(), 1);
    EXPECT_EQ(FromFlat(FlatOf(read)), read);
    Bytes wrapped = Typedef(vi, 4, "ref.ctl");
    EXPECT_TRUE(TDRZBObjRefnum(TDIter(wrapped.data(), static_cast<uint32_t>(wrapped.size())), nullptr, 0).HasTypedef());
}

TEST_F(TDZBObjRefnumTest, RefnumComparisonOfTheIdentities) {
    TDRZBObjRIDo const parent(kControlClass, TDR());
    TDRZBObjRIDo const child(kDerivedControlClass, TDR());
    // The two registrations place kDerivedControlClass under kControlClass, and kControlClass
    // under an empty identity. This is the hierarchy in which p and c are compared.
    RegisteredClass const owned(child, parent);
    RegisteredClass const root(parent, TDROMId());
    TDRZBObjRefnum const p(kControlClass);
    TDRZBObjRefnum const c(kDerivedControlClass);
    TDImpPtr const bare = Bare();
    // The casts are unchecked and x is dereferenced, so each row has to supply refnum descriptors
    // and a non-null x.
    auto cmp = [](TDImpPtr const& x, TDImpPtr const& y, int32_t flags) {
        return static_cast<TDRefnumImp const&>(*x).RefnumCmpTD(static_cast<TDRefnumImp const*>(y.get()), flags);
    };
    // A missing identity on either side gives 0x100, even when both lack one, so two bare
    // descriptors do not count as equal. An identity of another refnum kind gives 0x4000.
    struct Case {
        char const* what;
        TDImpPtr x;
        TDImpPtr y;
        int32_t flags;
        int32_t result;
    } const cases[] = {
        {"this without identity", bare, p.GetTDImpPtr(), 0, 0x100},
        {"the other without", p.GetTDImpPtr(), bare, 0, 0x100},
        {"neither", bare, Bare(), 0, 0x100},
        {"equal parts", p.GetTDImpPtr(), TDRZBObjRefnum(kControlClass).GetTDImpPtr(), 0, 0},
        {"mode 1", p.GetTDImpPtr(), c.GetTDImpPtr(), 0, 0x40},
        {"mode 3 by 0x2000", p.GetTDImpPtr(), c.GetTDImpPtr(), kCmpRelaxed, 0x10},
        {"mode 3 by 0x40000", p.GetTDImpPtr(), c.GetTDImpPtr(), kCmpNoBit2, 0x10},
        {"another kind's identity", p.GetTDImpPtr(), FromFlat(Refnum(18, I32())).GetTDImpPtr(), 0, 0x4000},
    };
    for (Case const& k : cases)
        EXPECT_EQ(cmp(k.x, k.y, k.flags), k.result) << k.what;
    // Through the descriptor comparison.
    EXPECT_EQ(p.CmpTD(TDRZBObjRefnum(kControlClass), 0), 0);
    // The flags have to reach the identity comparison unchanged: 0x10 is the result of the same
    // pair in the table, where flags of 0 give 0x40.
    EXPECT_EQ(p.CmpTD(c, kCmpRelaxed), 0x10);
}

TEST_F(TDZBObjRefnumTest, IdentityAndClassIdOfTheHandles) {
    TDRZBObjRefnum const null(TDImpPtr(), 1);
    ASSERT_TRUE(null.IsEmpty());
    // Even an empty handle returns a usable identity, with class id 0 and no contained type.
    // Repeated calls on the read-only handle return the same object.
    TDRZBObjRIDo const first = null.GetRIDo();
    ASSERT_TRUE(first.HasRIDo());
    EXPECT_EQ(first.GetClassId(), 0);
    EXPECT_FALSE(first.GetContainedTD().GetTDImpPtr());
    EXPECT_EQ(null.GetRIDo().GetTDOMIdImpPtr(), first.GetTDOMIdImpPtr());
    // The writable handle gets an identity apart from the shared one, so a change to it does not
    // show up in the identity that read-only handles return.
    TDWZBObjRIDo const fresh = TDWZBObjRefnum(TDImpPtr(), 1).GetRIDo();
    ASSERT_TRUE(fresh.HasRIDo());
    EXPECT_EQ(fresh.GetClassId(), 0);
    EXPECT_NE(fresh.GetTDOMIdImpPtr(), first.GetTDOMIdImpPtr());
    EXPECT_EQ(null.GetClassId(), 0);
    EXPECT_FALSE(null.HasHighClassId());
    // The limit lies between 16383 (0x3FFF) and 16384 (0x4000), and the class id itself still
    // comes back whole above it.
    EXPECT_FALSE(TDRZBObjRefnum(16383).HasHighClassId());
    EXPECT_TRUE(TDRZBObjRefnum(16384).HasHighClassId());
    EXPECT_EQ(TDRZBObjRefnum(16384).GetClassId(), 16384);
    // The writable handle's identity changes the descriptor.
    TDWZBObjRefnum const w(2);
    // A const handle does not protect the descriptor: the identity returned here is the one inside
    // it, so the class changes from 2 to kControlClass. Interning w afterwards finds the
    // descriptor built with that class directly.
    w.GetRIDo().SetClassId(kControlClass);
    EXPECT_EQ(w.GetClassId(), kControlClass);
    EXPECT_EQ(TDRZBObjRefnum(w), TDRZBObjRefnum(kControlClass));
}

TEST_F(TDZBObjRefnumTest, RefnumFactoriesBuildTheKind) {
    TDRZBObjRIDo const id(2, FromFlat(Function({I32()})));
    TDRRefnum const r(id);
    // A non-null result proves that the general refnum handle built an object-reference descriptor
    // from the identity alone.
    ASSERT_NE(Imp(r), nullptr);
    EXPECT_EQ(r, TDRZBObjRefnum(2, FromFlat(Function({I32()})), nullptr));
    // The bytes start directly with the refnum kind, 8, followed by class id 1 and two zero bytes,
    // as in the payloads passed to Refnum above.
    Bytes const flat = {0x00, 0x08, 0x00, 0x01, 0x00, 0x00};
    TDRRefnum const fromFlat(flat.data(), flat.data() + flat.size(), nullptr, 0);
    EXPECT_EQ(fromFlat, TDRZBObjRefnum(1));
}

}  // namespace ZB_FILE_LOCAL
