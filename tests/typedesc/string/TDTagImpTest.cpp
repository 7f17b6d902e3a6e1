// I/O name tag descriptors: plain and user-defined tags in the flat and
// saved forms, interning, the tag type, class names and comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/StringTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Checks two classes of tag descriptor that share code 0x37: plain tags with a size word and a tag
// type, and user-defined tags, which have type 5 and may carry a class name. Descriptors are
// written to flat and saved bytes at chosen versions and read back, then compared by address,
// hash, CmpTD and sort order. R handles yield interned descriptors, shared between equal tags, so
// W handles serve where a test needs a private or changeable one. What one test interns can be
// found by another, which is why some tags get names of their own.
unsigned char const kAbc[] = {3, 'a', 'b', 'c'};
unsigned char const kAbd[] = {3, 'a', 'b', 'd'};
// The padding case: a length byte and two letters make three bytes, so the written forms need one
// more zero byte to stay even.
unsigned char const kAb[] = {2, 'a', 'b'};
// A class name that is present but has length 0, as distinct from a null pointer.
unsigned char const kEmpty[] = {0};

class TDTagImpTest : public StringFamilyTest {};

// The flat form of the descriptor for the version.
Bytes FlatAt(TDR const& td, uint32_t version) {
    // Size and bytes have to be asked for at the same version, because the class name is present
    // at some versions and absent at others.
    Bytes out(td.GetFlatTDSize(version));
    td.MakeFlatTD(out.data(), version);
    return out;
}

// The kind's parts of the saved record for a writer of the version.
Bytes SavedPartsAt(TDR const& td, uint32_t version, int32_t* claimed) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, version, kBigEndianizer);
    td.GetTDImpPtr()->FlattenTDPartsForSaving(&writer);
    Bytes const parts = HandleBytes(buf);
    // HandleBytes has already taken and disposed of the first buffer's handle, so the size is
    // asked through a second writer with a buffer of its own.
    HandleOutputBuf sizing(0);
    TDDataWriter counter(&sizing, version, kBigEndianizer);
    *claimed = 0;
    td.GetTDImpPtr()->GetFlatSizeForSaving(claimed, &counter, nullptr);
    return parts;
}

TEST_F(TDTagImpTest, FlatForms) {
    TDRTag const visa(4u, nullptr);
    // In order: total size 10, flags 0, code 0x37, the size word of an unbounded tag, and tag type
    // 4, which is 2 + 2 + 4 + 2 bytes.
    Bytes const plain = {0x00, 0x0A, 0x00, 0x37, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04};
    EXPECT_EQ(FlatOf(visa), plain);
    EXPECT_EQ(FromFlat(plain), visa);
    TDRUserDefinedTag const abc(kAbc);
    TDWUserDefinedTag const none(static_cast<ConstPStr>(nullptr));
    // The tail is what follows the tag type. The name abc fills 4 bytes and needs no padding, ab
    // takes 3 and a zero, and a null class name is written as length 0 and a zero. The name
    // appears at 0x08102000 and is gone one version below.
    struct Case {
        TDR td;
        uint32_t version;
        Bytes tail;
    } const cases[] = {
        {abc, 0x08208002, {3, 'a', 'b', 'c'}},
        {abc, 0x08102000, {3, 'a', 'b', 'c'}},
        {abc, 0x08101FFF, {}},
        {TDR(none.GetTDImpPtr(), 1), 0x08208002, {0, 0}},
        {TDRUserDefinedTag(kAb), 0x08208002, {2, 'a', 'b', 0}},
    };
    for (Case const& c : cases) {
        // The size byte grows with the tail: 10 + 4 = 14 for abc, and 10 when the name is dropped.
        // Tag type 5 is written in either case.
        Bytes const expected = Cat({{0x00, static_cast<uint8_t>(10 + c.tail.size()), 0x00, 0x37, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0x00, 0x05},
                                    c.tail});
        EXPECT_EQ(FlatAt(c.td, c.version), expected) << std::hex << c.version;
    }
    // Read back with the class name where the version carries it.
    TDR const back = FromFlat(FlatAt(abc, 0x08208002), 0x08208002);
    ASSERT_TRUE(back.IsUserDefinedTag());
    EXPECT_EQ(back, abc);
    EXPECT_EQ(TDRUserDefinedTag(back.GetTDImpPtr(), 1).HasClassName(), 1);
    TDR const old = FromFlat(FlatAt(abc, 0x08101FFF), 0x08101FFF);
    // Tag type 5 is enough for the reader to build a user-defined tag, even with no class name in
    // the bytes.
    EXPECT_TRUE(old.IsUserDefinedTag());
    EXPECT_EQ(TDRUserDefinedTag(old.GetTDImpPtr(), 1).HasClassName(), 0);
    // Tags of other classes intern apart.
    EXPECT_NE(FromFlat(FlatAt(TDRUserDefinedTag(kAbd), 0)), back);
    // Sign-extended tag type; the name follows the parts.
    Bytes const negative = Named(Desc(0x37, Cat({U32(3), U16(0xFFFE)})), "n");
    TDRTag const neg(It(const_cast<Bytes&>(negative)), 0);
    EXPECT_EQ(neg.GetTagType(), -2);
    EXPECT_EQ(neg.GetSizeField(), 3);
    EXPECT_EQ(FlatOf(neg), negative);
}

