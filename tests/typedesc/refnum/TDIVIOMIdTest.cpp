// IVI identities: the flat part in both layouts and the bounds of its
// reader and writer, the saved form, hash, equality against comparison,
// and the private copies of the records the identity owns.
#include <gtest/gtest.h>

#include <string>

#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDContainerRIDo.h"
#include "typedesc/refnum/TDIVIOMId.h"
#include "typedesc/support/ObjectClassTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TDIVIOMIdImp* IVI(TDROMId const& id) {
    return dynamic_cast<TDIVIOMIdImp*>(id.GetTDOMIdImpPtr().get());
}

// A null identity and one of another class both give null here, so ASSERT_TRUE(IVI(id)) checks in
// one step that the read succeeded and that it made an IVI identity.
TDIVIOMIdImp const* IVI(TDOMIdImpPtr const& id) {
    return dynamic_cast<TDIVIOMIdImp const*>(id.get());
}

TDRIVISubTypeConst Record(int16_t code, TDROMId const& rido) {
    return TDRIVISubTypeConst(code, rido);
}

// A private IVI identity of the class with one record per identity, the
// codes counting from 3.
TDWIVIOMId WithRecords(char const* ioClass, std::initializer_list<TDROMId> ridos) {
    // The identity stays private so that callers can add to it; they wrap it in TDRIVIOMId when
    // they need the interned one. The order of the list is the order of the records.
    TDWIVIOMId id(ioClass);
    int16_t code = 3;
    for (TDROMId const& rido : ridos)
        EXPECT_EQ(id.AddSubType(Record(code++, rido)), mgNoErr);
    return id;
}

// Kind 15, then the part length 5: a class length byte, three characters and a zero record count.
// The part length does not count itself.
Bytes const kNoRecords = {0x00, 0x0F, 0x05, 0x03, 'I', 'V', 'I', 0x00};
// The record adds four bytes, its code 3 and identity kind 5, which takes the part length from 5
// to 9.
Bytes const kOneRecord = {0x00, 0x0F, 0x09, 0x03, 'I', 'V', 'I', 0x01, 0x00, 0x03, 0x00, 0x05};

using TDIVIOMIdTest = ObjectClassTest;

TEST_F(TDIVIOMIdTest, FlatAndSavedFormsAndHash) {
    struct Case {
        char const* what;
        TDRIVIOMId id;
        // The flat form has a part length byte and a one-byte count. Any pad follows the whole
        // part and is not in its length: "Ab" with a record has length 8, and 2 + 1 + 8 = 11 is
        // filled up to 12.
        Bytes flat;
        // The saved form has no part length. The class is padded to even by itself, so "Ab" is
        // followed by a zero, and the record count takes two bytes.
        Bytes saved;
        // Zero means that the case does not check a hash.
        uint32_t hash;
    } const cases[] = {
        {"no records", TDRIVIOMId(nullptr), kNoRecords, {0x00, 0x0F, 0x03, 'I', 'V', 'I', 0x00, 0x00}, 8233},
        {"one record", TDRIVIOMId(WithRecords("IVI", {TDRBasicRIDo(5u)})), kOneRecord,
         {0x00, 0x0F, 0x03, 'I', 'V', 'I', 0x00, 0x01, 0x00, 0x03, 0x00, 0x05}, 16522},
        {"a class of even length: a zero byte after the part",
         TDRIVIOMId(WithRecords("Ab", {TDRBasicRIDo(5u)})), {0x00, 0x0F, 0x08, 0x02, 'A', 'b', 0x01, 0x00, 0x03, 0x00, 0x05, 0x00},
         {0x00, 0x0F, 0x02, 'A', 'b', 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x05}, 0},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(c.id.HasRIDo()) << c.what;
        EXPECT_EQ(FlatOfRIDo(c.id, 0), c.flat) << c.what;
        EXPECT_EQ(c.id.GetFlatTDSize(0), static_cast<int32_t>(c.flat.size())) << c.what;
        EXPECT_EQ(SavedPartsOfRIDo(c.id), c.saved) << c.what;
        if (c.hash) {
            EXPECT_EQ(c.id.GetTDOMIdImpPtr()->GetHashValue(), c.hash) << c.what;
        }
        TDOMIdImpPtr const fromFlat = FromFlatRIDo(c.flat);
        ASSERT_TRUE(fromFlat) << c.what;
        // Reading gives a private identity; after CheckIn an equal pointer proves that class and
        // records both match. The saved form is held to the same identity below.
        EXPECT_EQ(fromFlat->CheckIn(), c.id.GetTDOMIdImpPtr()) << c.what;
        TDOMIdImpPtr const fromSaved = RIDoFromSavedParts(c.saved);
        ASSERT_TRUE(fromSaved) << c.what;
        EXPECT_EQ(fromSaved->CheckIn(), c.id.GetTDOMIdImpPtr()) << c.what;
        HandleOutputBuf buf(0);
        TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
        int32_t size = 0;
        EXPECT_EQ(c.id.GetTDOMIdImpPtr()->GetFlatSizeForSaving(&size, &writer), mgNoErr) << c.what;
        EXPECT_EQ(size, static_cast<int32_t>(c.saved.size())) << c.what;
    }
}

