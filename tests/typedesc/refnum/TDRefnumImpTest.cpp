// The refnum descriptor base: interning by identity, sorting, conversion of
// the cookie datum, type comparison, reading flattened cookies, replacing
// the identity, the flat and saved forms and the walk.
#include <gtest/gtest.h>

#include <cstring>

#include "manager/memory/InputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/RefnumTestKinds.h"
#include "typedesc/support/ScalarTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Exercises the refnum descriptor base through test kinds whose flags select the special cases:
// tag, datalog and user-defined. Descriptors are compared, interned and cloned, and their cookies
// converted, copied and read from old and new data. Later tests replace the identity and check the
// flat form, the saved size and the walk. The kind decides first in most comparisons, then the
// identity; a descriptor without identity answers kind 35. Fake services stand in for names and
// sessions where a test installs them.
TDImp const& Imp(TDImpPtr const& td) {
    return *td;
}

TEST(TDRefnumImpTest, KindsAndIdentitiesDecideInterningSortingAndComparison) {
    TDImpPtr const notifier = TestRefnum(17);
    TDImpPtr const queue = TestRefnum(18);
    EXPECT_FALSE(notifier->IsSameAs(*queue));
    // Kind 17 sorts before kind 18. The type comparison below reports different kinds as 0x4000,
    // whereas identities that differ within one kind give 0x40.
    EXPECT_EQ(notifier->CompareForSorting(queue.get()), -1);
    EXPECT_EQ(notifier->CmpTD(queue.get(), 0), 0x4000);
    // Names differ: not the same type, yet they sort and compare alike.
    TDImpPtr const a = TestRefnum(18, 3, "a");
    TDImpPtr const b = TestRefnum(18, 3, "b");
    EXPECT_FALSE(a->IsSameAs(*b));
    EXPECT_EQ(a->CompareForSorting(b.get()), 0);
    EXPECT_EQ(a->CmpTD(b.get(), 0), 0);
    EXPECT_TRUE(a->IsSameAs(*TestRefnum(18, 3, "a")));
    // Identities of one kind that differ: the identity orders and compares them.
    TDImpPtr const other = TestRefnum(18, 5, "a");
    EXPECT_FALSE(a->IsSameAs(*other));
    // The values 3 and 5 give -2, so the result comes from the identities; the kinds and names are
    // equal.
    EXPECT_EQ(a->CompareForSorting(other.get()), -2);
    EXPECT_EQ(a->CmpTD(other.get(), 0), 0x40);
    // A descriptor without identity is the same only as another without.
    TDImpPtr const bare(new TestRefnumImp(TDOMIdImpPtr()));
    EXPECT_FALSE(bare->IsSameAs(*TestRefnum(0)));
    EXPECT_FALSE(TestRefnum(0)->IsSameAs(*bare));
    EXPECT_TRUE(bare->IsSameAs(*TDImpPtr(new TestRefnumImp(TDOMIdImpPtr()))));
    EXPECT_EQ(Imp(bare).GetRIDoKind(), 35);
}

TEST(TDRefnumImpTest, CheckInInternsTheDescriptorWithAnInternedIdentity) {
    TDImpPtr const own = TestRefnum(18, 9, "q");
    // Checking in leaves the private descriptor as it was and returns an interned one, so both can
    // be compared below.
    TDImpPtr const interned = CheckInTD(own.get());
    ASSERT_TRUE(interned);
    EXPECT_EQ(interned.get(), CheckInTD(TestRefnum(18, 9, "q").get()).get());
    auto const* rido = AsRefnumImp(interned.get())->GetRIDo().get();
    // A lookup by value returns this very address, which shows that the identity was interned
    // together with its descriptor.
    EXPECT_EQ(gRIDoDictionary.Find(*rido).get(), rido);
    EXPECT_NE(rido, AsRefnumImp(own.get())->GetRIDo().get());
    // The clone gets an identity of equal value at another address, so changing the copy cannot
    // reach the interned one.
    TDImpPtr const copy = CloneTD(interned.get());
    auto const* copied = AsRefnumImp(copy.get())->GetRIDo().get();
    EXPECT_NE(copied, rido);
    EXPECT_TRUE(copied->IsSameAs(*rido));
    EXPECT_FALSE(copy->IsCheckedIn());
    // The descriptor's hash adds the identity's.
    TDImpPtr const bare(new TestRefnumImp(TDOMIdImpPtr()));
    bare->SetName("q");
    // The name is set on the bare descriptor too, so the two hashes differ by the identity's share
    // alone: 18 * 18 + 9 = 333.
    EXPECT_EQ(own->GetHashValue(), bare->GetHashValue() + 18u * 18u + 9u);
}

