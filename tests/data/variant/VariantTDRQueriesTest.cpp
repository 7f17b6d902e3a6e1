// The exported type-data queries: what each reports of the type a type
// variant holds, the neutral outputs of every failure, and the layout of the
// caller's lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/support/DataTestSupport.h"
#include "data/support/TypeVariantTestSupport.h"
#include "data/variant/VariantTDRQueries.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDContainerRefnum.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"
#include "typedesc/support/ContainerTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

TDR BuiltIn(int32_t entry) {
    return GetBuiltInTD(entry);
}

TDR EnumType(std::initializer_list<char const*> items) {
    TDWBasicNumeric n(TDW(BuiltIn(7)).GetTDImpPtr(), 1);
    EXPECT_EQ(n.SetEnum(Items(items)), mgNoErr);
    return TDR(n);
}

TDR UnitsType(std::vector<std::pair<int32_t, int32_t>> const& pairs) {
    TDWBasicNumeric n(TDW(BuiltIn(10)).GetTDImpPtr(), 1);
    TDWUnits u;
    for (auto const& [code, exponent] : pairs)
        EXPECT_EQ(u.SetUnit(code, exponent), mgNoErr);
    EXPECT_EQ(n.SetUnits(TDRUnits(u)), mgNoErr);
    return TDR(n);
}

TDR FunctionType(uint16_t flags, uint32_t seconds, uint32_t milliseconds, std::vector<TDR> const& elts,
                 std::vector<uint16_t> const& entries) {
    TDWFunction fn;
    fn.SetFlags(flags);
    fn.SetTimeStamp(seconds, milliseconds);
    for (TDR const& e : elts)
        EXPECT_EQ(fn.AppendEltTD(e), mgNoErr);
    for (uint16_t e : entries)
        EXPECT_EQ(fn.AppendThrallEntry(e), mgNoErr);
    return TDR(fn);
}

TDR QueueOf(TDR const& carried) {
    return TDR(TDWRefnum(TDWContainerRIDo(RIDoKind{18}, carried)));
}

class VariantTDRQueriesTest : public TypeVariantTest {};

