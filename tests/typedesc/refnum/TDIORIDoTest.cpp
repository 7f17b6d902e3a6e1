// I/O and user-defined identities: their flat and saved forms, the bound on
// names, equality against comparison, and the class relations the
// comparison asks of the object managers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDOMIdUtility.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/ObjectClassTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The raw pointer does not keep the identity alive, so use it only while the TDOMIdImpPtr exists.
// In one-line checks such as IOBase(FromFlatRIDo(...))->HasIOClass() the temporary lasts to the
// end of the full expression. An identity of another class, or a refused read, gives null.
TDIOBaseRIDoImp const* IOBase(TDOMIdImpPtr const& id) {
    return dynamic_cast<TDIOBaseRIDoImp const*>(id.get());
}

TDUserDefinedRIDoImp const* UD(TDOMIdImpPtr const& id) {
    return dynamic_cast<TDUserDefinedRIDoImp const*>(id.get());
}

// Writes the identity's own body and no surrounding table. The check is an EXPECT because ASSERT
// needs a void function: on failure the test is marked failed and whatever was written so far is
// returned.
Bytes SavedParts(TDROMId const& id) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer), mgNoErr);
    return HandleBytes(buf);
}

// Reads with the same version and byte order that SavedParts writes with; the two must change
// together or the round trips lose their meaning. Refused input comes back as a null pointer,
// which the tests check for.
TDOMIdImpPtr FromSaved(Bytes const& parts) {
    MemInputBuf in(parts.data(), static_cast<uint32_t>(parts.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    return NewRIDoFromReader(&reader);
}

// Calls the core comparison directly so that a test picks the flag word itself. The order of the
// arguments matters: with flags 2, a base against its derived class gives 0x10 and the reverse
// gives 0x40.
int32_t Cmp(TDROMId const& a, TDROMId const& b, int32_t flags) {
    return a.GetTDOMIdImpPtr()->RIDoCmpCore(b.GetTDOMIdImpPtr().get(), flags);
}

using TDIORIDoTest = ObjectClassTest;

TEST_F(TDIORIDoTest, IOFormsPadTheClassToEven) {
    // 255 is the largest count that the single length byte can hold.
    std::string const longest(255, 'c');
    struct Case {
        char const* what;
        TDRIOOMId id;
        // Two bytes of kind, a length byte, the characters, then a zero byte if the total is odd.
        // "Instr" makes 2 + 1 + 5 = 8 and needs none; "IMAQ" makes 7 and is padded to 8; 255
        // characters make 258.
        Bytes flat;
    } const cases[] = {
        {"five characters: no pad", TDRIOOMId(14, "Instr"), {0x00, 0x0E, 0x05, 'I', 'n', 's', 't', 'r'}},
        {"four characters: a pad", TDRIOOMId(11, "IMAQ"), {0x00, 0x0B, 0x04, 'I', 'M', 'A', 'Q', 0x00}},
        {"no class", TDRIOOMId(27, nullptr), {0x00, 0x1B, 0x00, 0x00}},
        {"the longest class", TDRIOOMId(14, longest.c_str()), Cat({{0x00, 0x0E, 0xFF}, Bytes(255, 'c')})},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(c.id.HasRIDo()) << c.what;
        EXPECT_EQ(FlatOfRIDo(c.id, 0), c.flat) << c.what;
        EXPECT_EQ(c.id.GetFlatTDSize(0), static_cast<int32_t>(c.flat.size())) << c.what;
        TDOMIdImpPtr const back = FromFlatRIDo(c.flat);
        ASSERT_TRUE(back) << c.what;
        // What the reader returns is not yet interned. CheckIn exchanges it for the interned
        // identity, so comparing pointers is enough to prove that nothing was lost.
        EXPECT_EQ(back->CheckIn(), c.id.GetTDOMIdImpPtr()) << c.what;
        // The saved body has the flat form's bytes and reads back equal.
        Bytes const saved = SavedParts(c.id);
        EXPECT_EQ(saved, c.flat) << c.what;
        TDOMIdImpPtr const read = FromSaved(saved);
        ASSERT_TRUE(read) << c.what;
        // The expected value is not simply true: the case without a class is saved as a zero
        // length, which the saved form reads back as a present empty class. That identity is not
        // the same as one with no class at all.
        EXPECT_EQ(read->IsSameAs(*c.id.GetTDOMIdImpPtr()), c.id.HasIOClass()) << c.what;
    }
    // A zero byte ends a name: the rest is not part of it.
    TDOMIdImpPtr const cut = FromFlatRIDo({0x00, 0x0E, 0x03, 'a', 0x00, 'b'});
    ASSERT_TRUE(cut);
    EXPECT_STREQ(IOBase(cut)->GetIOClass(), "a");
    // The length is counted anew from the cut name: three bytes went in, but one comes out, and 2
    // + 1 + 1 = 4 needs no pad.
    EXPECT_EQ(FlatOfRIDo(TDROMId(cut), 0), Bytes({0x00, 0x0E, 0x01, 'a'}));
    EXPECT_FALSE(IOBase(FromFlatRIDo({0x00, 0x0E, 0x02, 0x00, 'x', 0x00}))->HasIOClass());
    // Kind 29 with an empty kind name and its pad, then a class of length 3 whose first byte is
    // zero. The class is cut to nothing and so counts as absent, as a flat empty string does.
    TDOMIdImpPtr const udCut = FromFlatRIDo({0x00, 0x1D, 0x00, 0x00, 0x03, 0x00, 0x10, 0x10});
    ASSERT_TRUE(udCut);
    EXPECT_FALSE(UD(udCut)->HasIOClass());
    EXPECT_EQ(FromFlatRIDo(FlatOfRIDo(TDROMId(udCut), 0))->CheckIn(), udCut->CheckIn());
    // A flat empty string is no class, a saved one a present empty class.
    EXPECT_FALSE(IOBase(FromFlatRIDo({0x00, 0x0E, 0x00, 0x00}))->HasIOClass());
    TDOMIdImpPtr const empty = FromSaved({0x00, 0x0E, 0x00, 0x00});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(IOBase(empty)->HasIOClass());
    EXPECT_STREQ(IOBase(empty)->GetIOClass(), "");
}

TEST_F(TDIORIDoTest, NamesLongerThanTheFormsHoldAreRefused) {
    std::string const tooLong(256, 'c');
    // 256 characters do not fit a one-byte length. A constructor has no error to return, so the
    // refusal shows as a handle without an identity; the setters further down return mgArgErr and
    // keep the old name.
    EXPECT_FALSE(TDRIOOMId(14, tooLong.c_str()).HasRIDo());
    EXPECT_FALSE(TDWUserDefinedRIDo(20, tooLong.c_str(), "c").HasRIDo());
    EXPECT_FALSE(TDWUserDefinedRIDo(20, "k", tooLong.c_str()).HasRIDo());
    TDWIOOMId const w(14, "Instr");
    EXPECT_EQ(w.SetIOClass(tooLong.c_str()), mgArgErr);
    EXPECT_STREQ(w.GetIOClass(), "Instr") << "the class unchanged";
    TDWUserDefinedRIDo const u(20, "k", "c");
    EXPECT_EQ(u.SetUserDefinedKind(tooLong.c_str()), mgArgErr);
    EXPECT_STREQ(u.GetUserDefinedKind(), "k");
    // A class removed leaves no length behind: the forms write none.
    EXPECT_EQ(w.SetIOClass(nullptr), mgNoErr);
    // Two bytes of kind, a zero length byte and its pad. The size must agree with the bytes
    // written, so a length kept from "Instr" would show here as 8.
    EXPECT_EQ(w.GetFlatTDSize(0), 4);
    EXPECT_EQ(FlatOfRIDo(w, 0), Bytes({0x00, 0x0E, 0x00, 0x00}));
    EXPECT_EQ(SavedParts(w), Bytes({0x00, 0x0E, 0x00, 0x00}));
    // A handle without an identity has nothing to change and answers bogusError, which tells it
    // apart from the mgArgErr of a name that is too long.
    EXPECT_EQ(TDWIOOMId().SetIOClass("x"), bogusError);
    EXPECT_EQ(TDWUserDefinedRIDo().SetUserDefinedKind("x"), bogusError);
    // Length bytes of flat and saved forms that reach past the identity.
    struct Case {
        char const* what;
        Bytes flat;
    } const flats[] = {
        {"class past the end", {0x00, 0x0E, 0x05, 'I', 'n'}},
        {"no length byte", {0x00, 0x0E}},
        {"kind name past the end", {0x00, 0x14, 0x09, 'A'}},
        {"class after the kind name past the end", {0x00, 0x14, 0x01, 'A', 0x04, 'x'}},
        {"no class after the kind name", {0x00, 0x14, 0x01, 'A'}},
    };
    for (Case const& c : flats)
        EXPECT_FALSE(FromFlatRIDo(c.flat)) << c.what;
    EXPECT_FALSE(FromSaved({0x00, 0x0E, 0x05, 'I', 'n'}));
    // The saved form puts the class first: here it is empty with its pad, and the kind name after
    // it claims three characters where one is left. The bound must hold for the second string as
    // well as the first.
    EXPECT_FALSE(FromSaved({0x00, 0x14, 0x00, 0x00, 0x03, 'A'}));
}

TEST_F(TDIORIDoTest, IOClassesCompareIgnoringCaseAndThroughTheirParents) {
    TDRIOOMId const upper(14, "INSTR");
    TDRIOOMId const lower(14, "instr");
    // Interning goes by the exact bytes, so two spellings stay two identities even though the
    // comparison below calls them alike. Pointer equality must not stand in for RIDoCmp.
    EXPECT_NE(upper.GetTDOMIdImpPtr(), lower.GetTDOMIdImpPtr());
    EXPECT_FALSE(upper.GetTDOMIdImpPtr()->IsSameAs(*lower.GetTDOMIdImpPtr()));
    EXPECT_EQ(upper.RIDoCmp(lower, 0), 0);
    TDRIOOMId const base(14, "Base");
    TDRIOOMId const derived(14, "Derived");
    // Kept as named objects so that they last to the end of the test; temporaries would be
    // destroyed at the end of their own statements, before the comparisons run.
    RegisteredClass const root(base, TDROMId());
    RegisteredClass const owned(derived, base);
    EXPECT_EQ(Cmp(base, derived, 0), 0x40) << "bit 2 clear";
    EXPECT_EQ(Cmp(base, derived, 1), 0x40);
    // The relation is reported only when the flag of value 2 is set, and only with the base on the
    // left. Flag 1 alone leaves the pair at 0x40, as no flags do.
    EXPECT_EQ(Cmp(base, derived, 2), 0x10);
    EXPECT_EQ(Cmp(derived, base, 2), 0x40);
    EXPECT_EQ(Cmp(TDRIOOMId(14, nullptr), TDRIOOMId(14, ""), 0), 0) << "none is the empty class";
    // The class names are equal here, yet kinds 14 and 11 differ, and a difference of kind has its
    // own result, 0x4000, apart from the 0x40 of differing classes.
    EXPECT_EQ(base.RIDoCmp(TDRIOOMId(11, "Base"), 0), 0x4000);
    // Ordering: without a class first, then byte-wise.
    TDOMIdImp const& none = *TDRIOOMId(14, nullptr).GetTDOMIdImpPtr();
    EXPECT_LT(none.CompareForSorting(base.GetTDOMIdImpPtr().get()), 0);
    EXPECT_GT(base.GetTDOMIdImpPtr()->CompareForSorting(&none), 0);
    EXPECT_EQ(none.CompareForSorting(TDRIOOMId(14, nullptr).GetTDOMIdImpPtr().get()), 0);
    EXPECT_LT(base.GetTDOMIdImpPtr()->CompareForSorting(derived.GetTDOMIdImpPtr().get()), 0);
    // Sorting respects case where RIDoCmp ignores it: 'i' is 0x69 and 'I' is 0x49, so "instr"
    // comes after "INSTR". Two identities that compare as 0 can therefore still have a fixed
    // order.
    EXPECT_GT(lower.GetTDOMIdImpPtr()->CompareForSorting(upper.GetTDOMIdImpPtr().get()), 0);
    // Handles: the base level and narrowing.
    EXPECT_TRUE(TDRIOBaseRIDo(upper.GetTDOMIdImpPtr()).HasIOClass());
    // Narrowing to the I/O handle refuses a user-defined identity and leaves the handle without
    // one. The base handle on the next line takes it, since both kinds share the I/O base.
    EXPECT_FALSE(TDRIOOMId(TDRUserDefinedRIDo(20, "k", "c").GetTDOMIdImpPtr()).HasRIDo());
    EXPECT_TRUE(TDRIOBaseRIDo(TDRUserDefinedRIDo(20, "k", "c").GetTDOMIdImpPtr()).HasRIDo());
    EXPECT_EQ(TDRIOOMId().GetIOClass(), nullptr);
    TDWIOOMId const w(upper);
    ASSERT_EQ(w.SetIOClass("Other"), mgNoErr);
    // Making a read-only handle from the changed one interns its identity, so it is the very
    // object that a fresh handle for "Other" gives.
    EXPECT_EQ(TDRIOOMId(w).GetTDOMIdImpPtr(), TDRIOOMId(14, "Other").GetTDOMIdImpPtr());
}

TEST_F(TDIORIDoTest, UserDefinedFormsPutTheNamesInOppositeOrders) {
    TDRUserDefinedRIDo const ab(20, "AB", nullptr);
    // Each name is padded to even by itself: "AB" takes 1 + 2 + 1 bytes and the absent class 1 +
    // 1, which with the kind makes 8. The saved form below holds the same pieces with the class
    // first.
    EXPECT_EQ(FlatOfRIDo(ab, 0), Bytes({0x00, 0x14, 0x02, 'A', 'B', 0x00, 0x00, 0x00}));
    EXPECT_EQ(SavedParts(ab), Bytes({0x00, 0x14, 0x00, 0x00, 0x02, 'A', 'B', 0x00}));
    TDRUserDefinedRIDo const both(29, "Kind", "Class");
    Bytes const flat = {0x00, 0x1D, 0x04, 'K', 'i', 'n', 'd', 0x00, 0x05, 'C', 'l', 'a', 's', 's'};
    EXPECT_EQ(FlatOfRIDo(both, 0), flat);
    // 2 for the kind, 6 for "Kind" with its length byte and pad, 6 for "Class" with its length
    // byte. Swapping the names changes the order but not the sum, so the saved form is 14 bytes
    // too.
    EXPECT_EQ(both.GetFlatTDSize(0), 14);
    EXPECT_EQ(FromFlatRIDo(flat)->CheckIn(), both.GetTDOMIdImpPtr());
    Bytes const saved = SavedParts(both);
    EXPECT_EQ(saved, Bytes({0x00, 0x1D, 0x05, 'C', 'l', 'a', 's', 's', 0x04, 'K', 'i', 'n', 'd', 0x00}));
    EXPECT_TRUE(FromSaved(saved)->IsSameAs(*both.GetTDOMIdImpPtr()));
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t size = 0;
    // The size is asked for ahead of the bytes and must match what is later written; a pad counted
    // in one place but not in the other would show here.
    ASSERT_EQ(both.GetTDOMIdImpPtr()->GetFlatSizeForSaving(&size, &writer), mgNoErr);
    EXPECT_EQ(size, static_cast<int32_t>(saved.size()));

    // Empty flat strings: a present empty kind name and no class; not the
    // identity of null names, yet comparing alike.
    TDOMIdImpPtr const empty = FromFlatRIDo({0x00, 0x14, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(UD(empty)->HasUserDefinedKind());
    EXPECT_STREQ(UD(empty)->GetUserDefinedKind(), "");
    EXPECT_FALSE(UD(empty)->HasIOClass());
    TDRUserDefinedRIDo const nulls(20, nullptr, nullptr);
    EXPECT_FALSE(empty->IsSameAs(*nulls.GetTDOMIdImpPtr()));
    EXPECT_NE(empty->CheckIn(), nulls.GetTDOMIdImpPtr());
    // The comparison takes a missing kind name as an empty one, while IsSameAs, interning and
    // sorting tell them apart. A caller that needs identity must not rely on a result of 0.
    EXPECT_EQ(empty->RIDoCmp(nulls.GetTDOMIdImpPtr().get()), 0);
    EXPECT_LT(nulls.GetTDOMIdImpPtr()->CompareForSorting(empty.get()), 0);
}

TEST_F(TDIORIDoTest, UserDefinedComparisonAsksTheClassKinds) {
    TDRUserDefinedRIDo const base(20, "Kind", "Base");
    TDRUserDefinedRIDo const derived(20, "Kind", "Derived");
    TDRUserDefinedRIDo const other(20, "Kind", "Other");
    // Unowned classes (kind 4): the class names decide.
    EXPECT_EQ(Cmp(base, derived, 0), 0x40);
    EXPECT_EQ(Cmp(base, TDRUserDefinedRIDo(20, "KIND", "base"), 0), 0) << "case ignored";
    EXPECT_NE(base.GetTDOMIdImpPtr(), TDRUserDefinedRIDo(20, "KIND", "Base").GetTDOMIdImpPtr());
    EXPECT_EQ(Cmp(base, TDRUserDefinedRIDo(20, "Other", "Base"), 0), 0x40) << "kind names differ";
    EXPECT_EQ(Cmp(base, TDRUserDefinedRIDo(20, "Kind", nullptr), 0), 0x40) << "one side empty";
    EXPECT_EQ(Cmp(TDRUserDefinedRIDo(20, "Kind", ""), TDRUserDefinedRIDo(20, "Kind", nullptr), 0), 0);
    {
        // Class kind 1: any class, unless flag bit 4 is set.
        RegisteredClass const any(base, TDROMId(), 1);
        EXPECT_EQ(Cmp(base, other, 0), 0);
        // The flag takes away the "any class" rule, and the pair falls back to the comparison of
        // names, where "Base" and "Other" differ.
        EXPECT_EQ(Cmp(base, other, 4), 0x40);
    }
    // Class kind 2: related classes are alike, except under flag word 4.
    RegisteredClass const root(base, TDROMId(), 2);
    RegisteredClass const owned(derived, base, 2);
    RegisteredClass const unrelated(other, TDROMId(), 2);
    EXPECT_EQ(Cmp(base, derived, 0), 0);
    EXPECT_EQ(Cmp(derived, base, 0), 0) << "related either way";
    EXPECT_EQ(Cmp(base, derived, 4), 0x40);
    // 20 is 16 + 4: the 4 is set, but the word as a whole is not 4, so the relation still counts.
    // Testing the single bit instead would turn this result into 0x40.
    EXPECT_EQ(Cmp(base, derived, 20), 0) << "not exactly 4";
    EXPECT_EQ(Cmp(base, other, 0), 0x40);
    // Without the object managers the classes are unowned.
    GetTDServices().ridoUserDefinedClassKind = nullptr;
    EXPECT_EQ(Cmp(base, derived, 0), 0x40);
}

TEST_F(TDIORIDoTest, TheVRQRefnumIsTheTagRefnumOfBothNames) {
    EXPECT_TRUE(IsVRQRefnum(TDRUserDefinedTagRefnum("VRQ", "VRQ")));
    // Both names must match, and with their case: this test is stricter than the comparison above,
    // which takes "KIND" for "Kind". A missing class name and default handles also give false.
    EXPECT_FALSE(IsVRQRefnum(TDRUserDefinedTagRefnum("VRQ", "vrq")));
    EXPECT_FALSE(IsVRQRefnum(TDRUserDefinedTagRefnum("VRQ", nullptr)));
    EXPECT_FALSE(IsVRQRefnum(TDRUserDefinedTagRefnum()));
    EXPECT_FALSE(IsVRQRefnum(TDRUserDefinedRefnum()));
}

}  // namespace ZB_FILE_LOCAL
