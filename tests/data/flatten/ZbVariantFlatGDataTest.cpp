// Variants from type strings and flattened data handed over by external
// code, and back: counts checked against their handles, refused input
// leaving the handle as it was, and round trips.
#include "data/flatten/ZbVariantFlatGData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "manager/report/NativeBytes.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr int32_t kAsGiven = -1;

class ZbVariantFlatGDataTest : public ::testing::Test {
protected:
    // Type strings are read at 7.0.8, whose descriptors go through the old-layout conversion.
    void SetUp() override { InstallTypeMutationServices(); }
    ~ZbVariantFlatGDataTest() override {
        for (UHandle h : m_handles)
            DSDisposeHandle(h);
        for (ZbVariant* v : m_variants)
            ZbVariantDestroy(v);
    }

    // A long string of the bytes whose count word says count (the size when
    // kAsGiven).
    LStr** Text(Bytes const& bytes, int32_t count = kAsGiven) {
        UHandle h = Keep(DSNewHClr(static_cast<uint32_t>(4 + bytes.size())));
        zb::StoreNative<int32_t>(*h, count == kAsGiven ? static_cast<int32_t>(bytes.size()) : count);
        if (!bytes.empty())
            std::memcpy(*h + 4, bytes.data(), bytes.size());
        return reinterpret_cast<LStr**>(h);
    }
    // A type string of the descriptor whose count says words (half the
    // descriptor's size when kAsGiven).
    _Int16Array** Type(Bytes const& td, int32_t words = kAsGiven) {
        return reinterpret_cast<_Int16Array**>(Text(td, words == kAsGiven ? static_cast<int32_t>(td.size() / 2) : words));
    }
    UHandle Keep(UHandle h) {
        m_handles.push_back(h);
        return h;
    }
    // The slot the fixture frees at the end.
    ZbVariant** Slot() {
        m_variants.push_back(nullptr);
        return &m_variants.back();
    }
    ZbVariant** Plain(int32_t value) {
        ZbVariant** slot = Slot();
        EXPECT_EQ(ZbVariantSetContents(slot, &value, &m_i32), mgNoErr);
        return slot;
    }
    // A variant of the Int32 with a Float64 attribute "unit".
    ZbVariant** Holding(int32_t value) {
        ZbVariant** slot = Plain(value);
        double const x = 1.5;
        EXPECT_EQ((*slot)->SetAttribute(ZBSubString("unit"), &x, m_f64, nullptr, 0), mgNoErr);
        return slot;
    }
    // The slot's variant flattened back: its data bytes and its type string's descriptor.
    void Back(ZbVariant* v, Bytes* data, Bytes* td) {
        LStr** flat = nullptr;
        _Int16Array** type = nullptr;
        ASSERT_EQ(ConvertZbVariantToFlatGData(v, &flat, &type), mgNoErr);
        Keep(reinterpret_cast<UHandle>(flat));
        Keep(reinterpret_cast<UHandle>(type));
        ASSERT_NE(flat, nullptr);
        ASSERT_NE(type, nullptr);
        *data = Bytes((*flat)->str, (*flat)->str + (*flat)->cnt);
        auto const* words = reinterpret_cast<uint8_t const*>((*type)->elt);
        *td = Bytes(words, words + 2 * (*type)->cnt);
    }
    // A variant holding a copy of the slot's variant.
    ZbVariant** Nesting(ZbVariant** inner) {
        ZbVariant** outer = Slot();
        TDR const variant = TD(Desc(0x53));
        EXPECT_EQ(ZbVariantSetContents(outer, inner, &variant), mgNoErr);
        return outer;
    }
    // The variant flattened, then read into the slot.
    MgErr ReadBack(ZbVariant* v, ZbVariant** slot) {
        Bytes data;
        Bytes td;
        Back(v, &data, &td);
        return ConvertFlatGDataToZbVariant(Text(data), Type(td), slot, nullptr);
    }
    static int32_t ValueOf(ZbVariant const* v) {
        int32_t out = -1;
        EXPECT_EQ(ZbVariantGetContents(v, &out, nullptr), mgNoErr);
        return out;
    }

