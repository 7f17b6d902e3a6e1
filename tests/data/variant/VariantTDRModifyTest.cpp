// The exported type-data modifications: what each builds into the type
// variant, the void type after a failure, and round trips through the
// queries that give back the very interned descriptor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/support/TypeVariantTestSupport.h"
#include "data/variant/VariantTDRModify.h"
#include "data/variant/VariantTDRQueries.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDContainerRefnum.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/support/ContainerTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

// Each test puts a type variant into a slot from Held, passes the slot to a modification and reads
// the new type back with TypeOf. A call that starts on a valid variant and then refuses the change
// leaves null in the slot, which stands for the void type; a missing argument is refused earlier
// and leaves the variant alone. Lists, texts and variants passed in remain the test's own and are
// disposed by it after the call. Types are compared with the built-in entries or with types put
// together by the helpers, so the suite's table must be in place first.
TDR BuiltIn(int32_t entry) {
    return GetBuiltInTD(entry);
}

// Gives the segments of the typedef's qualified name in their stored order, outermost first.
std::vector<std::string> SegmentsOf(TDR const& td) {
    CPStrList const& names = td.GetTypedefAttribute().GetQualifiedName();
    std::vector<std::string> out;
    for (int32_t i = 0; i < names.Count(); ++i)
        out.push_back(Text(names.Get(i)));
    return out;
}

TDR FunctionOf(std::vector<TDR> const& elts, uint16_t flags) {
    TDWFunction fn;
    fn.SetFlags(flags);
    // 750 ms is exactly 3/4 of a second, so the round trip through a binary fraction of a second
    // below loses nothing.
    fn.SetTimeStamp(12, 750);
    fn.SetHasTimeStamp(1);
    for (TDR const& e : elts) {
        EXPECT_EQ(fn.AppendEltTD(e), mgNoErr);
        // The element has just been appended, so the entries count from 1: two elements get 1 and
        // 2.
        EXPECT_EQ(fn.AppendThrallEntry(static_cast<uint16_t>(fn.GetNumElts())), mgNoErr);
    }
    return TDR(fn);
}

// A suite of its own, so the set-up of the built-in table runs once for all the tests here.
class VariantTDRModifyTest : public TypeVariantTest {};

TEST_F(VariantTDRModifyTest, NameAndTypedefSetAndRemoved) {
    struct Case {
        char const* text;
        std::vector<std::string> segments;
    };
    std::vector<Case> const cases = {{"lib.lvlib:inner:t.ctl", {"lib.lvlib", "inner", "t.ctl"}}, {"t.ctl", {"t.ctl"}}};
    for (Case const& c : cases) {
        ZbVariant** const tv = Held(BuiltIn(3));
        VariantTDRTypedefRec const rec{TextHandle(c.text), 42};
        ASSERT_EQ(GVariantTDR_ModifyName(tv, "count", &rec), mgNoErr);
        TDR const td = TypeOf(*tv);
        EXPECT_EQ(Text(td.GetName()), "count");
        EXPECT_EQ(SegmentsOf(td), c.segments);
        EXPECT_EQ(td.GetTypedefAttribute().GetValue(), 42u);
        // The call does not take over the text in the record, so it is disposed here.
        DSDisposeHandle(reinterpret_cast<UHandle>(rec.qualifiedName));

        // An empty name and a record without text remove both.
        VariantTDRTypedefRec const none{nullptr, 0};
        ASSERT_EQ(GVariantTDR_ModifyName(tv, "", &none), mgNoErr);
        // Equality with the plain built-in type shows that neither a name nor a typedef stayed
        // behind.
        EXPECT_EQ(TypeOf(*tv), BuiltIn(3));
    }
    // A null record leaves the typedef.
    ZbVariant** const tv = Held(BuiltIn(3));
    VariantTDRTypedefRec const rec{TextHandle("a:b"), 1};
    // A null name is accepted, so a typedef can be set alone.
    ASSERT_EQ(GVariantTDR_ModifyName(tv, nullptr, &rec), mgNoErr);
    ASSERT_EQ(GVariantTDR_ModifyName(tv, "n", nullptr), mgNoErr);
    EXPECT_EQ(SegmentsOf(TypeOf(*tv)), (std::vector<std::string>{"a", "b"}));
    DSDisposeHandle(reinterpret_cast<UHandle>(rec.qualifiedName));
}

