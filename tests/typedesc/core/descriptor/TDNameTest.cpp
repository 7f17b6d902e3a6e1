/*
 * Checks the name attribute at two levels: TDNameImp, which holds the text and knows its hash,
 * order, saved form and flat form, and the handles TDRName and TDWName over it. Text is kept as a
 * Pascal string, a length byte followed by the characters, and both stored forms pad it to an even
 * size. A TDRName refers to one interned object per text, while a TDWName edits a private object
 * that its copies share. Making one handle from the other checks the name in or clones it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/support/AttributeTestSupport.h"

namespace ZB_FILE_LOCAL {

TEST(TDNameImpTest, TextIsCutTo255Bytes) {
    // The length byte holds at most 255. Merely cutting 300 to a byte would give 44, so the text
    // must be clamped, and this is checked for the constructor, SetName and the handle.
    std::string const longText(300, 'x');
    auto const* bytes = reinterpret_cast<unsigned char const*>(longText.data());
    TDNameImp name(bytes, 300);
    ASSERT_NE(name.GetName(), nullptr);
    EXPECT_EQ(name.GetName()[0], 255);
    EXPECT_EQ(name.SetName(bytes, 300), mgNoErr);
    EXPECT_EQ(name.GetName()[0], 255);
    TDWName w(longText.c_str());
    EXPECT_EQ(w.GetName()[0], 255);
}

TEST(TDNameImpTest, HashIsThePascalStringHash) {
    TDNameImp name(P("abc"), 3);
    unsigned char const abc[] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(name.GetHashValue(), HashPString(abc));
    name.SetName("ABC");
    unsigned char const upper[] = {3, 'A', 'B', 'C'};
    // The hash was already asked for before this edit, so a value kept from the old text would
    // show up here.
    EXPECT_EQ(name.GetHashValue(), HashPString(upper));
    name.SetName(nullptr, 0);
    // A name without text hashes to 0.
    EXPECT_EQ(name.GetHashValue(), 0u);
}

TEST(TDNameImpTest, SetNameWithoutTextRemovesIt) {
    TDNameImp name(P("abc"), 3);
    // A length of 0 removes the text even though the pointer is valid; nothing is then written in
    // either form.
    EXPECT_EQ(name.SetName(P("abc"), 0), mgNoErr);
    EXPECT_EQ(name.GetName(), nullptr);
    EXPECT_EQ(name.GetFlatTDSize(0), 0u);
    EXPECT_TRUE(SavedParts(name).empty());
    name.SetName("x");
    EXPECT_EQ(name.SetName(static_cast<char const*>(nullptr)), mgNoErr);
    EXPECT_EQ(name.GetName(), nullptr);
    // Text is put back first, so that each way of removing it starts from a name that has some.
    name.SetName("x");
    EXPECT_EQ(name.SetNamePStr(nullptr), mgNoErr);
    EXPECT_EQ(name.GetName(), nullptr);
}

TEST(TDNameImpTest, CaseMattersAndCompareGradesTheDifference) {
    TDNameImp lower(P("abc"), 3), upper(P("ABC"), 3), same(P("abc"), 3), none;
    EXPECT_FALSE(lower.IsSameAs(upper));
    EXPECT_TRUE(lower.IsSameAs(same));
    EXPECT_TRUE(lower.IsSameAs(lower));
    // The grades seen here: 0 for equal names, 2 for names that differ in case alone, 1 when just
    // one side has text.
    EXPECT_EQ(lower.Compare(&upper), 2);
    EXPECT_EQ(lower.Compare(&same), 0);
    EXPECT_EQ(lower.Compare(&none), 1);
    EXPECT_EQ(none.Compare(&lower), 1);
    TDNameImp none2;
    EXPECT_EQ(none.Compare(&none2), 0);
    EXPECT_TRUE(none.IsSameAs(none2));
    EXPECT_FALSE(lower.IsSameAs(none));
}

TEST(TDNameImpTest, SortingPutsNoTextFirst) {
    TDNameImp a(P("a"), 1), b(P("b"), 1), none, none2;
    // Between two texts the sign alone is checked; against a missing text the result is exactly -1
    // or 1.
    EXPECT_LT(a.CompareForSorting(&b), 0);
    EXPECT_GT(b.CompareForSorting(&a), 0);
    EXPECT_EQ(none.CompareForSorting(&a), -1);
    EXPECT_EQ(a.CompareForSorting(&none), 1);
    EXPECT_EQ(none.CompareForSorting(&none2), 0);
}

TEST(TDNameImpTest, SavedForm) {
    struct Case {
        char const* text;
        Bytes saved;
    } const cases[] = {
        {"abc", {0x03, 0x61, 0x62, 0x63}},
        {"ab", {0x02, 0x61, 0x62, 0x00}},
    };
    for (Case const& c : cases) {
        TDNameImp name(P(c.text), static_cast<int32_t>(std::strlen(c.text)));
        int32_t claimed = 0;
        Bytes saved = SavedParts(name, &claimed);
        EXPECT_EQ(saved, c.saved) << c.text;
        // The size announced must match the bytes written, padding included: "ab" takes 1 + 2 and
        // one pad byte, 4 in all.
        EXPECT_EQ(claimed, static_cast<int32_t>(c.saved.size()));

        Bytes input = saved;
        // A stray byte behind the name shows that the reader consumes the pad byte and stops
        // there: for "ab" it reads 4 of the 5 bytes.
        input.push_back(0xEE);
        TDNameImp back;
        auto const read = ReadSavedParts(back, input);
        EXPECT_EQ(read.err, mgNoErr);
        EXPECT_EQ(Text(back.GetName()), c.text);
        EXPECT_EQ(read.in.GetBytesRead(), c.saved.size());
        EXPECT_TRUE(back.IsSameAs(name));
    }
}

TEST(TDNameImpTest, FlatSizeIsThePaddedString) {
    EXPECT_EQ(TDNameImp(P("abc"), 3).GetFlatTDSize(0), 4u);
    // Length byte and four characters make 5, padded to 6.
    EXPECT_EQ(TDNameImp(P("abcd"), 4).GetFlatTDSize(0), 6u);
    // The constructor keeps an empty text, which takes a length byte and a pad; SetName with
    // length 0 removes the text and takes nothing.
    EXPECT_EQ(TDNameImp(P(""), 0).GetFlatTDSize(0), 2u);
    EXPECT_EQ(TDNameImp().GetFlatTDSize(0), 0u);
}

TEST(TDNameImpTest, FlatFormRoundTrip) {
    struct Case {
        char const* text;
        Bytes flat;
    } const cases[] = {
        {"abc", {0x00, 0x08, 0x40, 0x03, 0x03, 0x61, 0x62, 0x63}},
        {"ab", {0x00, 0x08, 0x40, 0x03, 0x02, 0x61, 0x62, 0x00}},
    };
    for (Case const& c : cases) {
        TDNameImp name(P(c.text), static_cast<int32_t>(std::strlen(c.text)));
        // The size covers the four header bytes and the padded name, so the buffer is complete
        // before MakeFlatTD fills it.
        Bytes flat = FlatHeader(4 + name.GetFlatTDSize(0), 0x03);
        name.MakeFlatTD(It(flat), 0);
        EXPECT_EQ(flat, c.flat) << c.text;
        TDNameImp back(It(flat), 0);
        EXPECT_EQ(Text(back.GetName()), c.text);
    }
}

TEST(TDNameImpTest, FlatReaderWithoutANameHasNoText) {
    Bytes flat = {0x00, 0x04, 0x00, 0x03};
    // Without the 0x40 flag in the type word no name is looked for.
    EXPECT_EQ(TDNameImp(It(flat), 0).GetName(), nullptr);
    // Flag set, but the name would run past the descriptor.
    Bytes bad = {0x00, 0x06, 0x40, 0x03, 0x09, 'a'};
    // The length byte claims 9 characters where the six-byte descriptor has room for one, so the
    // name is refused whole and not cut.
    EXPECT_EQ(TDNameImp(It(bad), 0).GetName(), nullptr);
}

TEST(TDRNameTest, OneInternedObjectPerText) {
    TDRName a("abc");
    TDRName b("abc");
    ASSERT_FALSE(a.IsNull());
    // Compares the objects and not the text: both handles found the same interned name.
    EXPECT_EQ(a.GetNameImpPtr(), b.GetNameImpPtr());
    EXPECT_TRUE(a.GetImp()->IsCheckedIn());
    TDWName w("abc");
    EXPECT_NE(w.GetImp(), a.GetImp());
    EXPECT_FALSE(w.GetImp()->IsCheckedIn());
    // Checking in a private name finds the existing interned object for its text.
    EXPECT_EQ(TDRName(w).GetNameImpPtr(), a.GetNameImpPtr());
    EXPECT_FALSE(TDRName("ABC").GetNameImpPtr() == a.GetNameImpPtr());
    EXPECT_EQ(CheckInName(a.GetImp()), a.GetNameImpPtr());
}

// The handles go further than TDNameImp, which can hold an empty text: here empty text, null text
// and a null holder all end as a null handle.
TEST(TDRNameTest, EmptyTextGivesANullHandle) {
    EXPECT_TRUE(TDRName("").IsNull());
    EXPECT_TRUE(TDRName(static_cast<char const*>(nullptr)).IsNull());
    EXPECT_EQ(TDRName("").GetName(), nullptr);
    EXPECT_TRUE(TDWName("").IsNull());
    EXPECT_TRUE(TDRName().IsNull());
    EXPECT_TRUE(TDWName().IsNull());
    EXPECT_TRUE(TDRName(TDNameImpPtr()).IsNull());
    EXPECT_TRUE(TDWName(TDNameImpPtr()).IsNull());
    EXPECT_TRUE(TDRName(TDWName()).IsNull());
    EXPECT_TRUE(TDWName(TDRName()).IsNull());
}

TEST(TDWNameTest, CopiesShareEditsAndNullHandlesRefuse) {
    TDWName a("one");
    TDWName b = a;
    EXPECT_EQ(b.SetName("two"), mgNoErr);
    EXPECT_EQ(Text(a.GetName()), "two");
    // Edits travel both ways, as neither copy owns the name more than the other.
    EXPECT_EQ(a.SetName(P("three"), 5), mgNoErr);
    EXPECT_EQ(Text(b.GetName()), "three");
    EXPECT_EQ(a.SetNamePStr(P("\4four")), mgNoErr);
    EXPECT_EQ(Text(b.GetName()), "four");
    TDWName none;
    // With no object to edit, each setter refuses with 42 and does not create one.
    EXPECT_EQ(none.SetName("x"), 42);
    EXPECT_EQ(none.SetName(P("x"), 1), 42);
    EXPECT_EQ(none.SetNamePStr(P("\1x")), 42);
    EXPECT_EQ(none.GetName(), nullptr);
}

TEST(TDWNameTest, HandlesNeverEditAnInternedName) {
    TDRName interned("fixed");
    TDWName fromHolder(interned.GetNameImpPtr());
    // Given an interned name, the writable handle clones it; an edit in place would change the
    // text of an object that is found by its text.
    EXPECT_NE(fromHolder.GetImp(), interned.GetImp());
    fromHolder.SetName("moved");
    EXPECT_EQ(Text(interned.GetName()), "fixed");
    EXPECT_EQ(TDRName("fixed").GetNameImpPtr(), interned.GetNameImpPtr());
    // A private holder is adopted as it is.
    TDNameImpPtr priv(new TDNameImp(P("p"), 1));
    EXPECT_EQ(TDWName(priv).GetImp(), priv.get());
    EXPECT_EQ(CloneName(priv.get())->IsSameAs(*priv), true);
}

}  // namespace ZB_FILE_LOCAL
