// Automation identities: the GUID records, the flat part with its length
// byte and flag byte, the saved form, hashing, equality, sorting and the
// comparison through the automation nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/support/ForeignObjectTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

_TDGUID Guid(int32_t d1, int16_t d2 = 0, int16_t d3 = 0, std::vector<uint8_t> d4 = {}) {
    _TDGUID g;
    g.data1 = d1;
    g.data2 = d2;
    g.data3 = d3;
    for (size_t i = 0; i < d4.size() && i < 8; ++i)
        g.data4[i] = d4[i];
    return g;
}

Bytes FlatGuid(_TDGUID const& g) {
    Bytes b(16, 0);
    MakeFlatGUID(b.data(), g);
    return b;
}

Bytes Entry(int32_t key, _TDGUID const& g) {
    return Cat({U32(static_cast<uint32_t>(key)), FlatGuid(g)});
}

TDAutoRIDoImp const* Auto(TDOMIdImpPtr const& id) {
    return dynamic_cast<TDAutoRIDoImp const*>(id.get());
}

_TDGUID const kA = Guid(0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8});
_TDGUID const kB = Guid(2, 3, 4, {9});
_TDGUID const kC = Guid(-5, -6, -7, {0xFF, 0x80});

using TDAutoRIDoTest = ForeignObjectTest;

