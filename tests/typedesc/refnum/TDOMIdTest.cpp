// Identities: the kind tables of both factories, null and held handles, the
// comparison entry points and their flag words, interning, flat and saved
// forms, the basic identities with their handles, the raw-pointer
// utilities, the collection of unheld identities and the kind names.
#include <gtest/gtest.h>

#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdUtility.h"
#include "typedesc/refnum/TDRefKinds.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/RefnumTestKinds.h"

namespace ZB_FILE_LOCAL {

// Only a view of the bytes: the vector must outlive the pointer and must not be resized meanwhile.
unsigned short const* Words(Bytes const& b) {
    return reinterpret_cast<unsigned short const*>(b.data());
}

// The end is taken from the vector's size, so a test shortens the input simply by passing fewer
// bytes.
TDOMIdImpPtr FromFlat(Bytes const& b, uint32_t version = 0x08208002) {
    return NewRIDoFromFlat(Words(b), b.data() + b.size(), nullptr, version);
}

TDOMIdImpPtr FromSaved(Bytes const& b) {
    MemInputBuf buf(b.data(), static_cast<uint32_t>(b.size()));
    TDDataReader reader(&buf, 0x08208002, kBigEndianizer);
    return NewRIDoFromReader(&reader);
}

// The two-byte form of a kind, high byte first: 34 becomes 0x00, 0x22. For a basic identity this
// is the whole flat and saved form.
Bytes Kind(uint16_t kind) {
    return {static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind)};
}

// Find searches by value, so finding something is not enough: an equal identity may be interned
// while this one is private. Comparing the pointers tells the two apart. The argument must not be
// null.
bool InDictionary(TDOMIdImp const* id) {
    return gRIDoDictionary.Find(*id).get() == id;
}

// The two factories agree on all kinds listed except 34, which is built from saved data but not
// from flat data.
TEST(TDOMIdTest, TheFactoriesBuildBasicIdentitiesAndNothingForKindsWithoutClass) {
    struct Case {
        uint16_t kind;
        bool flat;
        bool saved;
    } const cases[] = {
        {0, true, true},    {2, true, true},    {3, true, true},    {4, true, true},   {5, true, true},
        {9, true, true},    {13, true, true},   {16, true, true},   {19, true, true},  {31, true, true},
        {34, false, true},  {6, false, false},  {10, false, false}, {12, false, false}, {22, false, false},
        {26, false, false}, {28, false, false}, {30, false, false}, {32, false, false}, {35, false, false},
        {36, false, false}, {0xFFFF, false, false},
        // Classes that later families add.
        {8, false, false},  {11, false, false}, {20, false, false},
    };
    for (Case const& c : cases) {
        TDOMIdImpPtr const flat = FromFlat(Kind(c.kind));
        TDOMIdImpPtr const saved = FromSaved(Kind(c.kind));
        EXPECT_EQ(static_cast<bool>(flat), c.flat) << c.kind;
        EXPECT_EQ(static_cast<bool>(saved), c.saved) << c.kind;
        // Kinds without a class gave null above and are skipped; what was built must be basic,
        // keep its kind and be private.
        for (TDOMIdImp const* id : {flat.get(), saved.get()}) {
            if (!id)
                continue;
            EXPECT_TRUE(id->IsBasicRIDo()) << c.kind;
            EXPECT_EQ(id->GetRIDoKind(), c.kind);
            EXPECT_FALSE(InDictionary(id)) << "the factories build private identities";
        }
    }
    // No flat identity, or no room for its kind; a saved kind that is not there.
    Bytes const five = Kind(5);
    // The bounds are checked before the kind is read: no start, one byte for a two-byte kind, and
    // no end all give null.
    EXPECT_FALSE(NewRIDoFromFlat(nullptr, five.data() + 2, nullptr, 0));
    EXPECT_FALSE(NewRIDoFromFlat(Words(five), five.data() + 1, nullptr, 0));
    EXPECT_FALSE(NewRIDoFromFlat(Words(five), nullptr, nullptr, 0));
    EXPECT_FALSE(FromSaved({0x00}));
    EXPECT_FALSE(NewRIDoFromReader(nullptr));
}