TEST_F(VariantTDRQueriesTest, ListsAreLaidOutAsCallersSeeThem) {
    UHandle h = DSNewHClr(4);
    ZbArrayHandle<ZbVariant*> const variants(h, kTDRListVariant);
    ZbArrayHandle<LStr**> const strings(h, kTDRListString);
    ZbArrayHandle<VariantTDRUnitRec> const units(h, kTDRListUnit);
    ZbArrayHandle<int32_t> const dims(h, kTDRListInt32);
    ZbArrayHandle<int16_t> const entries(h, kTDRListInt16);
    int32_t const pointerStart = sizeof(void*) == 8 ? 8 : 4;
    EXPECT_EQ(variants.Offset(0), pointerStart);
    EXPECT_EQ(variants.Offset(1), pointerStart + static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(strings.Offset(0), pointerStart);
    EXPECT_EQ(units.Offset(0), 4);
    EXPECT_EQ(units.Offset(1), 8);
    EXPECT_EQ(dims.Offset(2), 12);
    EXPECT_EQ(entries.Offset(1), 6);
    EXPECT_EQ(variants.Offset(0), static_cast<int32_t>(kFirstElement<ZbVariant*>));
    EXPECT_EQ(entries.Offset(0), static_cast<int32_t>(kFirstElement<int16_t>));
    DSDisposeHandle(h);

    // The typedef record is built-in type 685.
    TDRCluster const rec(BuiltIn(kTDRListTypedef).GetTDImpPtr(), 1);
    ASSERT_FALSE(rec.IsEmpty());
    EXPECT_EQ(rec.DataSizeCore(0), static_cast<int32_t>(sizeof(VariantTDRTypedefRec)));
    EXPECT_EQ(rec.GetEltOffset(1, 0), static_cast<int32_t>(offsetof(VariantTDRTypedefRec, timestamp)));
    EXPECT_EQ(sizeof(VariantTDRTypedefRec), sizeof(void*) == 8 ? 16u : 8u);
}

TEST_F(VariantTDRQueriesTest, ResizeZeroFillsGrowthAndKeepsCutElements) {
    UHandle h = NewList<int32_t>({7});
    ZbArrayHandle<int32_t> list(h, kTDRListInt32);
    ASSERT_EQ(list.Resize(3), mgNoErr);
    EXPECT_EQ(Elements<int32_t>(h), (std::vector<int32_t>{7, 0, 0}));
    ASSERT_EQ(list.Resize(1), mgNoErr);
    EXPECT_EQ(Elements<int32_t>(h), (std::vector<int32_t>{7}));
    ZbArrayHandle<int32_t> none(nullptr, kTDRListInt32);
    EXPECT_EQ(none.Resize(1), mFullErr);
    // A count the block does not hold is read as what it does hold.
    reinterpret_cast<CallerList<int32_t>*>(*h)->cnt = 1000;
    EXPECT_EQ(list.Count(), 1);
    reinterpret_cast<CallerList<int32_t>*>(*h)->cnt = -5;
    EXPECT_EQ(list.Count(), 0);
    DSDisposeHandle(h);
}

TEST_F(VariantTDRQueriesTest, NarrowingToTypedHandles) {
    TDRCluster cluster(TDImpPtr(), 1);
    EXPECT_EQ(GetTypedHandle(TDImpPtr(), &cluster), bogusError);
    EXPECT_EQ(GetTypedHandle<TDRCluster>(BuiltIn(3).GetTDImpPtr(), nullptr), bogusError);
    EXPECT_EQ(GetTypedHandle(BuiltIn(3).GetTDImpPtr(), &cluster), mgArgErr);
    EXPECT_TRUE(cluster.IsEmpty());
    TDR const c = ClusterOf({BuiltIn(3)});
    EXPECT_EQ(GetTypedHandle(c.GetTDImpPtr(), &cluster), mgNoErr);
    EXPECT_EQ(TDR(cluster), c);
    // The writable kinds narrow private copies only.
    TDWCluster w(TDR(), 1);
    EXPECT_EQ(GetTypedHandle(c.GetTDImpPtr(), &w), mgArgErr);
    EXPECT_EQ(GetTypedHandle(TDW(c).GetTDImpPtr(), &w), mgNoErr);
    EXPECT_EQ(ReportTypeIntoVariant(TDR(), Held(BuiltIn(3))), bogusError);
}

TEST_F(VariantTDRQueriesTest, InfoReportsCodeNameAndTypedef) {
    TDW named(BuiltIn(3));
    ASSERT_EQ(named.SetName("count"), mgNoErr);
    CPStrList segments;
    ASSERT_EQ(segments.Insert(U("\x03lib"), -1), mgNoErr);
    ASSERT_EQ(segments.Insert(U("\x05t.ctl"), -1), mgNoErr);
    ASSERT_EQ(named.SetTypedef(TDRTypedef(segments, 77)), mgNoErr);
    ZbVariant** const tv = Held(TDR(named));
    uint16_t code = 99;
    LStrHandle name = nullptr;
    VariantTDRTypedefRec rec{nullptr, 0};
    ASSERT_EQ(GVariantTDR_GetInfo(tv, &code, &name, &rec), mgNoErr);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(LStrText(name), "count");
    EXPECT_EQ(LStrText(rec.qualifiedName), "lib:t.ctl");
    EXPECT_EQ(rec.timestamp, 77u);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    DSDisposeHandle(reinterpret_cast<UHandle>(rec.qualifiedName));

    // A name that cannot be joined fails with 2: code 0, both texts emptied,
    // the time stamp written.
    InstallVariantTDRNameProcs({});
    name = TextHandle("old");
    rec = {TextHandle("old"), 0};
    EXPECT_EQ(GVariantTDR_GetInfo(tv, &code, &name, &rec), mFullErr);
    InstallVariantTDRNameProcs({LinkIdentity::GetQualifiedNameHandle, DelimitedNameToCPStrList});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(rec.qualifiedName, nullptr);
    EXPECT_EQ(rec.timestamp, 77u);
}

TEST_F(VariantTDRQueriesTest, HandleWithoutVariantIsVoidOnlyForInfoAndPolyVI) {
    ZbVariant* none = nullptr;
    uint16_t code = 99;
    LStrHandle name = TextHandle("kept");
    VariantTDRTypedefRec rec{nullptr, 5};
    EXPECT_EQ(GVariantTDR_GetInfo(&none, &code, &name, &rec), mgNoErr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(LStrText(name), "kept");
    EXPECT_EQ(rec.timestamp, 5u);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    uint32_t value = 9;
    EXPECT_EQ(GVariantTDR_GetPolyVIInfo(&none, &value), mgArgErr);
    EXPECT_EQ(value, 0u);
}

// Every query with each required pointer null, and (but the two that read
// it as void) with a handle that holds no variant: 1, nothing written.
TEST_F(VariantTDRQueriesTest, NullArgumentsGiveOneAndWriteNothing) {
    ZbVariant** const tv = Held(BuiltIn(3));
    ZbVariant* none = nullptr;
    uint16_t u16 = 7;
    uint32_t u32 = 7;
    int16_t i16 = 7;
    uint8_t f = 7;
    ATime128 t(3, 3);
    LStrHandle s = nullptr;
    VariantTDRTypedefRec rec{nullptr, 7};
    ZbVariant* out = nullptr;
    UHandle list = nullptr;
    struct Case {
        char const* what;
        std::function<MgErr(ZbVariant**)> call;
    };
    std::vector<Case> const cases = {
        {"GetInfo code", [&](ZbVariant** v) { return GVariantTDR_GetInfo(v, nullptr, &s, &rec); }},
        {"GetInfo name", [&](ZbVariant** v) { return GVariantTDR_GetInfo(v, &u16, nullptr, &rec); }},
        {"GetInfo typedef", [&](ZbVariant** v) { return GVariantTDR_GetInfo(v, &u16, &s, nullptr); }},
        {"GetArrayInfo elt", [&](ZbVariant** v) { return GVariantTDR_GetArrayInfo(v, nullptr, &list); }},
        {"GetArrayInfo dims", [&](ZbVariant** v) { return GVariantTDR_GetArrayInfo(v, &out, nullptr); }},
        {"GetClusterInfo", [&](ZbVariant** v) { return GVariantTDR_GetClusterInfo(v, nullptr); }},
        {"GetEnumInfo", [&](ZbVariant** v) { return GVariantTDR_GetEnumInfo(v, nullptr); }},
        {"GetUnitInfo", [&](ZbVariant** v) { return GVariantTDR_GetUnitInfo(v, nullptr); }},
        {"GetVIInfo time",
         [&](ZbVariant** v) { return GVariantTDR_GetVIInfo(v, &i16, &u16, nullptr, &list, &list, &f, &f, &f, &f); }},
        {"GetVIInfo flag",
         [&](ZbVariant** v) { return GVariantTDR_GetVIInfo(v, &i16, &u16, &t, &list, &list, &f, &f, &f, nullptr); }},
        {"GetVIInfo types",
         [&](ZbVariant** v) { return GVariantTDR_GetVIInfo(v, &i16, &u16, &t, &list, nullptr, &f, &f, &f, &f); }},
        {"GetMDTInfo", [&](ZbVariant** v) { return GVariantTDR_GetMDTInfo(v, &u16, nullptr); }},
        {"GetRefnumInfo", [&](ZbVariant** v) { return GVariantTDR_GetRefnumInfo(v, &u16, &u32, &out, nullptr); }},
        {"GetStringInfo", [&](ZbVariant** v) { return GVariantTDR_GetStringInfo(v, nullptr); }},
        {"GetTagInfo", [&](ZbVariant** v) { return GVariantTDR_GetTagInfo(v, nullptr); }},
        {"GetPolyVIInfo", [&](ZbVariant** v) { return GVariantTDR_GetPolyVIInfo(v, nullptr); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(tv), mgArgErr);
        EXPECT_EQ(c.call(nullptr), mgArgErr);
    }
    std::vector<Case> const needVariant = {
        {"GetArrayInfo", [&](ZbVariant** v) { return GVariantTDR_GetArrayInfo(v, &out, &list); }},
        {"GetClusterInfo", [&](ZbVariant** v) { return GVariantTDR_GetClusterInfo(v, &list); }},
        {"GetEnumInfo", [&](ZbVariant** v) { return GVariantTDR_GetEnumInfo(v, &list); }},
        {"GetUnitInfo", [&](ZbVariant** v) { return GVariantTDR_GetUnitInfo(v, &list); }},
        {"GetVIInfo",
         [&](ZbVariant** v) { return GVariantTDR_GetVIInfo(v, &i16, &u16, &t, &list, &list, &f, &f, &f, &f); }},
        {"GetMDTInfo", [&](ZbVariant** v) { return GVariantTDR_GetMDTInfo(v, &u16, &out); }},
        {"GetRefnumInfo", [&](ZbVariant** v) { return GVariantTDR_GetRefnumInfo(v, &u16, &u32, &out, &s); }},
        {"GetStringInfo", [&](ZbVariant** v) { return GVariantTDR_GetStringInfo(v, &u32); }},
        {"GetTagInfo", [&](ZbVariant** v) { return GVariantTDR_GetTagInfo(v, &u16); }},
    };
    for (Case const& c : needVariant) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(&none), mgArgErr);
    }
    EXPECT_EQ(u16, 7);
    EXPECT_EQ(u32, 7u);
    EXPECT_EQ(i16, 7);
    EXPECT_EQ(f, 7);
    EXPECT_EQ(t, ATime128(3, 3));
    EXPECT_EQ(rec.timestamp, 7u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list, nullptr);
}

// Every query on a type of another kind: 1 and its neutral outputs.
TEST_F(VariantTDRQueriesTest, WrongKindGivesOneAndNeutralOutputs) {
    TDR const boolean = BuiltIn(16);
    ZbVariant** const tv = Held(boolean);
    ZbVariant** const arrayOut = Held(BuiltIn(3));
    UHandle dims = NewList<int32_t>({4, 5});
    EXPECT_EQ(GVariantTDR_GetArrayInfo(tv, arrayOut, &dims), mgArgErr);
    EXPECT_EQ(*arrayOut, nullptr);
    EXPECT_EQ(CountOf(dims), 0);

    UHandle elts = NewList<ZbVariant*>({TypeVariant(BuiltIn(3)), nullptr});
    EXPECT_EQ(GVariantTDR_GetClusterInfo(tv, &elts), mgArgErr);
    EXPECT_EQ(CountOf(elts), 0);

    UHandle items = NewList<LStr**>({TextHandle("a")});
    EXPECT_EQ(GVariantTDR_GetEnumInfo(tv, &items), mgArgErr);
    EXPECT_EQ(CountOf(items), 0);

    UHandle units = NewList<VariantTDRUnitRec>({{1, 1}});
    EXPECT_EQ(GVariantTDR_GetUnitInfo(tv, &units), mgArgErr);
    EXPECT_EQ(CountOf(units), 0);

    int16_t pattern = 1;
    uint16_t low = 1;
    ATime128 time(1, 1);
    UHandle entries = NewList<int16_t>({1});
    UHandle types = NewList<ZbVariant*>({TypeVariant(BuiltIn(3))});
    uint8_t flags[4] = {1, 1, 1, 1};
    EXPECT_EQ(GVariantTDR_GetVIInfo(tv, &pattern, &low, &time, &entries, &types, &flags[0], &flags[1], &flags[2],
                                    &flags[3]),
              mgArgErr);
    EXPECT_EQ(pattern, 0);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(time, ATime128());
    EXPECT_EQ(CountOf(entries), 0);
    EXPECT_EQ(CountOf(types), 0);
    EXPECT_EQ(std::vector<uint8_t>(flags, flags + 4), std::vector<uint8_t>(4, 0));

    uint16_t flavor = 3;
    ZbVariant** const cluster = Held(BuiltIn(3));
    EXPECT_EQ(GVariantTDR_GetMDTInfo(tv, &flavor, cluster), mgArgErr);
    EXPECT_EQ(flavor, 0);
    EXPECT_EQ(*cluster, nullptr);

    uint16_t kind = 3;
    uint32_t classId = 3;
    ZbVariant** const carried = Held(BuiltIn(3));
    LStrHandle name = TextHandle("n");
    EXPECT_EQ(GVariantTDR_GetRefnumInfo(tv, &kind, &classId, carried, &name), mgArgErr);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(classId, 0u);
    EXPECT_EQ(*carried, nullptr);
    EXPECT_EQ(name, nullptr);

    uint32_t word = 3;
    uint16_t tag = 3;
    EXPECT_EQ(GVariantTDR_GetStringInfo(tv, &word), mgArgErr);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(GVariantTDR_GetTagInfo(tv, &tag), mgArgErr);
    EXPECT_EQ(tag, 0);
    word = 3;
    EXPECT_EQ(GVariantTDR_GetPolyVIInfo(tv, &word), mgArgErr);
    EXPECT_EQ(word, 0u);
    for (UHandle* h : {&dims, &units, &entries})
        DSDisposeHandle(*h);
    DisposeVariantList(elts);
    DisposeVariantList(types);
    DisposeStringList(items);
}

TEST_F(VariantTDRQueriesTest, ArrayReportsElementAndDeclaredSizes) {
    TDWArray a(TDR(TDRArray(2, BuiltIn(10))));
    ASSERT_EQ(a.SetDimSize(0, 3), mgNoErr);
    ZbVariant** const tv = Held(TDR(TDRArray(a)));
    ZbVariant* elt = nullptr;
    UHandle dims = nullptr;
    ASSERT_EQ(GVariantTDR_GetArrayInfo(tv, &elt, &dims), mgNoErr);
    EXPECT_EQ(TypeOf(elt), BuiltIn(10));
    EXPECT_EQ(Elements<int32_t>(dims), (std::vector<int32_t>{3, -1}));
    ZbVariantDestroy(elt);
    DSDisposeHandle(dims);
}

TEST_F(VariantTDRQueriesTest, ArrayInfoOfClusterGivesVoidAndNoDimensions) {
    ZbVariant** const tv = Held(ClusterOf({BuiltIn(3)}));
    ZbVariant** const elt = Held(BuiltIn(10));
    UHandle dims = NewList<int32_t>({2});
    EXPECT_EQ(GVariantTDR_GetArrayInfo(tv, elt, &dims), mgArgErr);
    EXPECT_EQ(*elt, nullptr);
    EXPECT_EQ(CountOf(dims), 0);
    DSDisposeHandle(dims);
}

TEST_F(VariantTDRQueriesTest, ClusterReportsElementsReusingAndReleasingSlots) {
    ZbVariant** const tv = Held(ClusterOf({BuiltIn(3), BuiltIn(15)}));
    // A longer list: its extra variants are destroyed, not leaked.
    UHandle list = NewList<ZbVariant*>({TypeVariant(BuiltIn(16)), nullptr, TypeVariant(BuiltIn(10)),
                                        TypeVariant(BuiltIn(7))});
    ZbVariant* const reused = Elements<ZbVariant*>(list)[0];
    ASSERT_EQ(GVariantTDR_GetClusterInfo(tv, &list), mgNoErr);
    std::vector<ZbVariant*> const got = Elements<ZbVariant*>(list);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], reused);
    EXPECT_EQ(TypeOf(got[0]), BuiltIn(3));
    EXPECT_EQ(TypeOf(got[1]), BuiltIn(15));
    DisposeVariantList(list);
}