TEST_F(VariantTDRModifyTest, QualifiedNameTextsSplitAtColons) {
    struct Case {
        char const* text;
        std::vector<std::string> segments;
    };
    // A text with n colons gives n + 1 segments, empty ones included: "a::b" gives three. The
    // empty text is the exception and gives none.
    std::vector<Case> const cases = {{"", {}}, {"a", {"a"}}, {"a::b", {"a", "", "b"}}, {":a", {"", "a"}}};
    for (Case const& c : cases) {
        LStrHolder const text = HeldLStr(c.text);
        CPStrList list;
        ASSERT_EQ(DelimitedNameToCPStrList(*text, &list), mgNoErr);
        std::vector<std::string> got;
        for (int32_t i = 0; i < list.Count(); ++i)
            got.push_back(Text(list.Get(i)));
        EXPECT_EQ(got, c.segments) << c.text;
        // Joining the segments must give back the very text that was split, also where segments
        // are empty.
        UPtr const joined = LinkIdentity::GetQualifiedNameHandle(list);
        ASSERT_NE(joined, nullptr);
        int32_t length = 0;
        // The joined name is a pointer block with an int32 length in front of the characters, so
        // the text is taken by length and not up to a terminator.
        std::memcpy(&length, joined, sizeof length);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(joined) + sizeof length, static_cast<size_t>(length)),
                  c.text);
        // The block belongs to the caller.
        DSDisposePtr(joined);
    }
    // Null arguments give an error of their own kind, not mgArgErr as in the modifications.
    EXPECT_EQ(DelimitedNameToCPStrList(nullptr, nullptr), bogusError);
}

TEST_F(VariantTDRModifyTest, ArrayElementAndDimensions) {
    ZbVariant** const tv = Held(TDRArray(1, BuiltIn(3)));
    ZbVariant** const elt = Held(BuiltIn(10));
    // The length of the list sets the number of dimensions, so the array goes from one dimension
    // to two, of sizes 3 and -1.
    UHandle dims = NewList<int32_t>({3, -1});
    ASSERT_EQ(GVariantTDR_ModifyArray(tv, elt, &dims), mgNoErr);
    TDRArrayBase const a(TypeOf(*tv).GetTDImpPtr(), 1);
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.GetEltTD(), BuiltIn(10));
    EXPECT_EQ(a.GetNumDims(), 2);
    EXPECT_EQ(a.GetDimSize(0), 3);
    EXPECT_EQ(a.GetDimSize(1), -1);
    // The sizes have been read back from the type by now; the list itself remained the test's.
    DSDisposeHandle(dims);

    // No list leaves the dimensions; an array element is refused and the
    // variant becomes void (and goes).
    ZbVariant** const same = Held(BuiltIn(16));
    ASSERT_EQ(GVariantTDR_ModifyArray(tv, same, nullptr), mgNoErr);
    // Only the element was replaced, and both dimensions from the first call are still there.
    EXPECT_EQ(TDRArrayBase(TypeOf(*tv).GetTDImpPtr(), 1).GetNumDims(), 2);
    ZbVariant** const arrayElt = Held(TDRArray(1, BuiltIn(3)));
    EXPECT_EQ(GVariantTDR_ModifyArray(tv, arrayElt, nullptr), mgArgErr);
    // TearDown reads the slot and not an earlier copy of the pointer, so a variant that went away
    // in the call is not destroyed twice.
    EXPECT_EQ(*tv, nullptr);
}