// The class is registered for kind 7 only while this object lives, so the other tests find the
// table as it was.
TEST(TDOMIdTest, AClassRegisteredForAKindIsBuiltFromItsFormsAndReadsOnlyWithinTheEnd) {
    ScopedRIDoKind const test(7, &kTestRIDoClass);
    TDOMIdImpPtr const flat = FromFlat({0, 7, 0x12, 0x34});
    ASSERT_TRUE(flat);
    // The cast holds because kind 7 builds the test class here. The two bytes after the kind are
    // its value, high byte first.
    EXPECT_EQ(static_cast<TestRIDoImp const*>(flat.get())->Value(), 0x1234);
    EXPECT_FALSE(FromFlat({0, 7, 0x12})) << "a body past the end gives no identity";
    TDOMIdImpPtr const saved = FromSaved({0, 7, 0x56, 0x78});
    ASSERT_TRUE(saved);
    EXPECT_EQ(static_cast<TestRIDoImp const*>(saved.get())->Value(), 0x5678);
    EXPECT_FALSE(FromSaved({0, 7, 0x56})) << "a body that does not read gives no identity";
}

TEST(TDOMIdTest, ANullHandleAnswersNeutrallyAndComparesAsMissing) {
    TDROMId const null;
    TDRBasicRIDo const five(5u);
    TDRBasicRIDo const nine(9u);
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(null.HasRIDo());
    EXPECT_EQ(null.GetRIDoKind(), 0);
    EXPECT_EQ(null.GetFlatTDSize(0), -1);
    EXPECT_EQ(null.NewFlatTD(0), nullptr);
#define TD_RIDO_EXPECT_FALSE(name) EXPECT_FALSE(null.name()) << #name;
    // The macro list runs one check for each handle predicate it names, so a predicate added to
    // that list is tested here without a further line.
    TD_RIDO_HANDLE_PREDICATES(TD_RIDO_EXPECT_FALSE)
    TD_RIDO_EXPECT_FALSE(IsZBObjZBTargetRIDo)
#undef TD_RIDO_EXPECT_FALSE
    for (TDROMId const* other : {static_cast<TDROMId const*>(&null), static_cast<TDROMId const*>(&five)}) {
        // The loop also compares the null handle with itself: two missing identities are not equal
        // but give 0x100 like any other comparison that starts from a null handle.
        EXPECT_EQ(null.RIDoCmp(*other), 0x100);
        EXPECT_EQ(null.RIDoCmp(*other, 2), 0x100);
        EXPECT_EQ(null.RIDoCmpStrict(*other), 0x100);
        EXPECT_EQ(null.RIDoCmpForRefnum(*other, 1), 0x100);
        EXPECT_EQ(null.RIDoCmpFlags8(*other), 0x100);
        EXPECT_EQ(null.RIDoCmpFlags16(*other), 0x100);
        EXPECT_EQ(null.RIDoCmpFlags20(*other), 0x100);
    }
    // The result depends on the side. A null handle on the left gives 0x100, one on the right
    // gives 0x4000, the same as an identity of another kind.
    EXPECT_EQ(five.RIDoCmp(null), 0x4000);
    EXPECT_EQ(five.RIDoCmp(nine), 0x4000);
    // The writable handle holds a separate object, so the 0 comes from comparing values and not
    // pointers.
    EXPECT_EQ(five.RIDoCmp(TDWBasicRIDo(5u)), 0);
    // MakeFlatTD: the buffer untouched for a null handle, null for a null buffer.
    uint8_t buffer[2] = {0xAA, 0xBB};
    // The buffer comes back although nothing was written, so the return value does not tell a
    // caller whether there was an identity.
    EXPECT_EQ(null.MakeFlatTD(buffer, 0), buffer);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[1], 0xBB);
    EXPECT_EQ(five.MakeFlatTD(nullptr, 0), nullptr);
    EXPECT_EQ(five.MakeFlatTD(buffer, 0), buffer);
    EXPECT_EQ(Bytes(buffer, buffer + 2), Kind(5));
}