TEST_F(VariantTDRQueriesTest, EnumItemsIntoNewAndEmptiedLists) {
    ZbVariant** const tv = Held(EnumType({"red", "green", "blue"}));
    UHandle list = nullptr;
    ASSERT_EQ(GVariantTDR_GetEnumInfo(tv, &list), mgNoErr);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"red", "green", "blue"}));

    // A numeric without enum empties a list that held strings.
    ZbVariant** const plain = Held(BuiltIn(7));
    ASSERT_EQ(GVariantTDR_GetEnumInfo(plain, &list), mgNoErr);
    EXPECT_EQ(CountOf(list), 0);
    DisposeStringList(list);

    // A shorter enum releases the strings past its count.
    LiveHandles const live;
    UHandle longer = NewList<LStr**>({TextHandle("x"), TextHandle("y"), TextHandle("z"), TextHandle("w"), nullptr});
    ZbVariant** const two = Held(EnumType({"on", "off"}));
    ASSERT_EQ(GVariantTDR_GetEnumInfo(two, &longer), mgNoErr);
    EXPECT_EQ(Texts(longer), (std::vector<std::string>{"on", "off"}));
    DisposeStringList(longer);
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(VariantTDRQueriesTest, UnitsInCodeOrderCodeNineIncluded) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> units;
        std::vector<std::pair<int16_t, int16_t>> records;
    };
    std::vector<Case> const cases = {
        {{{3, 1}, {-2, -1}}, {{-2, -1}, {3, 1}}},
        {{{9, 2}}, {{9, 2}}},
        {{{-9, 1}, {0, 4}, {9, -3}}, {{-9, 1}, {0, 4}, {9, -3}}},
    };
    for (Case const& c : cases) {
        ZbVariant** const tv = Held(UnitsType(c.units));
        UHandle list = nullptr;
        ASSERT_EQ(GVariantTDR_GetUnitInfo(tv, &list), mgNoErr);
        std::vector<std::pair<int16_t, int16_t>> got;
        for (VariantTDRUnitRec const& r : Elements<VariantTDRUnitRec>(list))
            got.emplace_back(r.unitType, r.unitExp);
        EXPECT_EQ(got, c.records);
        DSDisposeHandle(list);
    }
    UHandle list = NewList<VariantTDRUnitRec>({{1, 1}});
    ASSERT_EQ(GVariantTDR_GetUnitInfo(Held(BuiltIn(10)), &list), mgNoErr);
    EXPECT_EQ(CountOf(list), 0);
    DSDisposeHandle(list);
}