struct ConvertCase {
    char const* what;
    TDImpPtr src;
    TDR dst;
    MgErr result;
    char const* report;
    uint32_t written;
};

TEST(TDRefnumImpTest, TheCookieConvertsByTheKindsAndTheDestinationType) {
    FakeRefnumServices const services;
    // The session is the value a user-defined refnum must turn into, in place of its cookie.
    FakeRefnumServices::session = 0x5E55;
    TDR const queue(TestRefnum(18), 1);
    TDR const string = FromFlat(String());
    // The reports show the kinds in hexadecimal: 0x12 is 18 and 0x11 is 17, and a destination that
    // is no refnum counts as kind 0. An untyped source that cannot be converted is reported by
    // type codes instead, 0x70 for the refnum and 0x30 for the string.
    ConvertCase const cases[] = {
        {"untyped to queue", TestRefnum(0), queue, mgNoErr, nullptr, 0xC00C1E},
        {"queue to queue", TestRefnum(18), queue, mgNoErr, nullptr, 0xC00C1E},
        {"notifier to queue", TestRefnum(17), queue, mgArgErr, "CopyDataConvert refkind=0x12, refkindSrc=0x11", 0xAAAAAAAA},
        {"notifier to Int32", TestRefnum(17), FromFlat(I32()), mgNoErr, nullptr, 0xC00C1E},
        {"notifier to UInt32", TestRefnum(17), FromFlat(Num(0x07)), mgNoErr, nullptr, 0xC00C1E},
        {"user-defined to Int32", TestRefnum(20, 0, nullptr, {.userDefined = true}), FromFlat(I32()), mgNoErr, nullptr,
         0x5E55},
        {"notifier to String", TestRefnum(17), string, mgArgErr, "CopyDataConvert refkind=0x0, refkindSrc=0x11",
         0xAAAAAAAA},
        {"untyped to String", TestRefnum(0), string, mgArgErr, "CopyDataConvert tcDst=0x30, tcSrc=0x70", 0xAAAAAAAA},
        {"untyped to Float64", TestRefnum(0), FromFlat(Num(0x0A)), mgArgErr, "CopyDataConvert tcDst=0xa, tcSrc=0x70",
         0xAAAAAAAA},
    };
    for (ConvertCase const& c : cases) {
        uint32_t const cookie = 0xC00C1E;
        // Starts with a pattern so that a refused conversion can be seen to leave the destination
        // untouched.
        uint32_t dst = 0xAAAAAAAA;
        CapturedReports reports;
        EXPECT_EQ(c.src->CopyDataConvertCore(c.dst.GetTDImpPtr().get(), &cookie, &dst, 0), c.result) << c.what;
        EXPECT_EQ(dst, c.written) << c.what;
        // A null report stands for a conversion that must succeed silently.
        if (!c.report) {
            EXPECT_EQ(reports.count(), 0u) << c.what;
            continue;
        }
        ASSERT_EQ(reports.count(), 1u) << c.what;
        EXPECT_EQ(reports.last().text, c.report);
        EXPECT_EQ(reports.last().level, kDWarn);
        EXPECT_EQ(reports.last().file, "typedesc/TDRefnum");
    }
    // A tag refnum into a string gives the name of its object.
    uint32_t const cookie = 7;
    // The destination of this conversion is a string handle and not a number, so its address is
    // passed in place of that of a cookie.
    LStrHandle name = nullptr;
    EXPECT_EQ(TestRefnum(21, 0, nullptr, {.tag = true})->CopyDataConvertCore(string.GetTDImpPtr().get(), &cookie,
                                                                            &name, 0),
              mgNoErr);
    EXPECT_EQ(FakeRefnumServices::namesCopied, 1);
}

TEST(TDRefnumImpTest, WithoutTheServicesNamesAndSessionsAreNotSupported) {
    // No fake services are installed in this test. Conversions that need a name or a session must
    // fail and write nothing, while a plain copy of the cookie still works.
    TDR const string = FromFlat(String());
    uint32_t const cookie = 7;
    uint32_t dst = 0xAAAAAAAA;
    EXPECT_EQ(TestRefnum(21, 0, nullptr, {.tag = true})->CopyDataConvertCore(string.GetTDImpPtr().get(), &cookie,
                                                                            &dst, 0),
              mgNotSupported);
    EXPECT_EQ(TestRefnum(20, 0, nullptr, {.userDefined = true})
                  ->CopyDataConvertCore(FromFlat(I32()).GetTDImpPtr().get(), &cookie, &dst, 0),
              mgNotSupported);
    EXPECT_EQ(dst, 0xAAAAAAAAu);
    uint32_t copy = 0;
    EXPECT_EQ(TestRefnum(4)->CopyData(&cookie, &copy, 0, nullptr), mgNoErr);
    EXPECT_EQ(copy, 7u);
}