TEST(TDOMIdTest, TheComparisonEntryPointsPassTheirFlagWords) {
    TDOMIdImpPtr const a(new TestRIDoImp(7, 1));
    TDOMIdImpPtr const b(new TestRIDoImp(7, 1));
    // Each row pairs an entry point with the flag word that must reach the class. RIDoCmpForRefnum
    // does not pass its argument on: 5 arrives as 3 and 0 as 1.
    struct Case {
        int32_t (*call)(TDOMIdImp const&, TDOMIdImp const*);
        int32_t flags;
    } const cases[] = {
        {[](TDOMIdImp const& x, TDOMIdImp const* y) { return x.RIDoCmp(y); }, 0},
        {[](TDOMIdImp const& x, TDOMIdImp const* y) { return x.RIDoCmp(y, 6); }, 6},
        {[](TDOMIdImp const& x, TDOMIdImp const* y) { return x.RIDoCmpStrict(y); }, 4},
        {[](TDOMIdImp const& x, TDOMIdImp const* y) { return x.RIDoCmpForRefnum(y, 5); }, 3},
        {[](TDOMIdImp const& x, TDOMIdImp const* y) { return x.RIDoCmpForRefnum(y, 0); }, 1},
        {[](TDOMIdImp const& x, TDOMIdImp const* y) { return x.RIDoCmpFlags8(y); }, 8},
        {[](TDOMIdImp const& x, TDOMIdImp const* y) { return x.RIDoCmpFlags16(y); }, 16},
        {[](TDOMIdImp const& x, TDOMIdImp const* y) { return x.RIDoCmpFlags20(y); }, 20},
    };
    for (Case const& c : cases) {
        // Reset for each row, or a call that never reached the class could pass with the word left
        // by the row before.
        TestRIDoImp::s_lastFlags = -1;
        EXPECT_EQ(c.call(*a, b.get()), 0);
        EXPECT_EQ(TestRIDoImp::s_lastFlags, c.flags);
    }
    // Missing or of another kind: decided before the class is asked.
    TestRIDoImp::s_lastFlags = -1;
    TDOMIdImpPtr const other(new TestRIDoImp(9, 1));
    EXPECT_EQ(a->RIDoCmp(nullptr, 2), 0x4000);
    EXPECT_EQ(a->RIDoCmp(other.get(), 2), 0x4000);
    // Still -1, so the class was not asked. A class may therefore rely on getting an identity of
    // its own kind, not null.
    EXPECT_EQ(TestRIDoImp::s_lastFlags, -1);
    // Handles pass theirs through the same way.
    TDROMId const ha(a);
    EXPECT_EQ(ha.RIDoCmpFlags16(TDROMId(b)), 0);
    EXPECT_EQ(TestRIDoImp::s_lastFlags, 16);
}

// An identity class that keeps the base's comparison.
class NoComparisonRIDo final : public TDOMIdImp {
public:
    // Overrides only what is needed to copy and intern, so the other calls in the next test run
    // the base's bodies.
    explicit NoComparisonRIDo(RIDoKind kind) : TDOMIdImp(kind) {}
    TDOMIdImpPtr CloneOrCheckOut() const override { return TDOMIdImpPtr(new NoComparisonRIDo(GetRIDoKind())); }
    TDOMIdImpPtr CheckIn() const override {
        // Interning is given a way to make a copy, not the object itself, so that the dictionary
        // never holds an identity someone else can still change.
        return InternRIDo(*this, [this] { return CloneOrCheckOut(); });
    }
};