    DataServicesScope m_services;
    TDR const m_i32 = TD(I32());
    TDR const m_f64 = TD(Num(0x0A));
    std::vector<UHandle> m_handles;
    // A deque, so that the slots handed out stay where they are.
    std::deque<ZbVariant*> m_variants;
};

TEST_F(ZbVariantFlatGDataTest, TypeStringsBecomeDefaultValues) {
    struct Case {
        char const* what;
        Bytes td;
        int32_t count;
        MgErr err;
        bool voidResult;
    } const cases[] = {
        {"empty string", {}, kAsGiven, mgNoErr, true},
        {"void", Desc(0x00), kAsGiven, mgNoErr, true},
        {"Int32", I32(), kAsGiven, mgNoErr, false},
        {"cluster with trailing bytes", Cat({Cluster({String(), I32()}), {0, 0}}), kAsGiven, mgNoErr, false},
        {"count past the handle", I32(), 100, mgArgErr, false},
        {"negative count", I32(), -4, mgArgErr, false},
        {"size word past the count", Desc(0x03, {0, 0}), 4, mgArgErr, false},
        {"size word below a header", {0, 2, 0, 3}, kAsGiven, mgArgErr, false},
        {"unknown code", Desc(0xEE), kAsGiven, mgArgErr, false},
        {"fixed array of 16M Int32", Array({int32_t(0x81000000u)}, I32()), kAsGiven, mgArgErr, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZbVariant** empty = Slot();
        ASSERT_EQ(TypeStringToZbVariant(Text(c.td, c.count), empty), c.err);
        if (c.err || c.voidResult) {
            EXPECT_EQ(*empty, nullptr);
        } else {
            ASSERT_NE(*empty, nullptr);
            EXPECT_EQ((*empty)->GetType().CmpTD(TD(c.td), 0), 0);
            EXPECT_NE((*empty)->GetData(), nullptr);
        }
        // A refused string leaves a variant already there as it was; a stored
        // type drops its attributes, so a void one leaves no variant.
        ZbVariant** held = Holding(5);
        ASSERT_EQ(TypeStringToZbVariant(Text(c.td, c.count), held), c.err);
        if (c.err) {
            ASSERT_NE(*held, nullptr);
            EXPECT_EQ((*held)->AttributeCount(), 1);
            EXPECT_EQ(ValueOf(*held), 5);
        } else if (c.voidResult) {
            EXPECT_EQ(*held, nullptr);
        } else {
            ASSERT_NE(*held, nullptr);
            EXPECT_EQ((*held)->AttributeCount(), 0);
        }
    }
    // A type that builds but that no variant holds (the old variant code
    // 0x84): the store's error; the store has dropped the attributes and
    // left the value void, so no variant is left.
    ZbVariant** held = Holding(5);
    Bytes const unstorable = {0, 0x0E, 0, 0x84, 0, 1, 0x80, 0, 0x09, 0xFE, 0, 0xFC, 0, 0x0A};
    EXPECT_EQ(TypeStringToZbVariant(Text(unstorable), held), mgNotSupported);
    EXPECT_EQ(*held, nullptr);
    ZbVariant** slot = Slot();
    EXPECT_EQ(TypeStringToZbVariant(nullptr, slot), mgNoErr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(TypeStringToZbVariant(Text(I32()), nullptr), mgArgErr);
}

TEST_F(ZbVariantFlatGDataTest, FlatDataRoundTrips) {
    Bytes const hi = {0, 0, 0, 2, 'h', 'i'};
    struct Case {
        char const* what;
        Bytes td;
        Bytes data;
    } const cases[] = {
        {"Int32", I32(), {0, 0, 0, 42}},
        {"Float64", Num(0x0A), {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"string", String(), hi},
        {"empty string", String(), {0, 0, 0, 0}},
        {"array of Int32", Array({-1}, I32()), {0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}},
        {"2-D array of strings", Array({-1, -1}, String()), Cat({{0, 0, 0, 1, 0, 0, 0, 2}, hi, hi})},
        {"cluster", Cluster({Bool(), String(), I32()}), Cat({{1}, hi, {0, 0, 0, 7}})},
        {"array of clusters", Array({-1}, Cluster({String(), Num(0x02)})), Cat({{0, 0, 0, 2}, hi, {0, 9}, hi, {0, 8}})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZbVariant** slot = Holding(5);
        ASSERT_EQ(ConvertFlatGDataToZbVariant(Text(c.data), Type(c.td), slot, nullptr), mgNoErr);
        ASSERT_NE(*slot, nullptr);
        EXPECT_EQ((*slot)->AttributeCount(), 0) << "the attributes are dropped";
        EXPECT_EQ((*slot)->GetType().CmpTD(TD(c.td), 0), 0);
        Bytes data;
        Bytes td;
        Back(*slot, &data, &td);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(td, c.td);
        // Without a handle the input is only read.
        EXPECT_EQ(ConvertFlatGDataToZbVariant(Text(c.data), Type(c.td), nullptr, nullptr), mgNoErr);
    }
}

TEST_F(ZbVariantFlatGDataTest, VariantsRoundTripWithNestedAttributes) {
    ZbVariant** outer = Nesting(Holding(-7));
    ZbVariant** back = Slot();
    ASSERT_EQ(ReadBack(*outer, back), mgNoErr);
    ASSERT_NE(*back, nullptr);
    EXPECT_EQ(CompareZbVariants(*outer, *back), 0);
}

// A nested variant's own type is weighed against the bytes as well: an empty
// array whose elements would each get a 1 GB string flattens, but does not
// read back.
TEST_F(ZbVariantFlatGDataTest, NestedTypesAreWeighed) {
    ZbVariant** inner = Slot();
    TDR const huge = TD(Array({-1}, Cluster({String(0x40000000), I32()})));
    DSHandle none = nullptr;
    ASSERT_EQ(ZbVariantSetContents(inner, &none, &huge), mgNoErr);
    EXPECT_EQ(ReadBack(*Nesting(inner), Holding(5)), mgArgErr);
}

TEST_F(ZbVariantFlatGDataTest, RefusedInputLeavesTheHandle) {
    Bytes const answer = {0, 0, 0, 42};
    Bytes const i32 = I32();
    Bytes const zeroSize = {0, 0, 0, 3};
    struct Case {
        char const* what;
        LStr** data;
        _Int16Array** type;
    } const cases[] = {
        {"no type string", Text(answer), nullptr},
        {"size word not twice the count", Text(answer), Type(Cat({i32, {0, 0}}))},
        {"size word zero", Text(answer), Type(zeroSize)},
        {"count past the handle", Text(answer), Type(i32, 4)},
        {"zero count", Text(answer), Type(i32, 0)},
        {"data count past the handle", Text(answer, 9), Type(i32)},
        {"undescribable type", Text(answer), Type(Desc(0xEE))},
        {"fixed array of 16M Int32", Text(answer), Type(Array({int32_t(0x81000000u)}, I32()))},
        {"a billion empty clusters", Text({0x40, 0, 0, 0}), Type(Array({-1}, Cluster({})))},
        {"elements of 256 MB blocks", Text({0, 0, 0, 1, 0, 0, 0, 0}), Type(Array({-1}, Desc(0x60, U32(0x10000000))))},
        {"elements of 1 GB bounded strings", Text(Cat({U32(1), {0, 0, 0, 0}})),
         Type(Array({-1}, Cluster({String(0x40000000), I32()})))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZbVariant** slot = Holding(5);
        ZbVariant* const before = *slot;
        EXPECT_EQ(ConvertFlatGDataToZbVariant(c.data, c.type, slot, nullptr), mgArgErr);
        ASSERT_EQ(*slot, before);
        EXPECT_EQ(ValueOf(*slot), 5);
        EXPECT_EQ((*slot)->AttributeCount(), 1);
        ZbVariant** empty = Slot();
        EXPECT_EQ(ConvertFlatGDataToZbVariant(c.data, c.type, empty, nullptr), mgArgErr);
        EXPECT_EQ(*empty, nullptr);
    }
}

// A void type, and data that do not read once the type is accepted, clear
// the value: the attributes stay, a variant left without any is freed.
TEST_F(ZbVariantFlatGDataTest, ClearedValuesKeepAttributes) {
    struct Case {
        char const* what;
        Bytes data;
        Bytes td;
        MgErr err;
    } const cases[] = {
        {"void type", {1, 2}, Desc(0x00), mgNoErr},
        {"data too short", {0, 0}, I32(), mgArgErr},
        {"more elements than bytes", {0x7F, 0, 0, 0, 0, 0, 0, 1}, Array({-1}, I32()), mgArgErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZbVariant** held = Holding(5);
        EXPECT_EQ(ConvertFlatGDataToZbVariant(Text(c.data), Type(c.td), held, nullptr), c.err);
        ASSERT_NE(*held, nullptr);
        EXPECT_TRUE(ZbVariantGetType(*held)->IsVoid());
        EXPECT_EQ((*held)->AttributeCount(), 1);
        ZbVariant** plain = Plain(3);
        EXPECT_EQ(ConvertFlatGDataToZbVariant(Text(c.data), Type(c.td), plain, nullptr), c.err);
        EXPECT_EQ(*plain, nullptr);
    }
    EXPECT_EQ(ConvertFlatGDataToZbVariant(nullptr, Type(Desc(0x00)), nullptr, nullptr), mgNoErr);
    // A pointer of this process does not store, and the store has dropped the attributes already.
    ZbVariant** held = Holding(5);
    EXPECT_EQ(ConvertFlatGDataToZbVariant(Text({0, 0, 0, 0}), Type(Desc(0x35, U32(0xFFFFFFFFu))), held, nullptr),
              mgArgErr);
    EXPECT_EQ(*held, nullptr);
}

TEST_F(ZbVariantFlatGDataTest, EmptyVariantsFlattenToVoid) {
    ZbVariant empty;
    for (ZbVariant* v : {static_cast<ZbVariant*>(nullptr), &empty}) {
        Bytes data;
        Bytes td;
        Back(v, &data, &td);
        EXPECT_TRUE(data.empty());
        EXPECT_EQ(td, Desc(0x00));
    }
    EXPECT_EQ(ConvertZbVariantToFlatGData(*Holding(1), nullptr, nullptr), mgNoErr);
    // Outputs already holding handles are resized in place.
    LStr** flat = Text({9, 9, 9, 9, 9, 9, 9, 9});
    _Int16Array** type = Type(Cluster({I32(), I32()}));
    ASSERT_EQ(ConvertZbVariantToFlatGData(*Holding(42), &flat, &type), mgNoErr);
    EXPECT_EQ(Bytes((*flat)->str, (*flat)->str + (*flat)->cnt), Bytes({0, 0, 0, 42}));
    EXPECT_EQ((*type)->cnt, 2);
}

TEST_F(ZbVariantFlatGDataTest, ReportsStayAtLevelZero) {
    CapturedReports reports;
    ZbVariant** slot = Slot();
    ConvertFlatGDataToZbVariant(nullptr, nullptr, slot, nullptr);
    ConvertZbVariantToFlatGData(nullptr, nullptr, nullptr);
    std::vector<CapturedReport> const all = reports.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].level, kDPrintf);
    EXPECT_EQ(all[0].text.rfind("zbVar ", 0), 0u);
    EXPECT_NE(all[0].text.find(", pData "), std::string::npos);
    EXPECT_NE(all[0].text.find(", td "), std::string::npos);
    EXPECT_EQ(all[1].level, kDPrintf);
    EXPECT_EQ(all[1].text.rfind("ZbVariantToFlatGData: fdt ", 0), 0u);
    EXPECT_NE(all[1].text.find(", pTd "), std::string::npos);
}

}  // namespace ZB_FILE_LOCAL
