// The refnum factories by kind and the refnum handles: what each factory
// builds, the conversion of old VISA and IVI identities, the keeping
// constructors and the identity of writable handles.
#include <gtest/gtest.h>

#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/RefnumTestKinds.h"

namespace ZB_FILE_LOCAL {

// Builds refnum descriptors from flat identities, identity handles and existing descriptors, and
// checks which kind of handle ends up holding the result. The fixture registers kind 18 for both
// factories and kind 22 for the handle factory alone, while kinds without a class, such as 6, show
// the refusals. Read-only handles lead to interned descriptors that equal identities share,
// writable handles to private ones, so the checks often compare addresses and not just values.
// Tests that convert old data install fake services and read their static fields afterwards.
TDRefnumKindClass QueueClass() {
    TDRefnumKindClass cls;
    cls.fromRIDo = [](TDOMIdImpPtr const& rido) { return TDImpPtr(new TestRefnumImp(rido)); };
    cls.byFlatRIDo = true;
    cls.byRIDoHandle = true;
    return cls;
}

// The fixture passes the address of this object on, so it lives at namespace scope and outlasts
// the registrations made for a test.
TDRefnumKindClass const kQueueClass = QueueClass();

class TDRefnumHandlesTest : public testing::Test {
protected:
    ScopedSimpleTestKinds const m_simple;
    ScopedRefnumKind const m_queue{18, &kQueueClass};
    ScopedRIDoKind const m_queueRIDo{18, &kTestRIDoClass};
    // Registers the refnum class but no identity class for kind 22. A test that needs flat
    // identities of that kind adds the identity class itself.
    ScopedRefnumKind const m_samplix{22, &kTestHandleOnlyClass};