TEST_F(VariantTDRModifyTest, ClusterFromListEmptyOrRefused) {
    ZbVariant** const tv = Held(ClusterOf({BuiltIn(16)}));
    // The list holds variants made for this call alone. They are not kept with Held, so
    // DisposeVariantList below has to destroy them.
    UHandle list = NewList<ZbVariant*>({TypeVariant(BuiltIn(3)), TypeVariant(BuiltIn(15))});
    ASSERT_EQ(GVariantTDR_ModifyCluster(tv, &list), mgNoErr);
    // The list replaces all elements: the former single element of type 16 is gone.
    EXPECT_EQ(TypeOf(*tv), TDR(ClusterOf({BuiltIn(3), BuiltIn(15)})));
    // With no list the cluster becomes empty, unlike the array, whose dimensions stay as they are
    // when no list is given.
    ASSERT_EQ(GVariantTDR_ModifyCluster(tv, nullptr), mgNoErr);
    EXPECT_EQ(TDRCluster(TypeOf(*tv).GetTDImpPtr(), 1).GetNumElts(), 0);
    // A null variant in the list is refused here, while ModifyVI takes one as the void type.
    UHandle withNull = NewList<ZbVariant*>({TypeVariant(BuiltIn(3)), nullptr});
    EXPECT_EQ(GVariantTDR_ModifyCluster(tv, &withNull), mgArgErr);
    EXPECT_EQ(*tv, nullptr);
    // Both lists are disposed in the same way, since a refused call does not take over its
    // variants either.
    DisposeVariantList(list);
    DisposeVariantList(withNull);
}

TEST_F(VariantTDRModifyTest, NumericUnitsBeforeEnum) {
    // Units and enum on the kinds that carry them.
    ZbVariant** const real = Held(BuiltIn(10));
    // Each record pairs a unit with its exponent, and units may be negative: unit 3 gets 1 and
    // unit -2 gets -1.
    UHandle units = NewList<VariantTDRUnitRec>({{3, 1}, {-2, -1}});
    ASSERT_EQ(GVariantTDR_ModifyNumeric(real, nullptr, &units), mgNoErr);
    TDRBasicNumeric const withUnits(TypeOf(*real).GetTDImpPtr(), 1);
    EXPECT_EQ(withUnits.GetUnits().GetUnit(3), 1);
    EXPECT_EQ(withUnits.GetUnits().GetUnit(-2), -1);
    // No lists remove both attributes.
    ASSERT_EQ(GVariantTDR_ModifyNumeric(real, nullptr, nullptr), mgNoErr);
    // Compared with the plain type, so any attribute left over would show.
    EXPECT_EQ(TypeOf(*real), BuiltIn(10));

    ZbVariant** const word = Held(BuiltIn(7));
    // A null text in the list is allowed and becomes an empty item, which keeps the items after it
    // at their positions.
    UHandle items = NewList<LStr**>({TextHandle("zero"), nullptr, TextHandle("two")});
    ASSERT_EQ(GVariantTDR_ModifyNumeric(word, &items, nullptr), mgNoErr);
    EXPECT_EQ(ItemsOf(TypeOf(*word)), (std::vector<std::string>{"zero", "", "two"}));

    // Units refused by the kind: the enum is not reached, the type is void.
    EXPECT_EQ(GVariantTDR_ModifyNumeric(word, &items, &units), mgArgErr);
    // The failure also costs the enum set by the call before, as the whole type is gone.
    EXPECT_EQ(*word, nullptr);
    ZbVariant** const text = Held(BuiltIn(15));
    // The two null lists were fine for the numeric type above, so the refusal here comes from the
    // kind of type alone.
    EXPECT_EQ(GVariantTDR_ModifyNumeric(text, nullptr, nullptr), mgArgErr);
    EXPECT_EQ(*text, nullptr);
    DSDisposeHandle(units);
    DisposeStringList(items);
}