TEST_F(TDIVIOMIdTest, OlderFlatLayouts) {
    struct Case {
        char const* what;
        Bytes flat;
        char const* ioClass;
    } const cases[] = {
        {"the class at 2", {0x00, 0x0F, 0x03, 'I', 'V', 'I'}, "IVI"},
        {"an empty class", {0x00, 0x0F, 0x00, 0x00}, nullptr},
        {"a zero byte at 2: the class at 3", {0x00, 0x0F, 0x00, 0x02, 'A', 'b'}, "Ab"},
        // 0x80 is negative as a signed byte: the older layout, 128 bytes long.
        {"a length byte of 128", Cat({{0x00, 0x0F, 0x80}, Bytes(128, 'x')}), nullptr},
    };
    // The cases fit a choice by signed bytes: the layout is the older one when the byte at 3 is
    // not below the byte at 2. For "IVI" the byte at 3 is 'I', 73, against 3. In the newer form it
    // is the class length, which is smaller than the part length.
    for (Case const& c : cases) {
        TDOMIdImpPtr const id = FromFlatRIDo(c.flat);
        ASSERT_TRUE(IVI(id)) << c.what;
        EXPECT_EQ(IVI(id)->GetSubTypeCount(), 0u) << c.what;
        // A null name in the table means that the class text is not compared.
        if (c.ioClass) {
            EXPECT_STREQ(IVI(id)->GetIOClass(), c.ioClass) << c.what;
        }
    }
    // The length byte chooses the layout as a signed value but counts the characters as an
    // unsigned one: 0x80 must give 128. The index refers to the last case, so it has to follow any
    // change in the order of the table.
    EXPECT_EQ(IVI(FromFlatRIDo(cases[3].flat))->IOClass().Length(), 128u);
}