TEST(TDOMIdTest, TheBaseComparisonReportsTheKindAndFindsTheClassesIncompatible) {
    TDOMIdImpPtr const a(new NoComparisonRIDo(0x1A));
    TDOMIdImpPtr const b(new NoComparisonRIDo(0x1A));
    CapturedReports reports;
    // Two identities of the same kind get as far as the class comparison. The base has none, so it
    // reports the kind and answers 0x40, not equal.
    EXPECT_EQ(a->RIDoCmp(b.get()), 0x40);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "RIDoCmp: unrecognized RIDoKind 0x1a");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_EQ(reports.last().file, "typedesc/TDOMId");
    // The rest of the base's bodies.
    int32_t size = 0;
    // The null writer is fine here because the base's size is just the two bytes of the kind.
    EXPECT_EQ(a->GetFlatSizeForSaving(&size, nullptr), mgNoErr);
    EXPECT_EQ(size, 2);
    // The kind squared, 26 * 26 = 676. Basic identities hash the same way.
    EXPECT_EQ(a->GetHashValue(), 0x1Au * 0x1Au);
    EXPECT_EQ(a->DefinedType(0), 1);
    EXPECT_EQ(a->CompareForSorting(b.get()), 0);
    EXPECT_EQ(a->UnephemeralizeTD(0), 0);
    EXPECT_EQ(a->Traverse(nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(a->IsDataLogFileRefType());
}

TEST(TDOMIdTest, CheckInEntersAFreshCopyAndNeverTheIdentityItIsCalledOn) {
    // Two private identities of equal value, so that a shared result can only come from the
    // dictionary and not from a shared starting object.
    TDOMIdImpPtr const first(new TestRIDoImp(7, 0x4242));
    TDOMIdImpPtr const second(new TestRIDoImp(7, 0x4242));
    TDOMIdImpPtr const a = first->CheckIn();
    TDOMIdImpPtr const b = second->CheckIn();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), first.get());
    EXPECT_NE(a.get(), second.get());
    EXPECT_TRUE(InDictionary(a.get()));
    EXPECT_FALSE(InDictionary(first.get()));
    EXPECT_FALSE(InDictionary(second.get()));
    // Checking the interned one in again gives itself; another value another one.
    EXPECT_EQ(a->CheckIn().get(), a.get());
    // The value takes part in the look-up: 0x4243 with the same kind ends as another object.
    EXPECT_NE(TDOMIdImpPtr(new TestRIDoImp(7, 0x4243))->CheckIn().get(), a.get());
}

TEST(TDOMIdTest, BasicHandlesInternByKindAndKeepOnlyBasicIdentities) {
    TDRBasicRIDo const r1(5u);
    TDRBasicRIDo const r2(5u);
    TDWBasicRIDo const w1(5u);
    TDWBasicRIDo const w2(5u);
    ASSERT_TRUE(r1.HasRIDo());
    // Read-only handles of one kind share the interned object; each writable handle gets a private
    // one, which the checks below look up in vain.
    EXPECT_EQ(r1.GetTDOMIdImpPtr().get(), r2.GetTDOMIdImpPtr().get());
    EXPECT_TRUE(InDictionary(r1.GetTDOMIdImpPtr().get()));
    ASSERT_TRUE(w1.HasRIDo());
    EXPECT_NE(w1.GetTDOMIdImpPtr().get(), w2.GetTDOMIdImpPtr().get());
    EXPECT_FALSE(InDictionary(w1.GetTDOMIdImpPtr().get()));
    EXPECT_FALSE(InDictionary(w2.GetTDOMIdImpPtr().get()));
    // Only the basic kinds, the whole value tested.
    for (uint32_t kind : {1u, 6u, 8u, 17u, 32u, 35u, 0x10000u, 0x10005u}) {
        // 0x10005 is the telling value: cut to 16 bits it would be 5 and pass as a basic kind.
        EXPECT_TRUE(TDRBasicRIDo(kind).IsNull()) << kind;
        EXPECT_TRUE(TDWBasicRIDo(kind).IsNull()) << kind;
    }
    // Kind 34 can be made through the handle, as from saved data, although the flat factory builds
    // nothing for it.
    EXPECT_EQ(TDRBasicRIDo(34u).GetRIDoKind(), 34);
    // An interned I/O identity of kind 0 without class is not the basic one.
    TDRIOOMId const io0(0, nullptr);
    // The I/O identity is interned first, so the dictionary already has an entry of kind 0 when
    // the basic one is looked up. Matching by kind alone would return the wrong class.
    EXPECT_TRUE(TDRBasicRIDo(0u).IsBasicRIDo());
    EXPECT_NE(TDRBasicRIDo(0u).GetTDOMIdImpPtr().get(), io0.GetTDOMIdImpPtr().get());
    // Narrowing from a pointer keeps basic identities only.
    TDOMIdImpPtr const test(new TestRIDoImp(5));
    // Kind 5 is a basic kind, but the object is of the test class. The handles go by the class and
    // not by the number.
    EXPECT_TRUE(TDRBasicRIDo(test).IsNull());
    EXPECT_TRUE(TDWBasicRIDo(test).IsNull());
    // Making a handle from a pointer does not check in: the read-only handle keeps the private
    // object as it is. Making it from a writable handle, below, gives the interned one.
    EXPECT_EQ(TDRBasicRIDo(w1.GetTDOMIdImpPtr()).GetTDOMIdImpPtr().get(), w1.GetTDOMIdImpPtr().get());
    // Between the two handles: checked in, or a private copy.
    EXPECT_EQ(TDRBasicRIDo(w1).GetTDOMIdImpPtr().get(), r1.GetTDOMIdImpPtr().get());
    TDWBasicRIDo const copy(r1);
    ASSERT_TRUE(copy.HasRIDo());
    // The copy must be a separate object, since the writable handle may be used to change it while
    // others hold the interned one.
    EXPECT_NE(copy.GetTDOMIdImpPtr().get(), r1.GetTDOMIdImpPtr().get());
    EXPECT_EQ(copy.GetRIDoKind(), 5);
    EXPECT_TRUE(TDRBasicRIDo(TDWBasicRIDo()).IsNull());
    EXPECT_TRUE(TDWBasicRIDo(TDRBasicRIDo()).IsNull());
}