    // The default version lies past the last one whose identities are converted, so the bytes are
    // taken in their current form.
    static TDImpPtr FromFlatRIDo(Bytes const& b, uint32_t version = 0x08208002) {
        return ConstructRefnumFromRIDo(b.data(), b.data() + b.size(), nullptr, version);
    }
    static TDRRefnum ReadOnly(Bytes const& b, uint32_t version) {
        return TDRRefnum(b.data(), b.data() + b.size(), nullptr, version);
    }
    // Checks a new identity in and returns the interned one, so two calls with the same value give
    // the same address. The pointer comparisons in the tests rest on this.
    static TDROMId Queue(uint16_t value) { return TDROMId(TDOMIdImpPtr(new TestRIDoImp(18, value))->CheckIn()); }
};

TEST_F(TDRefnumHandlesTest, ReadOnlyHandlesShareTheInternedDescriptorWritableOnesGetTheirOwn) {
    TDRRefnum const r1(Queue(3));
    TDRRefnum const r2(Queue(3));
    ASSERT_FALSE(r1.IsEmpty());
    EXPECT_EQ(r1, r2);
    EXPECT_TRUE(r1.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(r1.GetRIDoKind(), 18);
    EXPECT_EQ(r1.GetRIDo().GetTDOMIdImpPtr().get(), Queue(3).GetTDOMIdImpPtr().get());
    TDWRefnum const w1(Queue(3));
    TDWRefnum const w2(Queue(3));
    ASSERT_FALSE(w1.IsEmpty());
    // Equal identities still give two descriptors here, since a change through one writable handle
    // must not show in the other.
    EXPECT_NE(w1.GetTDImpPtr().get(), w2.GetTDImpPtr().get());
    EXPECT_FALSE(w1.GetTDImpPtr()->IsCheckedIn());
    EXPECT_TRUE(TDRRefnum(TDROMId()).IsEmpty());
    EXPECT_TRUE(TDWRefnum(TDROMId()).IsEmpty());
}

TEST_F(TDRefnumHandlesTest, EachFactoryBuildsTheKindsOfItsColumn) {
    // The two flags say which factory knows the kind. Kind 0 is built from flat data alone, kind
    // 22 from an identity handle alone, and kind 34 by neither.
    struct Case {
        uint16_t kind;
        bool byFlat;
        bool byHandle;
    } const cases[] = {{0, true, false}, {4, true, true}, {5, true, true}, {18, true, true},
                       {22, false, true}, {34, false, false}};
    ScopedRIDoKind const samplixRIDo(22, &kTestRIDoClass);
    for (Case const& c : cases) {
        // Kinds 18 and 22 use the test identity; the other rows get a basic identity made from the
        // bare kind number.
        TDOMIdImpPtr const rido = c.kind == 18 || c.kind == 22 ? TDOMIdImpPtr(new TestRIDoImp(c.kind))
                                                               : TDRBasicRIDo(uint32_t{c.kind}).GetTDOMIdImpPtr();
        ASSERT_TRUE(rido) << c.kind;
        Bytes flat(static_cast<size_t>(rido->GetFlatTDSize(0)), 0);
        rido->MakeFlatTD(flat.data(), 0, 0);
        TDImpPtr const byFlat = FromFlatRIDo(flat);
        EXPECT_EQ(static_cast<bool>(byFlat), c.byFlat) << c.kind;
        if (byFlat) {
            EXPECT_EQ(byFlat->GetRIDoKind(), c.kind);
            EXPECT_FALSE(byFlat->IsCheckedIn());
            EXPECT_FALSE(byFlat->HasName());
        }
        // Capturing starts after the flat factory has run, so the counts below belong to the
        // handle factory. Kind 0, for example, must leave exactly one report naming rido kind 0.
        CapturedReports reports;
        TDImpPtr const byHandle = ConstructRefnumFromTDROMId(TDROMId(rido));
        EXPECT_EQ(static_cast<bool>(byHandle), c.byHandle) << c.kind;
        if (byHandle) {
            EXPECT_EQ(byHandle->GetRIDoKind(), c.kind);
            EXPECT_EQ(AsRefnumImp(byHandle.get())->GetRIDo().get(), rido.get()) << "the descriptor shares it";
            EXPECT_EQ(reports.count(), 0u);
        } else {
            ASSERT_EQ(reports.count(), 1u);
            EXPECT_EQ(reports.last().text,
                      "TDWRefnum(): for rido kind " + std::to_string(c.kind) + " is unimplemented");
            EXPECT_EQ(reports.last().level, kDWarnInternal);
            EXPECT_EQ(reports.last().file, "typedesc/TDRefnum");
        }
    }
    // No identity, or one without room for its kind.
    EXPECT_FALSE(FromFlatRIDo({0, 6}));
    EXPECT_FALSE(FromFlatRIDo({0}));
    EXPECT_FALSE(ConstructRefnumFromTDROMId(TDROMId()));
}

TEST_F(TDRefnumHandlesTest, OldVisaAndIVIIdentitiesAreConvertedRestoringThePreviousVersion) {
    FakeRefnumServices const services;
    // The first two bytes hold the kind, big-endian, here 6. A copy is kept to show that the
    // conversion leaves the caller's bytes as they were.
    Bytes const original = {0, 6, 3, 'a', 'b', 'c'};
    Bytes const flat = original;
    // 0x08002125 is still converted and 0x08002126, used further down, is not, so the two calls
    // enclose the limit from both sides.
    TDRRefnum const converted = ReadOnly(flat, 0x08002125);
    ASSERT_FALSE(converted.IsEmpty());
    EXPECT_EQ(converted.GetRIDoKind(), 4);
    EXPECT_EQ(converted, TDRTestOccurrenceRefnum());
    // The conversion runs with the version of the data set, and the value before it, 0x08208002,
    // is put back afterwards.
    EXPECT_EQ(FakeRefnumServices::versionsSeenByMutation, std::vector<int32_t>{0x08002125});
    EXPECT_EQ(FakeRefnumServices::previousVersion, 0x08208002);
    EXPECT_EQ(flat, original);
    Bytes const ivi = {0, 10, 1, 'x'};
    EXPECT_FALSE(ReadOnly(ivi, 0x08002000).IsEmpty());
    // A failed conversion: null, the setting restored all the same.
    FakeRefnumServices::mutateResult = 9;
    // The list gathers versions over several calls, so it is emptied before a step that must show
    // its own calls alone.
    FakeRefnumServices::versionsSeenByMutation.clear();
    EXPECT_TRUE(ReadOnly(flat, 0x08002125).IsEmpty());
    EXPECT_EQ(FakeRefnumServices::versionsSeenByMutation, std::vector<int32_t>{0x08002125});
    EXPECT_EQ(FakeRefnumServices::previousVersion, 0x08208002);
    // The current form is passed on as it is: kind 6 has no class.
    FakeRefnumServices::versionsSeenByMutation.clear();
    EXPECT_TRUE(ReadOnly(flat, 0x08002126).IsEmpty());
    EXPECT_TRUE(FakeRefnumServices::versionsSeenByMutation.empty());
    // Other kinds of old data are not converted; nor by the writable handle.
    TDRRefnum const tcp = ReadOnly({0, 5}, 0x08002125);
    EXPECT_EQ(tcp.GetRIDoKind(), 5);
    EXPECT_TRUE(tcp.GetTDImpPtr()->IsCheckedIn());
    EXPECT_TRUE(FakeRefnumServices::versionsSeenByMutation.empty());
    // Without conversion the identity keeps kind 6, for which no class is registered, and the
    // writable handle stays empty.
    EXPECT_TRUE(TDWRefnum(flat.data(), flat.data() + flat.size(), nullptr, 0x08002125).IsEmpty());
    EXPECT_TRUE(FakeRefnumServices::versionsSeenByMutation.empty());
}

TEST_F(TDRefnumHandlesTest, NullHandlesAnswerKind35AndNoIdentity) {
    TDRRefnum const r;
    TDWRefnum const w;
    EXPECT_EQ(r.GetRIDoKind(), 35);
    EXPECT_EQ(w.GetRIDoKind(), 35);
    EXPECT_TRUE(r.GetRIDo().IsNull());
    EXPECT_TRUE(w.GetRIDo().IsNull());
    TDWRefnum null;
    EXPECT_EQ(null.SetRIDo(Queue(1)), bogusError);
    // A descriptor without identity answers the same.
    TDImpPtr const bare(new TestRefnumImp(TDOMIdImpPtr()));
    TDWRefnum const held(bare, 1);
    EXPECT_EQ(held.GetRIDoKind(), 35);
    EXPECT_TRUE(held.GetRIDo().IsNull());
}

TEST_F(TDRefnumHandlesTest, KeepingConstructorsHoldRefnumsOfTheirStateOnly) {
    TDImpPtr const own = TestRefnum(18, 1);
    TDImpPtr const interned = CheckInTD(own.get());
    // Checked in, so the read-only handle can refuse it for its type alone and not for being
    // private.
    TDImpPtr const number = CheckInTD(FromFlat(flat::I32()).GetTDImpPtr().get());
    struct Case {
        char const* what;
        TDImpPtr td;
        // With 1 the handle keeps the descriptor if its state fits; with 0 it stays empty even
        // when the state fits.
        int32_t keep;
        bool readOnly;
        bool writable;
    } const cases[] = {
        {"interned", interned, 1, true, false}, {"private", own, 1, false, true},
        {"interned, keep 0", interned, 0, false, false}, {"private, keep 0", own, 0, false, false},
        {"not a refnum", number, 1, false, false}, {"null", TDImpPtr(), 1, false, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(!TDRRefnum(c.td, c.keep).IsEmpty(), c.readOnly) << c.what;
        EXPECT_EQ(!TDWRefnum(c.td, c.keep).IsEmpty(), c.writable) << c.what;
    }
}

TEST_F(TDRefnumHandlesTest, SetRIDoThroughAWritableHandleKeepsTheKind) {
    TDWRefnum queue(TestRefnum(18, 1), 1);
    TDOMIdImpPtr const before = AsRefnumImp(queue.GetTDImpPtr().get())->GetRIDo();
    {
        CapturedReports reports;
        // Kind 17 offered to a descriptor of kind 18 is refused with one report, and the old
        // identity object stays in place.
        EXPECT_EQ(queue.SetRIDo(TDROMId(TDOMIdImpPtr(new TestRIDoImp(17, 1)))), mgArgErr);
        EXPECT_EQ(reports.count(), 1u);
    }
    EXPECT_EQ(AsRefnumImp(queue.GetTDImpPtr().get())->GetRIDo().get(), before.get());
    EXPECT_EQ(queue.SetRIDo(Queue(2)), mgNoErr);
    // The descriptor takes over the very object it was given, not a copy, so its address is that
    // of the interned identity.
    EXPECT_EQ(AsRefnumImp(queue.GetTDImpPtr().get())->GetRIDo().get(), Queue(2).GetTDOMIdImpPtr().get());
}

TEST_F(TDRefnumHandlesTest, AWritableHandleOnTheIdentityNeverReachesAnInternedOne) {
    TDROMId const interned = Queue(4);
    TDWRefnum const w(interned);
    ASSERT_FALSE(w.IsEmpty());
    // The descriptor starts out on the shared interned identity. Asking the writable handle for it
    // puts a private copy into the descriptor first; otherwise an edit would change the identity
    // of every other holder.
    TDWOMId const own = w.GetRIDo();
    ASSERT_TRUE(own.HasRIDo());
    EXPECT_NE(own.GetTDOMIdImpPtr().get(), interned.GetTDOMIdImpPtr().get());
    EXPECT_EQ(AsRefnumImp(w.GetTDImpPtr().get())->GetRIDo().get(), own.GetTDOMIdImpPtr().get());
    EXPECT_EQ(w.GetRIDo().GetTDOMIdImpPtr().get(), own.GetTDOMIdImpPtr().get()) << "the descriptor's own from then on";
    // A private descriptor's own identity is handed out as it is.
    TDWRefnum const fresh(TestRefnum(18, 4), 1);
    // The address is noted before GetRIDo is called, since that call is what could have replaced
    // the identity.
    TDOMIdImp const* const held = AsRefnumImp(fresh.GetTDImpPtr().get())->GetRIDo().get();
    EXPECT_EQ(fresh.GetRIDo().GetTDOMIdImpPtr().get(), held);
}

}  // namespace ZB_FILE_LOCAL