TEST_F(VariantTDRQueriesTest, FunctionFlagsTimeStampAndConnectors) {
    struct Case {
        uint16_t flags;
        int16_t pattern;
        uint16_t low;
        std::vector<uint8_t> bits;
    };
    std::vector<Case> const cases = {
        {0x0128, 4837, 0, {1, 0, 0, 0}},
        {0x0F07, 4800 + (0x0F07 >> 3), 7, {1, 1, 1, 1}},
        {0xFFF8, 4799, 0, {1, 1, 1, 1}},
        {0x0000, 4800, 0, {0, 0, 0, 0}},
    };
    for (Case const& c : cases) {
        ZbVariant** const tv = Held(FunctionType(c.flags, 10, 500, {BuiltIn(3), BuiltIn(15)}, {0x0005, 0xFFFF}));
        int16_t pattern = 0;
        uint16_t low = 9;
        ATime128 time;
        UHandle entries = nullptr;
        UHandle types = nullptr;
        uint8_t bits[4] = {9, 9, 9, 9};
        ASSERT_EQ(GVariantTDR_GetVIInfo(tv, &pattern, &low, &time, &entries, &types, &bits[0], &bits[1], &bits[2],
                                        &bits[3]),
                  mgNoErr);
        EXPECT_EQ(pattern, c.pattern);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(std::vector<uint8_t>(bits, bits + 4), c.bits);
        EXPECT_EQ(time, ATime128(10, uint64_t{1} << 63));
        EXPECT_EQ(Elements<int16_t>(entries), (std::vector<int16_t>{5, -1}));
        std::vector<ZbVariant*> const got = Elements<ZbVariant*>(types);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(TypeOf(got[0]), BuiltIn(3));
        EXPECT_EQ(TypeOf(got[1]), BuiltIn(15));
        DSDisposeHandle(entries);
        DisposeVariantList(types);
    }
}