TEST(TDRefnumImpTest, TypeComparisonFollowsTheKinds) {
    TDImpPtr const tag = TestRefnum(21, 0, nullptr, {.tag = true});
    TDImpPtr const untyped = TestRefnum(0);
    // The expected values tell the outcomes apart: 0 for the same kind, 1 for untyped against
    // typed, 0x10 for a tag against a string type, 0x100 for a refnum against another type, 0x4000
    // for kinds that do not go together. Tags and undefined datalogs do not match the untyped
    // refnum.
    struct Case {
        char const* what;
        TDImpPtr a;
        TDImpPtr b;
        int32_t result;
    } const cases[] = {
        {"tag against String", tag, FromFlat(String()).GetTDImpPtr(), 0x10},
        {"tag against SubString", tag, FromFlat(Desc(0x3F, U32(0))).GetTDImpPtr(), 0x10},
        {"refnum against Int32", TestRefnum(4), FromFlat(I32()).GetTDImpPtr(), 0x100},
        {"non-tag against String", TestRefnum(4), FromFlat(String()).GetTDImpPtr(), 0x100},
        {"same kind", TestRefnum(4), TestRefnum(4), 0},
        {"untyped against typed", untyped, TestRefnum(18), 1},
        {"typed against untyped", TestRefnum(18), untyped, 1},
        {"untyped against an undefined datalog", untyped, TestRefnum(1, 0, nullptr, {.dataLog = true, .defined = 0}),
         0x4000},
        {"untyped against a defined datalog", untyped, TestRefnum(1, 0, nullptr, {.dataLog = true}), 1},
        {"two typed kinds", TestRefnum(4), TestRefnum(5), 0x4000},
        {"tag against untyped", tag, untyped, 0x4000},
        {"untyped against tag", untyped, tag, 0x4000},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.a->CmpTD(c.b.get(), 0), c.result) << c.what;
}

TEST(TDRefnumImpTest, CookiesAreReadBigEndianAndZeroForPlaceholderData) {
    TDR const refnum(CheckInTD(TestRefnum(4).get()), 1);
    Bytes const in = {0, 0, 0, 1, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFE};
    // Filled with 9 so that a stored zero differs from an element that was never written.
    uint32_t data[4] = {9, 9, 9, 9};
    // At this version the 12 bytes are consumed but zeros are stored, so whatever follows in the
    // input is still read from the right place.
    ReadResult r = ReadAtVersion(refnum, in, 0x06001FFF, 3, data);
    EXPECT_EQ(r.consumed, 12);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(data[0] | data[1] | data[2], 0u);
    r = ReadAtVersion(refnum, in, 0x08208002, 3, data);
    EXPECT_EQ(r.consumed, 12);
    EXPECT_EQ(data[0], 1u);
    EXPECT_EQ(data[1], 0x12345678u);
    EXPECT_EQ(data[2], 0xFFFFFFFEu);
    // Data of 6.0 alpha were the last with placeholders.
    r = ReadAtVersion(refnum, in, 0x06002000, 1, data);
    EXPECT_EQ(data[0], 1u);
    // More than the input holds is refused and stores zeros.
    data[0] = 9;
    // Four cookies need 16 bytes and the input has 12.
    r = ReadAtVersion(refnum, in, 0x08208002, 4, data);
    EXPECT_NE(r.err, 0);
    EXPECT_EQ(data[0], 0u);
    // A count whose bytes do not fit 32 bits takes nothing and stores nothing.
    data[0] = 9;
    // 0x40000000 cookies of 4 bytes make 0x100000000, which would wrap to 0 in 32 bits. The count
    // is therefore refused before the input or the destination is touched.
    r = ReadAtVersion(refnum, in, 0x08208002, 0x40000000, data);
    EXPECT_EQ(r.err, 116);
    EXPECT_EQ(r.consumed, 0);
    EXPECT_EQ(data[0], 9u);
    // No destination: the bytes are taken all the same.
    r = ReadAtVersion(refnum, in, 0x08208002, 2, nullptr);
    EXPECT_EQ(r.consumed, 8);
}