TEST_F(VariantTDRModifyTest, FunctionFlagWordTimeStampAndConnectors) {
    struct Case {
        int16_t pattern;
        uint16_t low;
        std::vector<uint8_t> flags;
        uint16_t word;
    };
    // The word is (pattern - 4800) << 3 with the low three bits of low, and bits 8 to 11 are then
    // replaced by the four flags, the first in bit 8. For 4835 and 5: 35 << 3 is 0x118, with 5 it
    // is 0x11D, and a first flag of 0 clears bit 8 to give 0x001D. From 0xFF only the 7 is kept.
    // 4799 gives -1, which fills all the bits above the low three.
    std::vector<Case> const cases = {
        {4835, 5, {0, 0, 0, 0}, 0x001D},
        {4835, 5, {1, 0, 0, 0}, 0x011D},
        {4800, 0xFF, {0, 1, 1, 1}, 0x0E07},
        {4799, 0, {1, 1, 1, 1}, 0xFFF8},
    };
    for (Case const& c : cases) {
        ZbVariant** const tv = Held(BuiltIn(3));
        // The second argument is the fraction of a second in units of 2^-64. 3 << 62 is three
        // quarters of that range, so 750 ms are expected.
        ATime128 const time(12, uint64_t{3} << 62);
        // Entries are signed in the list but unsigned in the descriptor, so -2 is read back as
        // 0xFFFE below.
        UHandle entries = NewList<int16_t>({1, -2});
        // A null variant stands for the void type, which the second element is checked for.
        UHandle types = NewList<ZbVariant*>({TypeVariant(BuiltIn(3)), nullptr});
        ASSERT_EQ(GVariantTDR_ModifyVI(tv, c.pattern, c.low, &time, &entries, &types, c.flags[0], c.flags[1],
                                       c.flags[2], c.flags[3]),
                  mgNoErr);
        TDRFunction const fn(TypeOf(*tv).GetTDImpPtr(), 1);
        ASSERT_FALSE(fn.IsEmpty());
        EXPECT_EQ(fn.GetFlags(), c.word);
        uint32_t seconds = 0;
        uint32_t milliseconds = 0;
        fn.GetTimeStamp(&seconds, &milliseconds);
        EXPECT_EQ(seconds, 12u);
        EXPECT_EQ(milliseconds, 750u);
        // The time stamp survives the flat form.
        std::vector<uint8_t> flat(static_cast<size_t>(fn.GetFlatTDSize(0)));
        // The buffer was sized by GetFlatTDSize with the same argument, so the flat form fits it
        // exactly.
        fn.MakeFlatTD(flat.data(), 0);
        TDRFunction const back(TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0).GetTDImpPtr(), 1);
        ASSERT_FALSE(back.IsEmpty());
        // Both are cleared first, or the values from the earlier read would pass the checks even
        // if nothing were written.
        seconds = milliseconds = 0;
        back.GetTimeStamp(&seconds, &milliseconds);
        EXPECT_EQ(seconds, 12u);
        EXPECT_EQ(milliseconds, 750u);
        EXPECT_EQ(fn.GetThrallEntry(1), 0xFFFE);
        ASSERT_EQ(fn.GetNumElts(), 2);
        EXPECT_EQ(fn.GetEltTD(0), BuiltIn(3));
        EXPECT_TRUE(fn.GetEltTD(1).IsVoid());
        DSDisposeHandle(entries);
        DisposeVariantList(types);
    }
    ZbVariant** const tv = Held(BuiltIn(3));
    ATime128 const time;
    // Three entries against two types: the lists must be of the same length.
    UHandle entries = NewList<int16_t>({1, 2, 3});
    UHandle types = NewList<ZbVariant*>({nullptr, nullptr});
    EXPECT_EQ(GVariantTDR_ModifyVI(tv, 4800, 0, &time, &entries, &types, 0, 0, 0, 0), mgArgErr);
    EXPECT_EQ(*tv, nullptr);
    DSDisposeHandle(entries);
    // This list holds only null variants, so disposing the handle is enough.
    DSDisposeHandle(types);
}

TEST_F(VariantTDRModifyTest, RefnumByKind) {
    ZbVariant** const tv = Held(BuiltIn(3));
    ASSERT_EQ(GVariantTDR_ModifyRefnum(tv, 18, 0, nullptr), mgNoErr);
    TDRContainerRefnum const queue(TypeOf(*tv).GetTDImpPtr(), 1);
    ASSERT_FALSE(queue.IsEmpty());
    EXPECT_EQ(queue.GetRIDoKind(), 18);
    // With no carried type the queue is still built and contains the void type.
    EXPECT_TRUE(queue.GetContainedTD().IsVoid());

    // The kind is the low 16 bits; plain kinds ignore the carried type.
    ZbVariant** const carried = Held(BuiltIn(10));
    // 0x10005 has the low half 5 and is taken as kind 5. The same slot serves all four kinds, as
    // each call replaces the former type.
    for (uint32_t kind : {0x10005u, 4u, 16u, 31u}) {
        ASSERT_EQ(GVariantTDR_ModifyRefnum(tv, kind, 0, carried), mgNoErr) << kind;
        EXPECT_EQ(TDRRefnum(TypeOf(*tv).GetTDImpPtr(), 1).GetRIDoKind(), static_cast<int32_t>(kind & 0xFFFF));
    }
    for (uint32_t kind : {0u, 2u, 3u, 12u, 14u, 6u, 32u, 100u}) {
        // Each refused kind needs a fresh variant, because a refusal leaves the slot null and the
        // next call would then fail for that reason.
        ZbVariant** const refused = Held(BuiltIn(3));
        EXPECT_EQ(GVariantTDR_ModifyRefnum(refused, kind, 0, carried), mgArgErr) << kind;
        EXPECT_EQ(*refused, nullptr);
    }
}