TEST_F(VariantTDRQueriesTest, RefnumKindClassAndCarriedType) {
    uint16_t kind = 0;
    uint32_t classId = 9;
    LStrHandle name = TextHandle("old");
    ZbVariant** const carried = Held(BuiltIn(16));
    ASSERT_EQ(GVariantTDR_GetRefnumInfo(Held(QueueOf(BuiltIn(3))), &kind, &classId, carried, &name), mgNoErr);
    EXPECT_EQ(kind, 18);
    EXPECT_EQ(classId, 0u);
    EXPECT_EQ(TypeOf(*carried), BuiltIn(3));
    EXPECT_EQ(name, nullptr);

    // Without a carried type the void type deletes the output variant.
    ASSERT_EQ(GVariantTDR_GetRefnumInfo(Held(QueueOf(TDR())), &kind, &classId, carried, &name), mgNoErr);
    EXPECT_EQ(kind, 18);
    EXPECT_EQ(*carried, nullptr);

    TDR const fn = FunctionType(0, 0, 0, {BuiltIn(3)}, {0});
    ASSERT_EQ(GVariantTDR_GetRefnumInfo(Held(TDRZBObjRefnum(2, fn, nullptr)), &kind, &classId, carried, &name),
              mgNoErr);
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(classId, 2u);
    EXPECT_EQ(TypeOf(*carried), fn);
}