TEST_F(TDTagImpTest, FlatConstructorsOfTheHandles) {
    // Version 0 writes the class name too, as the HasClassName check below shows, so it does not
    // count as a version before 0x08102000.
    Bytes generic = FlatAt(TDRUserDefinedTag(kAbc), 0);
    // The flat factory builds a user-defined tag; TDRTag a plain one of type 5.
    TDR const viaFactory = FromFlat(generic);
    // The implementation class is looked at directly, because code and tag type are the same for
    // both classes.
    EXPECT_NE(dynamic_cast<TDUserDefinedTagImp const*>(viaFactory.GetTDImpPtr().get()), nullptr);
    TDRTag const plain(It(generic), 0);
    ASSERT_FALSE(plain.IsEmpty());
    // IsUserDefinedTag follows the class of the descriptor, not its number: this tag has type 5
    // and still answers false.
    EXPECT_FALSE(plain.IsUserDefinedTag());
    EXPECT_EQ(plain.GetTagType(), 5);
    EXPECT_EQ(TDRUserDefinedTag(It(generic), 0).HasClassName(), 1);
    // Another tag type, or another code with 5 at 8: no user-defined tag.
    Bytes visa = Desc(0x37, Cat({U32(0xFFFFFFFF), U16(4)}));
    EXPECT_TRUE(TDRUserDefinedTag(It(visa), 0).IsEmpty());
    // The layout and the 5 are those of a tag, so the string code 0x30 is all that tells the
    // handles to refuse it.
    Bytes string5 = Cat({{0x00, 0x0A, 0x00, 0x30}, U32(0xFFFFFFFF), U16(5)});
    EXPECT_TRUE(TDRUserDefinedTag(It(string5), 0).IsEmpty());
    EXPECT_TRUE(TDRTag(It(string5), 0).IsEmpty());
}

TEST_F(TDTagImpTest, SavedForms) {
    int32_t claimed = 0;
    Bytes const parts = SavedPartsAt(TDRUserDefinedTag(kAb), 0x08208002, &claimed);
    // The size word, tag type and padded class name take 4 + 2 + 4 = 10 bytes, while the claimed
    // size is 14: it counts 4 bytes that this call does not write. The older version gives 6 and
    // 10.
    EXPECT_EQ(parts, Cat({U32(0xFFFFFFFF), U16(5), {2, 'a', 'b', 0}}));
    EXPECT_EQ(claimed, static_cast<int32_t>(parts.size()) + 4);
    Bytes const old = SavedPartsAt(TDRUserDefinedTag(kAb), 0x08101FFF, &claimed);
    EXPECT_EQ(old, Cat({U32(0xFFFFFFFF), U16(5)}));
    EXPECT_EQ(claimed, static_cast<int32_t>(old.size()) + 4);
    // Round trips through the saved form keep tag type, size word and class.
    for (TDR const& td : {TDR(TDRTag(Bounded(9), 15u, U("t"))), TDR(TDRUserDefinedTag(kAbc)), TDR(TDRTag(5u, nullptr))}) {
        std::vector<TDR> back;
        ASSERT_EQ(TypesOf(SavedOf({td}), &back), mgNoErr);
        ASSERT_EQ(back.size(), 1u);
        // Only the user-defined tag is compared as a whole. The plain ones are checked by tag type
        // and size word, so the name t is not covered here.
        if (td.IsUserDefinedTag()) {
            EXPECT_EQ(back[0], td);
        } else {
            // The saved form reads tag type 5 as the generic class.
            EXPECT_EQ(TDRTagBase(back[0].GetTDImpPtr(), 1).GetTagType(), TDRTagBase(td.GetTDImpPtr(), 1).GetTagType());
            EXPECT_EQ(back[0].GetTDImpPtr()->GetSizeField(), td.GetTDImpPtr()->GetSizeField());
        }
    }
}