TEST(TDRefnumImpTest, SetRIDoKeepsTheKindAndRecomputesTheHash) {
    TDImpPtr const queue = TestRefnum(18, 1);
    auto* refnum = const_cast<TDRefnumImp*>(AsRefnumImp(queue.get()));
    TDOMIdImpPtr const before = refnum->GetRIDo();
    // The hash is asked before the identity changes, so a remembered value would fail the
    // comparison further down.
    uint32_t const hash = queue->GetHashValue();
    {
        CapturedReports reports;
        EXPECT_EQ(refnum->SetRIDo(TDOMIdImpPtr(new TestRIDoImp(17, 1))), mgArgErr);
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().text, "Can't replace an RIDo with one of a different refnum kind.");
        EXPECT_EQ(reports.last().level, kDWarnInternal);
    }
    EXPECT_EQ(refnum->GetRIDo().get(), before.get());
    EXPECT_EQ(refnum->GetRIDoKind(), 18);
    EXPECT_EQ(refnum->SetRIDo(TDOMIdImpPtr(new TestRIDoImp(18, 2))), mgNoErr);
    // The identity's value went from 1 to 2 and enters the hash as a plain sum, so the hash grows
    // by one.
    EXPECT_EQ(queue->GetHashValue(), hash + 1);
    // Null is accepted and leaves the descriptor without identity. From then on its kind is 35, it
    // is undefined, and saving or constructing gives bogusError.
    EXPECT_EQ(refnum->SetRIDo(TDOMIdImpPtr()), mgNoErr);
    EXPECT_EQ(refnum->GetRIDoKind(), 35);
    EXPECT_EQ(refnum->DefinedType(0), 0);
    EXPECT_EQ(refnum->FlattenTDPartsForSaving(nullptr), bogusError);
    EXPECT_EQ(refnum->ConstructTD(nullptr), bogusError);
    EXPECT_EQ(refnum->SetRIDo(TDOMIdImpPtr(new TestRIDoImp(17, 1))), mgNoErr) << "an empty one takes any kind";
    EXPECT_EQ(refnum->DefinedType(0), 1);
}

TEST(TDRefnumImpTest, TheFlatFormHoldsTheIdentityBehindTheWrappersAndBeforeTheName) {
    TDR const plain(TestRefnum(7, 0x1234), 1);
    // Eight bytes: four ahead of the identity, two for the kind and two for the value 0x1234.
    EXPECT_EQ(plain.GetFlatTDSize(0), 8u);
    EXPECT_EQ(FlatOf(plain), Refnum(7, {0x12, 0x34}));
    TDR const named(TestRefnum(7, 0x1234, "ref"), 1);
    EXPECT_EQ(FlatOf(named), Named(Refnum(7, {0x12, 0x34}), "ref"));
    // Behind a typedef wrapper, taken over from a descriptor read with one.
    TDR const read = FromFlat(Typedef(Refnum(4), 5, "r.ctl"));
    ASSERT_TRUE(read.HasTypedef());
    // Just the typedef is taken from the descriptor read above, which has kind 4; the refnum
    // inside the expected form keeps kind 7.
    TDImpPtr const wrapped = TestRefnum(7, 0x1234);
    wrapped->SetTypedefImpPtr(read.GetTDImpPtr()->GetTypedefImpPtr());
    EXPECT_EQ(FlatOf(TDR(wrapped, 1)), Typedef(Refnum(7, {0x12, 0x34}), 5, "r.ctl"));
}

TEST(TDRefnumImpTest, TheSavedSizeOfAKnownDescriptorIsItsIndex) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, 0x08208002, kBigEndianizer);
    TDImpPtr const td = CheckInTD(TestRefnum(7, 1).get());
    int32_t size = 0;
    // Starts at 5 so that the -1 for an unregistered descriptor is seen to be written by the call.
    int32_t index = 5;
    EXPECT_EQ(td->GetFlatSizeForSaving(&size, &writer, &index), mgNoErr);
    EXPECT_EQ(size, 4 + 4);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(writer.RegisterTD(td), mgNoErr);
    // Once registered, the descriptor takes no further bytes and is given by its index, 0 for the
    // first one registered with this writer.
    size = 0;
    EXPECT_EQ(td->GetFlatSizeForSaving(&size, &writer, &index), mgNoErr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(index, 0);
}

int32_t CountVisits(TDImp*, void* context) {
    ++*static_cast<int32_t*>(context);
    return 0;
}

TEST(TDRefnumImpTest, TheWalkVisitsTheDescriptorAndTurnsASkipIntoZero) {
    int32_t visits = 0;
    EXPECT_EQ(TestRefnum(4)->Traverse(CountVisits, &visits, [](TDImp const*) { return true; }), 0);
    EXPECT_EQ(visits, 1);
    // A visitor's -1 means skip and does not reach the caller, whereas another nonzero result such
    // as 3 is returned unchanged.
    EXPECT_EQ(TestRefnum(4)->Traverse([](TDImp*, void*) { return -1; }, nullptr, nullptr), 0);
    EXPECT_EQ(TestRefnum(4)->Traverse([](TDImp*, void*) { return 3; }, nullptr, nullptr), 3);
}

}  // namespace ZB_FILE_LOCAL