TEST(TDOMIdTest, TheRootHandlesCheckInCopyAndReadFlatIdentities) {
    TDWBasicRIDo const w(4u);
    TDROMIdConst const interned(w);
    EXPECT_EQ(interned.GetTDOMIdImpPtr().get(), TDRBasicRIDo(4u).GetTDOMIdImpPtr().get());
    {
        CapturedReports reports;
        // A null writable handle has nothing to check in; the result is null and one report is
        // made. The block ends the capture right after it.
        EXPECT_TRUE(TDROMIdConst(TDWOMId()).IsNull());
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().text, "bad");
        EXPECT_EQ(reports.last().level, kDPrintf);
    }
    TDWOMId const own(interned);
    EXPECT_NE(own.GetTDOMIdImpPtr().get(), interned.GetTDOMIdImpPtr().get());
    EXPECT_TRUE(TDWOMId(TDROMId()).IsNull());
    Bytes const flat = Kind(16);
    TDROMIdConst const fromFlat(flat.data(), flat.data() + flat.size(), nullptr, 0);
    // The read-only handle checks in what it reads from flat data, so it ends with the same object
    // as the basic handle of kind 16. The writable one below keeps its own.
    EXPECT_EQ(fromFlat.GetTDOMIdImpPtr().get(), TDRBasicRIDo(16u).GetTDOMIdImpPtr().get());
    TDWOMId const privateFlat(flat.data(), flat.data() + flat.size(), nullptr, 0);
    ASSERT_TRUE(privateFlat.HasRIDo());
    EXPECT_FALSE(InDictionary(privateFlat.GetTDOMIdImpPtr().get()));
    // One byte is too short for the kind, so the factory builds nothing and the handle stays null.
    EXPECT_TRUE(TDROMIdConst(flat.data(), flat.data() + 1, nullptr, 0).IsNull());
}

TEST(TDOMIdTest, ABasicIdentityIsItsKindInBothForms) {
    TDRBasicRIDo const five(5u);
    EXPECT_EQ(five.GetFlatTDSize(0), 2);
    // The block belongs to the caller and is freed with DSDisposePtr below, after its two bytes
    // have been compared.
    uint8_t* const flat = five.NewFlatTD(0);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(Bytes(flat, flat + 2), Kind(5));
    DSDisposePtr(flat);
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, 0x08208002, kBigEndianizer);
    int32_t size = 0;
    EXPECT_EQ(five.GetTDOMIdImpPtr()->GetFlatSizeForSaving(&size, &writer), mgNoErr);
    EXPECT_EQ(five.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer), mgNoErr);
    Bytes const saved = HandleBytes(buf);
    EXPECT_EQ(saved, Kind(5));
    // The size announced before writing has to match the bytes written, as a caller may reserve or
    // record it beforehand.
    EXPECT_EQ(static_cast<int32_t>(saved.size()), size);
    TDOMIdImpPtr const back = FromSaved(saved);
    ASSERT_TRUE(back);
    // The identity read back is private, so it is checked in first; only then do equal pointers
    // show that it has the same value.
    EXPECT_EQ(back->CheckIn().get(), five.GetTDOMIdImpPtr().get());
    EXPECT_EQ(five.GetTDOMIdImpPtr()->GetHashValue(), 25u);
}