TEST_F(VariantTDRModifyTest, ObjectReferenceKeepsTypeByClass) {
    TDR const fn = FunctionOf({BuiltIn(3)}, 0);
    TDR const cluster = ClusterOf({BuiltIn(3)});
    struct Case {
        uint32_t classId;
        TDR carried;
        bool kept;
    };
    // Class 2 keeps a function type and drops any other without an error, so the cluster is lost
    // though the call succeeds. 0x10002 counts as class 2, since only the low 16 bits are used.
    // Class 3 keeps the cluster.
    std::vector<Case> const cases = {{2, cluster, false}, {2, fn, true}, {0x10002, fn, true}, {3, cluster, true}};
    for (Case const& c : cases) {
        ZbVariant** const tv = Held(BuiltIn(3));
        ZbVariant** const carried = Held(c.carried);
        ASSERT_EQ(GVariantTDR_ModifyRefnum(tv, 8, c.classId, carried), mgNoErr);
        TDRZBObjRefnum const ref(TypeOf(*tv).GetTDImpPtr(), 1);
        ASSERT_FALSE(ref.IsEmpty());
        EXPECT_EQ(ref.GetClassId(), static_cast<uint16_t>(c.classId));
        // A dropped type reads back as void.
        EXPECT_EQ(ref.GetContainedTD(), c.kept ? c.carried : TDR());
    }
}

TEST_F(VariantTDRModifyTest, ContainedTypeOfContainerRefnums) {
    ZbVariant** const tv = Held(BuiltIn(3));
    ASSERT_EQ(GVariantTDR_ModifyRefnum(tv, 17, 0, nullptr), mgNoErr);
    ZbVariant** const carried = Held(BuiltIn(15));
    // Kind 17 was built without a carried type, so this call alone sets the contained type.
    ASSERT_EQ(GVariantTDR_ModifyRefnumContainedType(tv, carried), mgNoErr);
    EXPECT_EQ(TDRContainerRefnum(TypeOf(*tv).GetTDImpPtr(), 1).GetContainedTD(), BuiltIn(15));

    // A VI reference takes only a function type.
    ZbVariant** const vi = Held(TDRZBObjRefnum(2));
    // Unlike ModifyRefnum, which drops an unsuitable type for class 2, this call refuses it and
    // the variant is lost.
    EXPECT_EQ(GVariantTDR_ModifyRefnumContainedType(vi, carried), mgArgErr);
    EXPECT_EQ(*vi, nullptr);
    ZbVariant** const plain = Held(BuiltIn(3));
    ASSERT_EQ(GVariantTDR_ModifyRefnum(plain, 5, 0, nullptr), mgNoErr);
    // Kind 5 carries no type. ModifyRefnum ignores one given along with it, but setting one
    // afterwards is an error.
    EXPECT_EQ(GVariantTDR_ModifyRefnumContainedType(plain, carried), mgArgErr);
    EXPECT_EQ(*plain, nullptr);
}