TEST_F(TDIVIOMIdTest, TheReaderKeepsToThePartAndTheBound) {
    struct Case {
        char const* what;
        // The part length and the end of the input are separate bounds. A length of 7 with five
        // bytes left breaks the second. A class of 4 in a part of 5 breaks the first, since 1 + 4
        // + 1 is 6. A part of 8 cuts the record short although its last byte is there.
        Bytes flat;
    } const cases[] = {
        {"no byte at 3", {0x00, 0x0F, 0x05}},
        {"L past the bound", {0x00, 0x0F, 0x07, 0x03, 'I', 'V', 'I', 0x00}},
        {"the class past the part", {0x00, 0x0F, 0x05, 0x04, 'I', 'V', 'I', 0x00}},
        {"no count byte in the part", {0x00, 0x0F, 0x04, 0x03, 'I', 'V', 'I', 0x00}},
        {"a count past the records", {0x00, 0x0F, 0x09, 0x03, 'I', 'V', 'I', 0x02, 0x00, 0x03, 0x00, 0x05}},
        {"a record past the part", {0x00, 0x0F, 0x08, 0x03, 'I', 'V', 'I', 0x01, 0x00, 0x03, 0x00, 0x05}},
        {"a record identity without class", {0x00, 0x0F, 0x09, 0x03, 'I', 'V', 'I', 0x01, 0x00, 0x03, 0x00, 0x06}},
        {"the older class past the bound", {0x00, 0x0F, 0x03, 'I', 'V'}},
        {"the class at 3 past the bound", {0x00, 0x0F, 0x00, 0x03, 'I'}},
    };
    for (Case const& c : cases)
        EXPECT_FALSE(FromFlatRIDo(c.flat)) << c.what;
}

TEST_F(TDIVIOMIdTest, TheWriterRefusesPartsItCannotReadBack) {
    // L is the class, its length byte, the count byte and the records.
    std::string const longest(125, 'c');
    TDRIVIOMId const fits(longest.c_str());
    Bytes const flat = FlatOfRIDo(fits, 0);
    // 125 + 1 + 1 = 127 is the greatest part length that is still positive as a signed byte. With
    // the kind and the length byte itself that makes 130, already even.
    ASSERT_EQ(flat.size(), 130u);
    EXPECT_EQ(flat[2], 127);
    EXPECT_EQ(FromFlatRIDo(flat)->CheckIn(), fits.GetTDOMIdImpPtr());
    std::string const tooLong(126, 'c');
    TDRIVIOMId const refused(tooLong.c_str());
    // The identity is valid and can be used in memory; the limit belongs to the flat form, which
    // comes back empty.
    ASSERT_TRUE(refused.HasRIDo());
    EXPECT_TRUE(FlatOfRIDo(refused, 0).empty());
    // Without records, a class the older layout reads back is written so.
    for (std::string const& older : {std::string(126, '~'), std::string(200, '\xF0')}) {
        TDRIVIOMId const id(older.c_str());
        Bytes const form = FlatOfRIDo(id, 0);
        // The length byte and the characters, n + 1 in all, rounded up to even, after two bytes of
        // kind: 126 gives 2 + 128 = 130 and 200 gives 2 + 202 = 204.
        ASSERT_EQ(form.size(), 2 + ((older.size() + 2) & ~size_t{1})) << older.size();
        EXPECT_EQ(form[2], older.size());
        EXPECT_EQ(FromFlatRIDo(form)->CheckIn(), id.GetTDOMIdImpPtr()) << older.size();
    }
    // Read back, a part that could not be written back is refused.
    Bytes cut = Cat({{0x00, 0x0F, 0xC8}, Bytes(200, 0xF0)});
    EXPECT_TRUE(FromFlatRIDo(cut));
    // The name starts at offset 3, after the kind and the length byte, so this zero leaves 126
    // characters. As a length, 126 is above the signed value of 0xF0, so the older layout would
    // not read it back, and the newer one would need 128 bytes.
    cut[3 + 126] = 0x00;
    EXPECT_FALSE(FromFlatRIDo(cut)) << "a class cut to 126 bytes";
    // So is a part whose records take it to 128 bytes; the saved form has no limit.
    TDWIVIOMId many("IVI");
    // Each record takes 4 bytes on top of the 5 for the class and the count: 5 + 31 * 4 = 129,
    // while 30 records would give 125 and still fit.
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(many.AddSubType(Record(static_cast<int16_t>(i), TDRBasicRIDo(5u))), mgNoErr);
    EXPECT_TRUE(FlatOfRIDo(many, 0).empty());
    TDOMIdImpPtr const back = RIDoFromSavedParts(SavedPartsOfRIDo(many));
    ASSERT_TRUE(back);
    // Compared by content, because neither the identity read back nor the writable one is
    // interned.
    EXPECT_TRUE(back->IsSameAs(*many.GetTDOMIdImpPtr()));
    // A record nesting a part too long refuses the outer one too.
    EXPECT_TRUE(FlatOfRIDo(WithRecords("IVI", {refused}), 0).empty());
    // A container identity without a type, which writes its kind word alone,
    // only as the last record: before another, the reader would take what
    // follows for its type.
    TDROMId const typeless = TDRContainerRIDo(18, TDR());
    ASSERT_TRUE(typeless.HasRIDo());
    // Here the typeless identity ends the part, so the reader finds no bytes that it could take
    // for a type.
    TDRIVIOMId const last(WithRecords("IVI", {TDRBasicRIDo(5u), typeless}));
    Bytes const lastForm = FlatOfRIDo(last, 0);
    ASSERT_FALSE(lastForm.empty());
    EXPECT_EQ(FromFlatRIDo(lastForm)->CheckIn(), last.GetTDOMIdImpPtr());
    // The next record's code 4 and kind 5 follow the bare kind word directly, and the reader would
    // take them as the start of a type. The identity can be made, but its flat form is refused.
    TDRIVIOMId const first(WithRecords("IVI", {typeless, TDRBasicRIDo(5u)}));
    ASSERT_TRUE(first.HasRIDo());
    EXPECT_TRUE(FlatOfRIDo(first, 0).empty());
}