TEST(TDOMIdTest, TheRawPointerUtilitiesCheckIn) {
    TDWBasicRIDo const w(3u);
    TDROMId out;
    // Returns its first argument, so a null one comes back as null. The handle gets the interned
    // identity even though the pointer passed in is a private one.
    EXPECT_EQ(TDROMIdFromTDOMIdImp(&out, w.GetTDOMIdImpPtr().get()), &out);
    EXPECT_EQ(out.GetTDOMIdImpPtr().get(), TDRBasicRIDo(3u).GetTDOMIdImpPtr().get());
    EXPECT_EQ(TDROMIdFromTDOMIdImp(nullptr, w.GetTDOMIdImpPtr().get()), nullptr);
    TDOMIdImp* raw = nullptr;
    EXPECT_EQ(GetRIDoImp(out, &raw), mgNoErr);
    // The raw pointer is the handle's own object and not a copy. A null handle or a null
    // destination gives mgArgErr instead.
    EXPECT_EQ(raw, out.GetTDOMIdImpPtr().get());
    EXPECT_EQ(GetRIDoImp(TDROMId(), &raw), mgArgErr);
    EXPECT_EQ(GetRIDoImp(out, nullptr), mgArgErr);
    TDROMId set;
    EXPECT_EQ(SetRIDoFromImp(w.GetTDOMIdImpPtr().get(), &set), mgNoErr);
    EXPECT_EQ(set.GetTDOMIdImpPtr().get(), out.GetTDOMIdImpPtr().get());
    // A null identity is an error that still changes the destination: set held kind 3 before the
    // call and is null after it. A null destination gives the other error, mgArgErr.
    EXPECT_EQ(SetRIDoFromImp(nullptr, &set), bogusError);
    EXPECT_TRUE(set.IsNull());
    EXPECT_EQ(SetRIDoFromImp(w.GetTDOMIdImpPtr().get(), nullptr), mgArgErr);
}

TEST(TDOMIdTest, CollectingTheTypeDictionariesDropsIdentitiesNobodyHolds) {
    // The probe stays private and serves only to look the value up, so the test can ask for the
    // interned identity without holding it.
    TDOMIdImpPtr const probe(new TestRIDoImp(7, 0x6161));
    TDOMIdImp const* interned = nullptr;
    {
        TDOMIdImpPtr const held = probe->CheckIn();
        interned = held.get();
        // The first collection runs while held still refers to the identity, so it must survive.
        // The second runs after the block has released it.
        GarbageCollectTypeDictionaries();
        EXPECT_EQ(gRIDoDictionary.Find(*probe).get(), interned) << "still held";
    }
    GarbageCollectTypeDictionaries();
    // Searched by value through the probe, because the raw pointer saved above may no longer point
    // to an object.
    EXPECT_FALSE(gRIDoDictionary.Find(*probe));
    // So do the identities of the descriptors that go.
    TDOMIdImpPtr const other(new TestRIDoImp(7, 0x6262));
    // No handle is kept on the descriptor. The single collection that follows has to remove both
    // it and the identity it holds, so the identity must count as unheld once its descriptor is
    // gone.
    CheckInTD(TestRefnum(7, 0x6262).get());
    GarbageCollectTypeDictionaries();
    EXPECT_FALSE(gRIDoDictionary.Find(*other));
}

TEST(TDOMIdTest, NoRefnumIsAVRQRefnumWithoutUserDefinedIOIdentities) {
    // The answer is false for a null type, for a tag refnum of kind 21 and for one of kind 4.
    EXPECT_FALSE(IsVRQRefnum(TDR()));
    EXPECT_FALSE(IsVRQRefnum(TDR(TestRefnum(21, 0, nullptr, {.tag = true}), 1)));
    EXPECT_FALSE(IsVRQRefnum(TDR(TestRefnum(4), 1)));
}

TEST(TDOMIdTest, TheRefnumKindsAreNamedByKind) {
    // Kinds 0 to 36 make 37 names. A wrong length ends the test here, before the loop reads the
    // table at index 36.
    ASSERT_EQ(gRefKindsLen, 37);
    struct Case {
        int32_t kind;
        char const* name;
    } const cases[] = {{0, "Untyped"},      {1, "Data Log File"}, {8, "ZB Object"},         {20, "Generic"},
                       {24, ".NET Refnum"}, {34, "VOXL File"},    {35, "unused nrefnumkind"}, {36, "Special ZB Object"}};
    for (Case const& c : cases)
        EXPECT_STREQ(gRefKinds[c.kind], c.name);
}

}  // namespace ZB_FILE_LOCAL