TEST_F(VariantTDRQueriesTest, MeasureDataFlavorAndCarriedCluster) {
    TDRMeasureData const waveform(BuiltIn(298).GetTDImpPtr(), 1);
    ASSERT_FALSE(waveform.IsEmpty());
    uint16_t flavor = 0;
    ZbVariant* cluster = nullptr;
    ASSERT_EQ(GVariantTDR_GetMDTInfo(Held(waveform), &flavor, &cluster), mgNoErr);
    EXPECT_EQ(flavor, static_cast<uint16_t>(waveform.GetFlavor()));
    EXPECT_NE(flavor, 0);
    EXPECT_EQ(TypeOf(cluster), TDR(waveform.GetClusterTD()));
    EXPECT_TRUE(TypeOf(cluster).IsClust());
    ZbVariantDestroy(cluster);
}

TEST_F(VariantTDRQueriesTest, StringTagAndPolyVIWords) {
    uint32_t word = 0;
    ASSERT_EQ(GVariantTDR_GetStringInfo(Held(BuiltIn(15)), &word), mgNoErr);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    uint16_t tag = 99;
    TDRTagBase const tagType(BuiltIn(80).GetTDImpPtr(), 1);
    ASSERT_FALSE(tagType.IsEmpty());
    ASSERT_EQ(GVariantTDR_GetTagInfo(Held(tagType), &tag), mgNoErr);
    EXPECT_EQ(tag, static_cast<uint16_t>(tagType.GetTagType()));
    ASSERT_EQ(GVariantTDR_GetPolyVIInfo(Held(TDRPolyVI(uint32_t{0x12345678})), &word), mgNoErr);
    EXPECT_EQ(word, 0x12345678u);
}

}  // namespace ZB_FILE_LOCAL