TEST_F(TDIVIOMIdTest, RecordsNestingIdentitiesReadBackFromBothForms) {
    TDRIVIOMId const inner(WithRecords("Inner", {TDRBasicRIDo(5u), TDRIOOMId(14u, "Instr")}));
    TDRIVIOMId const outer(WithRecords("Outer", {inner, TDRBasicRIDo(4u)}));
    ASSERT_TRUE(outer.HasRIDo());
    // Runs the same checks on what each of the two forms reads back, so that nesting cannot work
    // in one and fail in the other.
    for (TDOMIdImpPtr const& back : {FromFlatRIDo(FlatOfRIDo(outer, 0)), RIDoFromSavedParts(SavedPartsOfRIDo(outer))}) {
        ASSERT_TRUE(IVI(back));
        ASSERT_EQ(IVI(back)->GetSubTypeCount(), 2u);
        EXPECT_EQ(back->CheckIn(), outer.GetTDOMIdImpPtr());
    }
    // The outer identity holds a copy of its own of the nested one, so the pointers match only
    // after CheckIn.
    EXPECT_EQ(IVI(outer)->GetSubType(0)->GetRIDoImpPtr()->CheckIn(), inner.GetTDOMIdImpPtr());
}

TEST_F(TDIVIOMIdTest, SavedCountsAndNesting) {
    // A negative count reads as none.
    TDOMIdImpPtr const none = RIDoFromSavedParts({0x00, 0x0F, 0x03, 'I', 'V', 'I', 0xFF, 0xFF});
    ASSERT_TRUE(IVI(none));
    EXPECT_EQ(IVI(none)->GetSubTypeCount(), 0u);
    // A record whose identity kind has no class, a count past the records.
    EXPECT_FALSE(RIDoFromSavedParts({0x00, 0x0F, 0x03, 'I', 'V', 'I', 0x00, 0x01, 0x00, 0x03, 0x00, 0x06}));
    EXPECT_FALSE(RIDoFromSavedParts({0x00, 0x0F, 0x03, 'I', 'V', 'I', 0x00, 0x02, 0x00, 0x03, 0x00, 0x05}));
    // Identities nested in records past the nesting limit are refused.
    auto nested = [](int depth) {
        Bytes saved = {0x00, 0x05};
        for (int i = 0; i < depth; ++i)
            saved = Cat({{0x00, 0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, saved});
        return saved;
    };
    // Checks both sides of the limit: the deepest nesting allowed still reads, and one level more
    // is refused.
    EXPECT_TRUE(RIDoFromSavedParts(nested(static_cast<int>(kMaxNestingDepth))));
    EXPECT_FALSE(RIDoFromSavedParts(nested(static_cast<int>(kMaxNestingDepth) + 1)));
}

TEST_F(TDIVIOMIdTest, EqualitySortingAndComparison) {
    TDRIVIOMId const upper(WithRecords("IVI", {TDRBasicRIDo(5u)}));
    TDRIVIOMId const lower(WithRecords("ivi", {TDRBasicRIDo(5u)}));
    TDRIVIOMId const other(WithRecords("Other", {TDRBasicRIDo(5u)}));
    TDOMIdImp const* const u = upper.GetTDOMIdImpPtr().get();
    EXPECT_FALSE(u->IsSameAs(*lower.GetTDOMIdImpPtr()));
    EXPECT_EQ(upper.RIDoCmp(lower), 0);
    EXPECT_EQ(upper.RIDoCmp(other), 0x40);
    EXPECT_EQ(upper.RIDoCmp(TDRIOOMId(14u, "IVI")), 0x4000);
    // A result of 0 from sorting does not mean equal: the same pair gives 0x40 from RIDoCmp above.
    // Code that sorts identities must ask IsSameAs before it treats neighbours as one.
    EXPECT_EQ(u->CompareForSorting(other.GetTDOMIdImpPtr().get()), 0) << "the classes take no part";
    // The records do: by count, then code, then identity.
    TDRIVIOMId const two(WithRecords("IVI", {TDRBasicRIDo(5u), TDRBasicRIDo(5u)}));
    TDWIVIOMId code2("IVI");
    ASSERT_EQ(code2.AddSubType(Record(2, TDRBasicRIDo(5u))), mgNoErr);
    EXPECT_LT(u->CompareForSorting(two.GetTDOMIdImpPtr().get()), 0);
    // The counts are both 1, so the codes decide, and 3 comes after 2.
    EXPECT_GT(u->CompareForSorting(code2.GetTDOMIdImpPtr().get()), 0);
    TDRIVIOMId const four(WithRecords("IVI", {TDRBasicRIDo(4u)}));
    // The identities in the records, 5 against 4, do matter for equality, although RIDoCmp on the
    // next lines passes over them.
    EXPECT_FALSE(u->IsSameAs(*four.GetTDOMIdImpPtr()));
    EXPECT_EQ(upper.RIDoCmp(four), 0) << "the records take no part";
}

TEST_F(TDIVIOMIdTest, TheListHoldsPrivateCopies) {
    TDWIVIOMId id("IVI");
    TDRIVISubTypeConst const three = Record(3, TDRBasicRIDo(5u));
    TDRIVISubTypeConst const four = Record(4, TDRBasicRIDo(5u));
    EXPECT_EQ(id.AddSubType(TDRIVISubType()), mgArgErr);
    EXPECT_EQ(id.AddSubType(TDWIVISubType(1, TDROMId())), mgArgErr) << "no identity";
    // Insertion accepts an index up to the count. The list is still empty, so 0 appends and 1 is
    // refused.
    EXPECT_EQ(id.InsertSubType(three, 1), mgArgErr);
    EXPECT_EQ(id.InsertSubType(three, 0), mgNoErr) << "at the count: appended";
    // Inserting at 0 moves the earlier record up, so the order becomes 4, 3.
    EXPECT_EQ(id.InsertSubType(four, 0), mgNoErr);
    // Replacing needs an existing record, so an index equal to the count is refused, unlike in
    // insertion.
    EXPECT_EQ(id.SetSubType(four, 2), mgArgErr);
    EXPECT_EQ(id.SetSubType(TDWIVISubType(1, TDROMId()), 0), mgArgErr);
    ASSERT_EQ(id.GetSubTypeCount(), 2u);
    EXPECT_EQ(id.GetSubType(0).GetCode(), 4);
    EXPECT_EQ(id.GetSubType(1).GetCode(), 3);
    // A record handed out and changed leaves the identity as it was.
    uint32_t const hash = id.GetTDOMIdImpPtr()->GetHashValue();
    // The handle holds a copy of the record. Changing it must reach neither the identity's list
    // nor its hash; SetSubType below is what puts the change back.
    TDWIVISubType const out = id.GetSubType(1);
    EXPECT_EQ(out.SetCode(9), mgNoErr);
    EXPECT_EQ(id.GetSubType(1).GetCode(), 3);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetHashValue(), hash);
    // Changes of the list clear the hash.
    EXPECT_EQ(id.SetSubType(out, 1), mgNoErr);
    EXPECT_EQ(id.GetSubType(1).GetCode(), 9);
    // The hash was already computed above, so a change to the list has to discard it. A stale
    // value would let a changed identity be looked up under its old content.
    EXPECT_NE(id.GetTDOMIdImpPtr()->GetHashValue(), hash);
    EXPECT_EQ(id.RemoveSubType(2), mgArgErr);
    EXPECT_EQ(id.RemoveSubType(0), mgNoErr);
    // The later record moved down into the place of the removed one.
    EXPECT_EQ(id.GetSubType(0).GetCode(), 9);
    EXPECT_EQ(id.RemoveAllSubTypes(), mgNoErr);
    EXPECT_EQ(id.GetSubTypeCount(), 0u);
    // An emptied list gives the hash of an "IVI" identity that never had records, the 8233 of the
    // first test.
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetHashValue(), 8233u);
    // A record put in and changed afterwards leaves the identity as it was.
    TDWIVISubType const mine(3, TDRBasicRIDo(5u));
    ASSERT_EQ(id.AddSubType(mine), mgNoErr);
    EXPECT_EQ(mine.SetCode(7), mgNoErr);
    EXPECT_EQ(id.GetSubType(0).GetCode(), 3);
}