TEST_F(VariantTDRModifyTest, NullArgumentsAndUnsupportedTouchNothing) {
    // Two ways to have no variant are tried: a null slot address, and a slot that holds null.
    ZbVariant* none = nullptr;
    ZbVariant** const tv = Held(BuiltIn(3));
    ATime128 const time;
    UHandle list = nullptr;
    struct Case {
        char const* what;
        std::function<MgErr(ZbVariant**)> call;
    };
    std::vector<Case> const cases = {
        {"ModifyName", [&](ZbVariant** v) { return GVariantTDR_ModifyName(v, "x", nullptr); }},
        {"ModifyArray", [&](ZbVariant** v) { return GVariantTDR_ModifyArray(v, tv, nullptr); }},
        {"ModifyCluster", [&](ZbVariant** v) { return GVariantTDR_ModifyCluster(v, nullptr); }},
        {"ModifyNumeric", [&](ZbVariant** v) { return GVariantTDR_ModifyNumeric(v, nullptr, nullptr); }},
        {"ModifyVI", [&](ZbVariant** v) { return GVariantTDR_ModifyVI(v, 0, 0, &time, &list, &list, 0, 0, 0, 0); }},
        {"ModifyRefnum", [&](ZbVariant** v) { return GVariantTDR_ModifyRefnum(v, 18, 0, nullptr); }},
        {"ModifyRefnumContainedType", [&](ZbVariant** v) { return GVariantTDR_ModifyRefnumContainedType(v, nullptr); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(nullptr), mgArgErr);
        // The slot must still be null afterwards, so no modification creates a variant where there
        // was none.
        EXPECT_EQ(c.call(&none), mgArgErr);
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(GVariantTDR_ModifyArray(tv, nullptr, nullptr), mgArgErr);
    // The time and the addresses of both lists are required, each left out in turn. The list
    // handle itself is null, but its address is not.
    EXPECT_EQ(GVariantTDR_ModifyVI(tv, 0, 0, nullptr, &list, &list, 0, 0, 0, 0), mgArgErr);
    EXPECT_EQ(GVariantTDR_ModifyVI(tv, 0, 0, &time, nullptr, &list, 0, 0, 0, 0), mgArgErr);
    EXPECT_EQ(GVariantTDR_ModifyVI(tv, 0, 0, &time, &list, nullptr, 0, 0, 0, 0), mgArgErr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(GVariantTDR_ModifyString(tv, 5), kVariantTDRUnsupportedErr);
    EXPECT_EQ(GVariantTDR_ModifyTag(tv, 5), kVariantTDRUnsupportedErr);
    // The unsupported calls give the same error without a variant, so it does not depend on the
    // arguments.
    EXPECT_EQ(GVariantTDR_ModifyString(nullptr, 0), kVariantTDRUnsupportedErr);
    // The variant outlived all the failed calls above, in contrast to a change that is refused
    // after the arguments were accepted.
    EXPECT_EQ(TypeOf(*tv), BuiltIn(3));
}

// Each type is queried and rebuilt from what the queries report, through the
// modifications, into a variant of another type.
TEST_F(VariantTDRModifyTest, QueriedTypesRebuildToTheSameDescriptor) {
    TDWBasicNumeric e(TDW(BuiltIn(7)).GetTDImpPtr(), 1);
    ASSERT_EQ(e.SetEnum(Items({"a", "b", "c"})), mgNoErr);
    TDR const enumType(e);
    TDWBasicNumeric u(TDW(BuiltIn(10)).GetTDImpPtr(), 1);
    TDWUnits units;
    ASSERT_EQ(units.SetUnit(-3, 2), mgNoErr);
    ASSERT_EQ(units.SetUnit(9, -1), mgNoErr);
    ASSERT_EQ(u.SetUnits(TDRUnits(units)), mgNoErr);
    TDR const unitsType(u);
    TDWArray a(TDR(TDRArray(2, TDR(ClusterOf({BuiltIn(3), BuiltIn(15)})))));
    // One dimension gets a fixed size, so the rebuilt array must bring back the sizes as well as
    // their number.
    ASSERT_EQ(a.SetDimSize(1, 4), mgNoErr);
    TDR const arrayType{TDRArray(a)};
    // The enum, the units and the array are nested here, so the cluster, function and queue cases
    // below also carry them one level down.
    TDR const clusterType = ClusterOf({enumType, unitsType, arrayType});
    // Bit 8 of the word is the first of the four flags, so this value sets both a flag and part of
    // the pattern.
    TDR const fnType = FunctionOf({BuiltIn(3), clusterType}, 0x0128);
    TDR const queueType(TDWRefnum(TDWContainerRIDo(RIDoKind{18}, clusterType)));

    // The second argument is the same numeric type without attributes, so whatever makes the
    // result equal must come from the queried lists.
    auto rebuildNumeric = [&](TDR const& td, TDR const& plain) {
        ZbVariant** const tv = Held(td);
        UHandle items = nullptr;
        UHandle unitList = nullptr;
        // The queries allocate the lists, and the test disposes them after the rebuild. Both are
        // asked for even where a type has only one attribute.
        EXPECT_EQ(GVariantTDR_GetEnumInfo(tv, &items), mgNoErr);
        EXPECT_EQ(GVariantTDR_GetUnitInfo(tv, &unitList), mgNoErr);
        ZbVariant** const out = Held(plain);
        EXPECT_EQ(GVariantTDR_ModifyNumeric(out, &items, &unitList), mgNoErr);
        DisposeStringList(items);
        DSDisposeHandle(unitList);
        return TypeOf(*out);
    };
    EXPECT_EQ(rebuildNumeric(enumType, BuiltIn(7)), enumType);
    EXPECT_EQ(rebuildNumeric(unitsType, BuiltIn(10)), unitsType);

    {
        ZbVariant** const tv = Held(arrayType);
        ZbVariant* elt = nullptr;
        UHandle dims = nullptr;
        ASSERT_EQ(GVariantTDR_GetArrayInfo(tv, &elt, &dims), mgNoErr);
        // Starts with another element type and one dimension instead of two, so equality needs
        // both parts to be replaced.
        ZbVariant** const out = Held(TDRArray(1, BuiltIn(16)));
        ASSERT_EQ(GVariantTDR_ModifyArray(out, &elt, &dims), mgNoErr);
        EXPECT_EQ(TypeOf(*out), arrayType);
        // The queried element is a variant of its own that belongs to the caller; it is not in
        // m_variants.
        ZbVariantDestroy(elt);
        DSDisposeHandle(dims);
    }
    {
        ZbVariant** const tv = Held(clusterType);
        UHandle elts = nullptr;
        ASSERT_EQ(GVariantTDR_GetClusterInfo(tv, &elts), mgNoErr);
        // The starting cluster has a single element of another type, which must not survive the
        // rebuild.
        ZbVariant** const out = Held(ClusterOf({BuiltIn(16)}));
        ASSERT_EQ(GVariantTDR_ModifyCluster(out, &elts), mgNoErr);
        EXPECT_EQ(TypeOf(*out), clusterType);
        DisposeVariantList(elts);
    }
    {
        ZbVariant** const tv = Held(fnType);
        int16_t pattern = 0;
        uint16_t low = 0;
        ATime128 time;
        UHandle entries = nullptr;
        UHandle types = nullptr;
        uint8_t f[4] = {};
        ASSERT_EQ(GVariantTDR_GetVIInfo(tv, &pattern, &low, &time, &entries, &types, &f[0], &f[1], &f[2], &f[3]),
                  mgNoErr);
        ZbVariant** const out = Held(BuiltIn(3));
        // The queried values go back in unchanged, so the pattern, low bits, flags, time stamp and
        // connector lists must all agree between the two calls.
        ASSERT_EQ(GVariantTDR_ModifyVI(out, pattern, low, &time, &entries, &types, f[0], f[1], f[2], f[3]), mgNoErr);
        // The time stamp set in FunctionOf is part of the descriptor, so it has to come back to
        // the millisecond.
        EXPECT_EQ(TypeOf(*out), fnType);
        DSDisposeHandle(entries);
        DisposeVariantList(types);
    }
    {
        ZbVariant** const tv = Held(queueType);
        uint16_t kind = 0;
        uint32_t classId = 0;
        ZbVariant* carried = nullptr;
        LStrHandle name = nullptr;
        ASSERT_EQ(GVariantTDR_GetRefnumInfo(tv, &kind, &classId, &carried, &name), mgNoErr);
        ZbVariant** const out = Held(BuiltIn(3));
        // The kind and the class id are passed on as reported; the carried cluster type has to
        // come back inside the queue.
        ASSERT_EQ(GVariantTDR_ModifyRefnum(out, kind, classId, &carried), mgNoErr);
        EXPECT_EQ(TypeOf(*out), queueType);
        ZbVariantDestroy(carried);
    }
}

}  // namespace ZB_FILE_LOCAL