TEST_F(TDTagImpTest, InterningAndTagTypes) {
    // Equal addresses prove the interning: two tags built separately end up as one descriptor.
    EXPECT_EQ(TDRTag(9u, U("x")).GetTDImpPtr(), TDRTag(9u, U("x")).GetTDImpPtr());
    EXPECT_NE(TDRTag(9u, U("x")), TDRTag(10u, U("x")));
    EXPECT_EQ(TDRTag(9u, nullptr).GetTDImpPtr()->CmpTD(TDRTag(10u, nullptr).GetTDImpPtr().get(), 0), 256);
    EXPECT_EQ(TDRTagBase().GetTagType(), 0);
    // A change into or out of the generic class is refused.
    TDWTag four(4u, nullptr);
    four.SetTagType(5);
    EXPECT_EQ(four.GetTagType(), 4);
    EXPECT_EQ(m_reports.last().text, "Illegal SetTagType setting!");
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    TDWUserDefinedTag generic(kAbc);
    generic.SetTagType(4);
    EXPECT_EQ(generic.GetTagType(), 5);
    // Cleared so that the count below covers only what follows; setting the type a tag already has
    // is not a refusal.
    m_reports.clear();
    uint32_t const hash = four.GetTDImpPtr()->GetHashValue();
    four.SetTagType(4);
    EXPECT_EQ(m_reports.count(), 0u);
    four.SetTagType(7);
    EXPECT_EQ(four.GetTagType(), 7);
    // The tag type enters the hash as a plain sum, so going from 4 to 7 raises it by 3. A hash
    // kept from before the change would give 0 here.
    EXPECT_EQ(four.GetTDImpPtr()->GetHashValue() - hash, 3u);
    // A plain tag of the generic type keeps it through clone and check-in.
    TDWTag const plain5(5u, nullptr);
    EXPECT_EQ(plain5.GetTagType(), 5);
    EXPECT_EQ(plain5.Clone().GetTagType(), 5);
    EXPECT_EQ(TDRTag(plain5.CheckIn()).GetTagType(), 5);
    EXPECT_EQ(m_reports.count(), 0u);
}

// A user-defined tag with an empty class name, named so that no other test
// interns it first.
TDR NamedUserDefinedTag(char const* name) {
    TDWUserDefinedTag w(kEmpty);
    // The constructor turns an empty text into a null class name, as ClassNames checks, hence the
    // separate call.
    w.SetClassName(kEmpty);
    w.SetName(name);
    // Check-in comes last, so that the tag is looked up with its name and class name already set.
    return w.CheckIn();
}

TEST_F(TDTagImpTest, PlainTagOfTheGenericTypeInternsApart) {
    // Either class checked in first: the other still gets its own class.
    for (bool const plainFirst : {true, false}) {
        // Each round has its own name, otherwise the tags interned in the first round could be
        // found in the second and its order would no longer matter.
        char const* const name = plainFirst ? "plain first" : "user-defined first";
        TDR plain;
        TDR generic;
        if (plainFirst) {
            plain = TDRTag(5u, U(name));
            generic = NamedUserDefinedTag(name);
        } else {
            generic = NamedUserDefinedTag(name);
            plain = TDRTag(5u, U(name));
        }
        // Each tag must fit the handle of its own class and answer IsUserDefinedTag accordingly.
        // The addresses must differ although code, tag type and name agree.
        EXPECT_FALSE(TDRTag(plain.GetTDImpPtr(), 1).IsEmpty()) << name;
        EXPECT_FALSE(plain.IsUserDefinedTag()) << name;
        EXPECT_FALSE(TDRUserDefinedTag(generic.GetTDImpPtr(), 1).IsEmpty()) << name;
        EXPECT_TRUE(generic.IsUserDefinedTag()) << name;
        EXPECT_NE(plain.GetTDImpPtr(), generic.GetTDImpPtr()) << name;
    }
    EXPECT_FALSE(TDRUserDefinedTag(kEmpty).IsEmpty());
    EXPECT_FALSE(TDRTag(5u, nullptr).IsUserDefinedTag());
}