TEST_F(TDIVIOMIdTest, OutOfRangeAndNullHandlesGiveAZeroRecord) {
    TDRIVIOMId const ro("IVI");
    TDWIVIOMId const w("IVI");
    // An index past the end and a handle without an identity take the same way out: a record with
    // code 0 and the basic identity 0, so callers need no null check.
    for (TDRIVISubTypeConst const& zero : {ro.GetSubType(0), TDRIVIOMId().GetSubType(5)}) {
        EXPECT_EQ(zero.GetCode(), 0);
        EXPECT_EQ(zero.GetRIDo().GetTDOMIdImpPtr(), TDRBasicRIDo(0u).GetTDOMIdImpPtr()) << "interned";
    }
    TDWIVISubType const zero = w.GetSubType(0);
    EXPECT_EQ(zero.GetCode(), 0);
    EXPECT_TRUE(zero.GetRIDo().IsBasicRIDo());
    // A writable record may be changed by its holder, so its zero identity is a separate copy. The
    // read-only records above can share the interned one.
    EXPECT_NE(zero.GetRIDo().GetTDOMIdImpPtr(), TDRBasicRIDo(0u).GetTDOMIdImpPtr()) << "private";
    TDWIVIOMId const null;
    EXPECT_EQ(null.GetSubTypeCount(), 0u);
    // The changing calls report a missing identity with bogusError even when record and index are
    // otherwise in order, whereas asking for the count gives 0.
    EXPECT_EQ(null.AddSubType(Record(3, TDRBasicRIDo(5u))), bogusError);
    EXPECT_EQ(null.InsertSubType(Record(3, TDRBasicRIDo(5u)), 0), bogusError);
    EXPECT_EQ(null.SetSubType(Record(3, TDRBasicRIDo(5u)), 0), bogusError);
    EXPECT_EQ(null.RemoveSubType(0), bogusError);
    EXPECT_EQ(null.RemoveAllSubTypes(), bogusError);
}

}  // namespace ZB_FILE_LOCAL