TEST(TDGUIDTest, HashAndOrder) {
    EXPECT_EQ(HashGUID(Guid(1, 2, 3)), 0x60u);
    EXPECT_EQ(HashGUID(Guid(0, -1, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(HashGUID(mEmptyGUID), 0u);
    // Signed parts, unsigned bytes, the first difference deciding.
    EXPECT_EQ(CmpGUIDs(Guid(static_cast<int32_t>(0x80000000)), Guid(1)), -1);
    EXPECT_EQ(CmpGUIDs(Guid(0, 0, 0, {0x80}), Guid(0, 0, 0, {0x7F})), 1);
    EXPECT_EQ(CmpGUIDs(Guid(0, -1), Guid(0, 1)), -1);
    EXPECT_EQ(CmpGUIDs(Guid(1, 0, 5), Guid(1, 0, 4)), 1);
    EXPECT_EQ(CmpGUIDs(Guid(0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}), mEmptyGUID), 1);
    EXPECT_EQ(CmpGUIDs(kA, kA), 0);
}

TEST(TDGUIDTest, FlatAndSavedFormsAreBigEndianFieldByField) {
    Bytes const expected = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(FlatGuid(kA), expected);
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    FlattenGUIDForSaving(&writer, kA);
    EXPECT_EQ(HandleBytes(buf), expected);

    _TDGUID flatBack;
    ReadFlatGUID(expected.data(), &flatBack);
    EXPECT_EQ(CmpGUIDs(flatBack, kA), 0);
    MemInputBuf in(expected.data(), static_cast<uint32_t>(expected.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    _TDGUID savedBack;
    ConstructGUID(&reader, &savedBack);
    EXPECT_EQ(CmpGUIDs(savedBack, kA), 0);
    EXPECT_EQ(FlatGuid(kC), Bytes({0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFA, 0xFF, 0xF9, 0xFF, 0x80, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TDAutoRIDoTest, DefaultIdentity) {
    TDRAutoRIDo const id;
    ASSERT_TRUE(id.HasRIDo());
    EXPECT_TRUE(id.IsAutoRIDo());
    EXPECT_EQ(FlatOfRIDo(id, 0), Bytes({0x00, 0x07, 0x01, 0x01}));
    int32_t claimed = 0;
    EXPECT_EQ(SavedRIDoParts(id, kFlatTDCurrentVersion, &claimed), Bytes({0x00, 0x07, 0x00, 0x00}));
    EXPECT_EQ(claimed, 4);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetHashValue(), 47u);
    EXPECT_EQ(id.GetHasGUIDs(), 0);
    EXPECT_EQ(id.GetAuxWord1(), -1);
    EXPECT_EQ(CmpGUIDs(id.GetGUID4(), mEmptyGUID), 0);
    EXPECT_EQ(TDRAutoRIDo().GetTDOMIdImpPtr(), id.GetTDOMIdImpPtr());
    EXPECT_NE(TDWAutoRIDo().GetTDOMIdImpPtr(), id.GetTDOMIdImpPtr());
}

TEST_F(TDAutoRIDoTest, ThreeGUIDConstructorAndItsFlatPart) {
    TDRAutoRIDo const id(1, kA, mEmptyGUID, kC, -1, -1);
    TDAutoRIDoImp const* const imp = Auto(id.GetTDOMIdImpPtr());
    ASSERT_NE(imp, nullptr);
    EXPECT_TRUE(imp->HasGUID(4));
    EXPECT_FALSE(imp->HasGUID(2));
    EXPECT_TRUE(imp->HasGUID(1));
    Bytes const flat = FlatOfRIDo(id, 0);
    // Entries in key order 2, 4, 1; no words.
    EXPECT_EQ(flat, Cat({{0x00, 0x07, 41, 0x10}, Entry(4, kA), Entry(1, kC)}));
    EXPECT_EQ(flat.size(), 44u);
    EXPECT_EQ(TDROMIdConst(flat.data(), flat.data() + flat.size(), nullptr, 0).GetTDOMIdImpPtr(),
              id.GetTDOMIdImpPtr());
    // The saved form: keys 1, 2, 4, then the words.
    int32_t claimed = 0;
    Bytes const saved = SavedRIDoParts(id, kFlatTDCurrentVersion, &claimed);
    EXPECT_EQ(saved, Cat({{0x00, 0x07, 0x01, 0x02}, Entry(1, kC), Entry(4, kA), U32(0xFFFFFFFF), U32(0xFFFFFFFF)}));
    EXPECT_EQ(claimed, static_cast<int32_t>(saved.size()));
    EXPECT_TRUE(FromSavedRIDo(saved)->IsSameAs(*id.GetTDOMIdImpPtr()));
}

TEST_F(TDAutoRIDoTest, FlatPartsByLength) {
    struct Case {
        char const* what;
        Bytes flat;
        int32_t hasGUIDs;
        std::vector<int32_t> keys;
        int32_t aux1, aux2;
    } const cases[] = {
        {"two entries and both words", Cat({{0x00, 0x07, 49, 0x10}, Entry(2, kB), Entry(4, kA), U32(7), U32(8)}), 1,
         {2, 4}, 7, 8},
        {"three entries and both words", Cat({{0x00, 0x07, 69, 0x10}, Entry(2, kB), Entry(4, kA), Entry(1, kC), U32(7),
                                             U32(8)}),
         1, {1, 2, 4}, 7, 8},
        {"three entries, no words", Cat({{0x00, 0x07, 61, 0x10}, Entry(2, kB), Entry(4, kA), Entry(1, kC)}), 1,
         {1, 2, 4}, -1, -1},
        {"only the words", Cat({{0x00, 0x07, 9, 0x01}, U32(3), U32(4)}), 0, {}, 3, 4},
        {"one word after one entry", Cat({{0x00, 0x07, 25, 0x10}, Entry(4, kA), U32(5)}), 1, {4}, 5, -1},
        {"a flag byte other than 0x10 reads no entries", Cat({{0x00, 0x07, 9, 0x00}, U32(3), U32(4)}), 0, {}, 3, 4},
    };
    for (Case const& c : cases) {
        TDOMIdImpPtr const id = FromFlatRIDo(c.flat);
        TDAutoRIDoImp const* const imp = Auto(id);
        ASSERT_NE(imp, nullptr) << c.what;
        EXPECT_EQ(imp->GetHasGUIDs(), c.hasGUIDs) << c.what;
        for (int32_t key : {1, 2, 4}) {
            bool const expected = std::find(c.keys.begin(), c.keys.end(), key) != c.keys.end();
            EXPECT_EQ(imp->HasGUID(key), expected) << c.what << " key " << key;
        }
        EXPECT_EQ(imp->GetAuxWord1(), c.aux1) << c.what;
        EXPECT_EQ(imp->GetAuxWord2(), c.aux2) << c.what;
        Bytes const back = FlatOfRIDo(TDROMId(id), 0);
        EXPECT_TRUE(FromFlatRIDo(back)->IsSameAs(*id)) << c.what;
    }
    EXPECT_EQ(CmpGUIDs(Auto(FromFlatRIDo(cases[0].flat))->GetGUID(2), kB), 0);
}

TEST_F(TDAutoRIDoTest, FlatPartsThatAreRefused) {
    struct Case {
        char const* what;
        Bytes flat;
    } const cases[] = {
        {"no flag byte", {0x00, 0x07, 0x01}},
        {"a length past the end", Cat({{0x00, 0x07, 41, 0x10}, Entry(4, kA)})},
        {"a key other than 1, 2 and 4", Cat({{0x00, 0x07, 21, 0x10}, Entry(3, kA)})},
    };
    for (Case const& c : cases)
        EXPECT_FALSE(FromFlatRIDo(c.flat)) << c.what;
    // A key given twice keeps its first GUID.
    TDOMIdImpPtr const twice = FromFlatRIDo(Cat({{0x00, 0x07, 41, 0x10}, Entry(4, kA), Entry(4, kB)}));
    ASSERT_NE(Auto(twice), nullptr);
    EXPECT_EQ(CmpGUIDs(Auto(twice)->GetGUID(4), kA), 0);
}

TEST_F(TDAutoRIDoTest, SettersAndTheHash) {
    TDWAutoRIDo const id;
    uint32_t const before = id.GetTDOMIdImpPtr()->GetHashValue();
    EXPECT_EQ(id.SetGUID(3, kA), mgArgErr);
    EXPECT_FALSE(Auto(id.GetTDOMIdImpPtr())->HasGUID(3));
    EXPECT_EQ(id.GetHasGUIDs(), 0);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetHashValue(), before);
    EXPECT_EQ(id.SetAuxWord1(10), mgNoErr);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetHashValue(), before + 11);
    EXPECT_EQ(id.SetAuxWord2(20), mgNoErr);
    EXPECT_EQ(id.SetHasGUIDs(2), mgNoErr);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetHashValue(), 49u + 2 + 10 + 20);
    EXPECT_EQ(id.SetGUID(2, kB), mgNoErr);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetHashValue(), 49u + 2 + 10 + 20 + HashGUID(kB));

    TDWAutoRIDo const none(TDOMIdImpPtr{});
    EXPECT_EQ(none.SetAuxWord1(1), bogusError);
    EXPECT_EQ(none.SetGUID(1, kA), bogusError);
    EXPECT_EQ(none.GetAuxWord2(), -1);
    EXPECT_EQ(none.GetHasGUIDs(), 0);
    EXPECT_EQ(CmpGUIDs(none.GetGUID1(), mEmptyGUID), 0);
}

TEST_F(TDAutoRIDoTest, IdentitiesDifferingInTheirKey4GUID) {
    TDRAutoRIDo const a(1, kA, kB, kC, 1, 2);
    TDRAutoRIDo const b(1, kB, kB, kC, 1, 2);
    EXPECT_FALSE(a.GetTDOMIdImpPtr()->IsSameAs(*b.GetTDOMIdImpPtr()));
    EXPECT_NE(a.GetTDOMIdImpPtr(), b.GetTDOMIdImpPtr());
    EXPECT_EQ(a.GetTDOMIdImpPtr()->CompareForSorting(b.GetTDOMIdImpPtr().get()), CmpGUIDs(kB, kA));
    EXPECT_EQ(b.GetTDOMIdImpPtr()->CompareForSorting(a.GetTDOMIdImpPtr().get()), CmpGUIDs(kA, kB));
    EXPECT_EQ(a.RIDoCmp(b), 0);
    EXPECT_EQ(a.RIDoCmp(b, 3), 0);
    // Without the automation nodes nothing is alike: both claim GUIDs (0x40),
    // or one does not (2).
    GetTDServices().autoRIDoKindCmp = nullptr;
    EXPECT_EQ(a.RIDoCmp(b), 0x40);
    EXPECT_EQ(a.RIDoCmp(TDRAutoRIDo()), 0x2);
}

TEST_F(TDAutoRIDoTest, SortingOrder) {
    TDRAutoRIDo const plain;
    TDRAutoRIDo const flagged(1, mEmptyGUID, mEmptyGUID, mEmptyGUID, -1, -1);
    TDRAutoRIDo const withKey2(1, mEmptyGUID, kB, mEmptyGUID, -1, -1);
    TDRAutoRIDo const words(1, mEmptyGUID, mEmptyGUID, mEmptyGUID, 5, -1);
    auto const order = [](TDRAutoRIDo const& x, TDRAutoRIDo const& y) {
        return x.GetTDOMIdImpPtr()->CompareForSorting(y.GetTDOMIdImpPtr().get());
    };
    EXPECT_LT(order(plain, flagged), 0);
    EXPECT_LT(order(flagged, words), 0);
    EXPECT_LT(order(flagged, withKey2), 0);
    EXPECT_GT(order(withKey2, flagged), 0);
    EXPECT_EQ(order(words, words), 0);
}

TEST_F(TDAutoRIDoTest, AGUIDSetWithoutTheFlagSurvivesBothForms) {
    TDWAutoRIDo const id;
    ASSERT_EQ(id.SetGUID(4, kA), mgNoErr);
    EXPECT_EQ(id.GetHasGUIDs(), 1);
    Bytes const flat = FlatOfRIDo(id, 0);
    EXPECT_EQ(flat[3], 0x10);
    EXPECT_TRUE(FromFlatRIDo(flat)->IsSameAs(*id.GetTDOMIdImpPtr()));
    EXPECT_TRUE(FromSavedRIDo(SavedRIDoParts(id))->IsSameAs(*id.GetTDOMIdImpPtr()));
    // A saved record whose flag is 0 but which holds an entry reads with the
    // flag set; no words follow it.
    TDOMIdImpPtr const read = FromSavedRIDo(Cat({{0x00, 0x07, 0x00, 0x01}, Entry(1, kC)}));
    ASSERT_NE(Auto(read), nullptr);
    EXPECT_EQ(Auto(read)->GetHasGUIDs(), 1);
    EXPECT_EQ(Auto(read)->GetAuxWord1(), -1);
    EXPECT_TRUE(FromFlatRIDo(FlatOfRIDo(TDROMId(read), 0))->IsSameAs(*read));
}

TEST_F(TDAutoRIDoTest, WordsWithoutTheFlagAreLostInTheSavedForm) {
    TDOMIdImpPtr const id = FromFlatRIDo(Cat({{0x00, 0x07, 9, 0x01}, U32(3), U32(4)}));
    ASSERT_NE(Auto(id), nullptr);
    Bytes const saved = SavedRIDoParts(TDROMId(id));
    EXPECT_EQ(saved, Bytes({0x00, 0x07, 0x00, 0x00}));
    TDOMIdImpPtr const back = FromSavedRIDo(saved);
    ASSERT_NE(Auto(back), nullptr);
    EXPECT_EQ(Auto(back)->GetAuxWord1(), -1);
    EXPECT_EQ(Auto(back)->GetAuxWord2(), -1);
    EXPECT_FALSE(back->IsSameAs(*id));
}

TEST_F(TDAutoRIDoTest, AWordAfterAnAbsentOneKeepsItsPlace) {
    TDWAutoRIDo const id;
    ASSERT_EQ(id.SetAuxWord2(9), mgNoErr);
    Bytes const flat = FlatOfRIDo(id, 0);
    EXPECT_EQ(flat, Cat({{0x00, 0x07, 9, 0x01}, U32(0xFFFFFFFF), U32(9)}));
    EXPECT_TRUE(FromFlatRIDo(flat)->IsSameAs(*id.GetTDOMIdImpPtr()));
    // A negative word other than -1 is written as it is.
    ASSERT_EQ(id.SetAuxWord2(-1), mgNoErr);
    ASSERT_EQ(id.SetAuxWord1(-7), mgNoErr);
    EXPECT_TRUE(FromFlatRIDo(FlatOfRIDo(id, 0))->IsSameAs(*id.GetTDOMIdImpPtr()));
}

TEST_F(TDAutoRIDoTest, SavedRecordsThatAreRefused) {
    EXPECT_EQ(ConstructResult(7, Cat({{0x00, 0x01}, Entry(3, kA)})), mgArgErr);
    EXPECT_FALSE(FromSavedRIDo(Cat({{0x00, 0x07, 0x01, 0x01}, Entry(3, kA), U32(0), U32(0)})));
    // Cut short inside the words.
    EXPECT_FALSE(FromSavedRIDo(Cat({{0x00, 0x07, 0x01, 0x00}, U32(0)})));
}

}  // namespace ZB_FILE_LOCAL