TEST_F(TDTagImpTest, IdentityAndHashAgree) {
    unsigned char const kOne[] = {1, 'a'};
    // At least one side of each pair is private. Two R handles of equal content would share one
    // descriptor, and the comparison would be of a tag with itself.
    struct Case {
        char const* what;
        TDImpPtr a;
        TDImpPtr b;
        bool same;
    } const cases[] = {
        {"empty and null class names", TDRUserDefinedTag(kEmpty).GetTDImpPtr(),
         TDWUserDefinedTag(static_cast<ConstPStr>(nullptr)).GetTDImpPtr(), true},
        {"empty and null, both private", TDWUserDefinedTag(kEmpty).GetTDImpPtr(),
         TDWUserDefinedTag(static_cast<ConstPStr>(nullptr)).GetTDImpPtr(), true},
        {"equal class names", TDRUserDefinedTag(kAbc).GetTDImpPtr(), TDWUserDefinedTag(kAbc).GetTDImpPtr(), true},
        {"class names differ", TDWUserDefinedTag(kAbc).GetTDImpPtr(), TDWUserDefinedTag(kAbd).GetTDImpPtr(), false},
        {"a class name and none", TDWUserDefinedTag(kOne).GetTDImpPtr(), TDWUserDefinedTag(kEmpty).GetTDImpPtr(),
         false},
        {"plain tag 5 and no class name", TDWTag(5u, nullptr).GetTDImpPtr(), TDRUserDefinedTag(kEmpty).GetTDImpPtr(),
         false},
        {"plain tag 5 and a null class", TDWTag(5u, nullptr).GetTDImpPtr(),
         TDWUserDefinedTag(static_cast<ConstPStr>(nullptr)).GetTDImpPtr(), false},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(c.a && c.b) << c.what;
        // Asked from both sides, since the two descriptors can be of different classes and must
        // still agree on the answer.
        EXPECT_EQ(c.a->IsSameAs(*c.b), c.same) << c.what;
        EXPECT_EQ(c.b->IsSameAs(*c.a), c.same) << c.what;
        // Equal tags need equal hashes for a lookup by hash to find them. Unequal tags may share
        // one, so nothing is asked of them.
        if (c.same) {
            EXPECT_EQ(c.a->GetHashValue(), c.b->GetHashValue()) << c.what;
        }
    }
}

TEST_F(TDTagImpTest, ClassNames) {
    TDWUserDefinedTag const fromEmptyW(kEmpty);
    TDRUserDefinedTag const fromEmptyR(kEmpty);
    EXPECT_EQ(fromEmptyW.GetClassName(), nullptr);
    // The interned tag may be one made earlier without a class: an empty
    // class and none intern alike.
    EXPECT_TRUE(fromEmptyR.GetClassName() == nullptr || fromEmptyR.GetClassName()[0] == 0);
    // Null and empty both count as having no class name, whichever of the two the descriptor
    // holds.
    EXPECT_EQ(fromEmptyW.HasClassName(), 0);
    EXPECT_EQ(fromEmptyR.HasClassName(), 0);
    TDWUserDefinedTag w(kAbc);
    EXPECT_EQ(w.SetClassName("Motion"), mgNoErr);
    // The C text is stored with its length in front, here 6. The hex escape ends before M, which
    // is not a hex digit.
    EXPECT_EQ(PStrCmp(w.GetClassName(), reinterpret_cast<ConstPStr>("\x06Motion")), 0);
    EXPECT_EQ(w.SetClassName(static_cast<ConstPStr>(nullptr)), mgNoErr);
    EXPECT_EQ(w.HasClassName(), 0);
    // A default-made handle has a descriptor that can take the name. One made from a null
    // implementation has none: setting gives mgArgErr, and reading gives 0.
    EXPECT_EQ(TDWUserDefinedTag().SetClassName("x"), mgNoErr);
    EXPECT_EQ(TDWUserDefinedTag(TDImpPtr(), 0).SetClassName("x"), mgArgErr);
    EXPECT_EQ(TDRUserDefinedTag(TDImpPtr(), 0).HasClassName(), 0);
    // A clone carries the class name.
    EXPECT_EQ(PStrCmp(TDRUserDefinedTag(kAbc).Clone().GetClassName(), kAbc), 0);
}

TEST_F(TDTagImpTest, Comparisons) {
    // The flags are 0, so no difference is overlooked the way 0x10 does in the substring tests.
    auto cmp = [](TDR const& a, TDR const& b) { return a.GetTDImpPtr()->CmpTD(b.GetTDImpPtr().get(), 0); };
    TDR const visa = TDRTag(4u, nullptr);
    TDR const samplix = FromFlat(ClassRefnum(21, "DIDOZ"));
    // The refnum rows below depend on this, so the test stops here if the reader built something
    // else.
    ASSERT_TRUE(samplix.IsSamplixRef());
    // Size words that differ give 8 and a tag against a string gives 2, so a bounded string
    // against an unbounded tag gives 8 + 2 = 10. Types 1 and 2 give 16 in either order, as does
    // type 15 against the samplix refnum, while type 4 against that refnum gives 256.
    struct Case {
        TDR a;
        TDR b;
        int32_t expected;
    } const cases[] = {
        {TDRTag(1u, nullptr), TDRTag(2u, nullptr), 16},
        {TDRTag(2u, nullptr), TDRTag(1u, nullptr), 16},
        {visa, TDRTag(Bounded(5), 4u, nullptr), 8},
        {visa, TDRString(nullptr, kTDUnboundedSize), 2},
        {visa, TDRSubString(nullptr, kTDUnboundedSize), 10},
        {visa, TDRString(nullptr, Bounded(1)), 10},
        {TDRTag(15u, nullptr), samplix, 16},
        {visa, samplix, 256},
        {visa, TDRPict(nullptr, kTDUnboundedSize), 256},
        {TDRUserDefinedTag(kAbc), TDRUserDefinedTag(kAbd), 256},
        {TDRUserDefinedTag(kAbc), TDRUserDefinedTag(kAbc), 0},
        {TDRUserDefinedTag(kAbc), TDRTag(5u, nullptr), 0},
        {TDR(TDWUserDefinedTag(kAbc)), TDR(TDWUserDefinedTag(kEmpty)), 256},
    };
    // A result of 0 does not mean identity: the abc tag gives 0 against a plain tag 5 but 256
    // against a user-defined tag without a class name. IsSameAs is the strict test.
    for (Case const& c : cases)
        EXPECT_EQ(cmp(c.a, c.b), c.expected) << c.a.GetTypeCode() << " " << c.b.GetTypeCode();
    TDImpPtr const abc = TDRUserDefinedTag(kAbc).GetTDImpPtr();
    TDImpPtr const abd = TDRUserDefinedTag(kAbd).GetTDImpPtr();
    EXPECT_FALSE(abc->IsSameAs(*abd));
    EXPECT_LT(abc->CompareForSorting(abd.get()), 0);
    // Made private so that two separate descriptors are compared, one from an empty text and one
    // from null. Sorting must return 0 where IsSameAs is true.
    TDImpPtr const none1 = TDWUserDefinedTag(kEmpty).GetTDImpPtr();
    TDImpPtr const none2 = TDWUserDefinedTag(static_cast<ConstPStr>(nullptr)).GetTDImpPtr();
    EXPECT_TRUE(none1->IsSameAs(*none2));
    EXPECT_EQ(none1->CompareForSorting(none2.get()), 0);
    // A tag with a class name sorts after one without. Between plain tags the lower type comes
    // first, so 3 against 4 gives -1.
    EXPECT_EQ(abc->CompareForSorting(none1.get()), 1);
    EXPECT_EQ(TDRTag(3u, nullptr).GetTDImpPtr()->CompareForSorting(visa.GetTDImpPtr().get()), -1);
}

TEST_F(TDTagImpTest, DataAsStrings) {
    TDRTag const tag(Fixed(3), 4u, nullptr);
    LStrHandle slot = nullptr;
    EXPECT_EQ(tag.InflateDefData(&slot, 0), mgNoErr);
    // The default of a fixed tag is allocated in full: a 4-byte count and 3 characters make 7
    // bytes.
    EXPECT_EQ(SizeOf(slot), 7);
    LStrHandle src = NewLStr("GPIB0::1");
    // The source's descriptor does the converting and is handed the target's. The eight characters
    // are cut to the three the fixed tag holds.
    EXPECT_EQ(TDRString(nullptr, kTDUnboundedSize).CopyDataConvert(tag, &src, &slot, 0), mgNoErr);
    EXPECT_EQ(TextOf(slot), "GPI");
    Dispose(slot);
    Dispose(src);
}

}  // namespace ZB_FILE_LOCAL
