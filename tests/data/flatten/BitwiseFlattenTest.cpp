// The bit-level form: golden handle bytes, reading back, the handle checks
// and the reports.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/flatten/BitwiseEntryPoints.h"
#include "data/flatten/FpgaEntryPoints.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/variant/ZbVariant.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr size_t kPtr = sizeof(void*);
constexpr int32_t kFixed3 = static_cast<int32_t>(0x80000003u);

class BitwiseFlattenTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

ZbVariantPtr Holding(Bytes const& type, void const* data) {
    ZbVariantPtr v(NewZbVariant());
    EXPECT_EQ(v->SetContents(data, TD(type), 1, 0, 0), mgNoErr);
    return v;
}

ZbVariantPtr TypeOnly(Bytes const& type) {
    return Holding(type, nullptr);
}

// The handle's bytes as most-significant-first 32-bit words.
std::vector<uint32_t> WordsOf(UHandle h) {
    std::vector<uint32_t> words;
    int32_t const size = DSGetHandleSize(h);
    for (int32_t i = 0; i + 4 <= size; i += 4)
        words.push_back(uint32_t{(*h)[i]} << 24 | uint32_t{(*h)[i + 1]} << 16 | uint32_t{(*h)[i + 2]} << 8 |
                        (*h)[i + 3]);
    return words;
}

UHandle HandleOf(std::vector<uint32_t> const& words) {
    UHandle h = DSNewHClr(static_cast<uint32_t>(words.size() * 4));
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b)
            (*h)[i * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(words[i] >> (24 - 8 * b));
    return h;
}

struct Golden {
    char const* what;
    Bytes type;
    Datum datum;
    std::vector<uint32_t> words;
};

TEST_F(BitwiseFlattenTest, GoldenHandles) {
    Golden const cases[] = {
        {"Boolean true", Bool(), Scalar<uint8_t>(1), {1, 0x00000001}},
        {"{Boolean, UInt8 0x81}", Cluster({Bool(), Num(0x05)}), Datum(2).At(0, uint8_t{1}).At(1, uint8_t{0x81}),
         {1, 0x00000181}},
        {"{Int64 1, Boolean}", Cluster({Num(0x04), Bool()}), Datum(16).At(0, int64_t{1}).At(8, uint8_t{1}),
         {3, 0, 1, 0x80000000}},
        {"Complex64 3 + 4i", Num(0x0C), Datum(8).At(0, 3.0f).At(4, 4.0f), {2, 0x40400000, 0x40800000}},
        {"{String, Int16 -1}", Cluster({String(), Num(0x02)}), Datum(2 * kPtr).At(kPtr, int16_t{-1}), {1, 0xFFFF}},
        {"UInt16 right-aligned", Num(0x06), Scalar<uint16_t>(0x1234), {1, 0x1234}},
        {"Int32 of 32 bits", I32(), Scalar<int32_t>(-2), {1, 0xFFFFFFFE}},
        {"Float64 1.0", Num(0x0A), Scalar<double>(1.0), {2, 0x3FF00000, 0}},
        {"FloatExt 1.0", Num(0x0B), Scalar<double>(1.0), {4, 0x3FFF0000, 0, 0, 0}},
        {"empty string", String(), Datum(kPtr), {0}},
        {"Int32 array [1, 2, 3]", Array({-1}, I32()), Datum(kPtr), {3, 1, 2, 3}},
        {"two-dimensional Int8 array", Array({-1, -1}, Num(0x01)), Datum(kPtr), {1, 0x010203}},
    };
    for (Golden const& c : cases) {
        Datum datum = c.datum;
        DSHandle array = nullptr;
        if (std::strstr(c.what, "[1, 2, 3]"))
            array = NewArray<int32_t>({3}, {1, 2, 3}, 4);
        if (std::strstr(c.what, "two-dimensional"))
            array = NewArray<int8_t>({1, 3}, {1, 2, 3}, 8);
        if (array)
            datum.At(0, array);
        ZbVariantPtr const v = Holding(c.type, datum.Data());
        if (array)
            DSDisposeHandle(array);
        UHandle h = nullptr;
        ZbVariant* raw = v.get();
        ASSERT_EQ(BitwiseFlattenTDR(0, &raw, &h), mgNoErr) << c.what;
        EXPECT_EQ(WordsOf(h), c.words) << c.what;
        DSDisposeHandle(h);
    }
}

TEST_F(BitwiseFlattenTest, ReadsBackWhatItWrites) {
    struct Case {
        char const* what;
        Bytes type;
        Datum datum;
        size_t size;
    } const cases[] = {
        {"Complex64 3 + 4i", Num(0x0C), Datum(8).At(0, 3.0f).At(4, 4.0f), 8},
        {"FloatExt -2.5", Num(0x0B), Scalar<double>(-2.5), 8},
        {"ComplexExt", Num(0x0E), Datum(16).At(0, 0.25).At(8, -8.0), 16},
        {"{Int64, Boolean, UInt16}", Cluster({Num(0x04), Bool(), Num(0x06)}),
         Datum(16).At(0, int64_t{-3}).At(8, uint8_t{1}).At(10, uint16_t{0xBEEF}), 16},
        {"Int8 -1", Num(0x01), Scalar<int8_t>(-1), 1},
    };
    for (Case const& c : cases) {
        ZbVariantPtr const v = Holding(c.type, c.datum.Data());
        ZbVariant* raw = v.get();
        UHandle h = nullptr;
        ASSERT_EQ(BitwiseFlattenTDR(0, &raw, &h), mgNoErr) << c.what;
        ZbVariantPtr const type = TypeOnly(c.type);
        ZbVariant* typeRaw = type.get();
        ZbVariant* out = nullptr;
        ASSERT_EQ(BitwiseUnflattenTDR(0, &h, &typeRaw, &out), mgNoErr) << c.what;
        ZbVariantPtr const held(out);
        ASSERT_NE(out, nullptr) << c.what;
        EXPECT_EQ(std::memcmp(out->GetData(), c.datum.Data(), c.size), 0) << c.what;
        DSDisposeHandle(h);
    }
}

// A fixed array of several dimensions reads back every element: the bits
// the type takes count all of them, not its first dimension only.
TEST_F(BitwiseFlattenTest, FixedArraysOfSeveralDimensionsReadBack) {
    Bytes const type = Array({static_cast<int32_t>(0x80000002u), kFixed3}, Bool());
    std::vector<uint8_t> const bits = {1, 0, 1, 1, 0, 1};
    DSHandle const array = NewArray<uint8_t>({2, 3}, bits, 8);
    ZbVariantPtr const v = Holding(type, &array);
    DSDisposeHandle(array);
    ZbVariant* raw = v.get();
    UHandle h = nullptr;
    ASSERT_EQ(BitwiseFlattenTDR(0, &raw, &h), mgNoErr);
    EXPECT_EQ(WordsOf(h), (std::vector<uint32_t>{1, 0b101101}));
    ZbVariantPtr const t = TypeOnly(type);
    ZbVariant* typeRaw = t.get();
    ZbVariant* out = nullptr;
    ASSERT_EQ(BitwiseUnflattenTDR(0, &h, &typeRaw, &out), mgNoErr);
    ZbVariantPtr const held(out);
    ASSERT_NE(out, nullptr);
    DSHandle const back = *static_cast<DSHandle const*>(out->GetData());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(*back + 8, *back + 14), bits);
    DSDisposeHandle(h);
}

TEST_F(BitwiseFlattenTest, ReadingClearsTextAndFreesIt) {
    LiveHandles live;
    Bytes const type = Cluster({String(), Num(0x02)});
    UHandle h = HandleOf({1, 0xFFFF});
    Datum datum(2 * kPtr);
    datum.At(0, NewText("abc"));
    ZbVariantPtr const t = TypeOnly(type);
    ZbVariant* raw = t.get();
    int32_t const before = live.Live();
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, const_cast<void*>(datum.Data())), mgNoErr);
    auto const* p = static_cast<uint8_t const*>(datum.Data());
    void* text = nullptr;
    int16_t value = 0;
    std::memcpy(&text, p, kPtr);
    std::memcpy(&value, p + kPtr, sizeof value);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(live.Live(), before - 1);
    DSDisposeHandle(h);
}

TEST_F(BitwiseFlattenTest, SevenBitsReadWithoutChangingTheHandle) {
    Bytes const type = Cluster({Bool(), Bool(), Bool(), Bool(), Bool(), Bool(), Bool()});
    UHandle h = HandleOf({1, 0x59});
    ZbVariantPtr const t = TypeOnly(type);
    ZbVariant* raw = t.get();
    uint8_t bools[7] = {};
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, bools), mgNoErr);
    uint8_t const expected[7] = {1, 0, 1, 1, 0, 0, 1};
    EXPECT_EQ(std::memcmp(bools, expected, 7), 0);
    EXPECT_EQ(WordsOf(h), (std::vector<uint32_t>{1, 0x59}));
    DSDisposeHandle(h);
}

TEST_F(BitwiseFlattenTest, ArraysOnReading) {
    CapturedReports reports;
    ZbVariantPtr const variable = TypeOnly(Array({-1}, I32()));
    ZbVariantPtr const fixed = TypeOnly(Array({kFixed3}, I32()));
    UHandle h = HandleOf({3, 7, 8, 9});
    DSHandle none = nullptr;
    ZbVariant* raw = variable.get();
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, &none), mgNoErr);
    EXPECT_EQ(none, nullptr);

    raw = fixed.get();
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, &none), mgArgErr);
    EXPECT_TRUE(reports.contains("does not seem to be prealloced correctly"));

    DSHandle ready = NewArray<int32_t>({3}, {0, 0, 0}, 4);
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, &ready), mgNoErr);
    EXPECT_EQ(Word(ready, 1), 7);
    EXPECT_EQ(Word(ready, 3), 9);
    DSDisposeHandle(ready);

    DSHandle wrong = NewArray<int32_t>({2}, {0, 0, 0}, 4);
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, &wrong), mgArgErr);
    EXPECT_TRUE(reports.contains("Data Size does match type descriptor"));
    EXPECT_EQ(Word(wrong, 3), 9);
    DSDisposeHandle(wrong);
    DSDisposeHandle(h);
}

TEST_F(BitwiseFlattenTest, RefusesShortHandlesAndBadArguments) {
    ZbVariantPtr const t = TypeOnly(Num(0x04));
    ZbVariant* raw = t.get();
    int64_t value = 5;
    struct Case {
        char const* what;
        std::vector<uint32_t> words;
        MgErr err;
    } const cases[] = {
        {"count claims three words, holds one", {3, 0}, mgArgErr},
        {"one word for 64 bits", {1, 0}, mgArgErr},
        {"negative count", {0xFFFFFFFF, 0, 0}, mgArgErr},
        {"two words", {2, 0, 9}, mgNoErr},
    };
    for (Case const& c : cases) {
        UHandle h = HandleOf(c.words);
        std::vector<uint32_t> const before = WordsOf(h);
        EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, &value), c.err) << c.what;
        EXPECT_EQ(WordsOf(h), before) << c.what;
        DSDisposeHandle(h);
    }
    EXPECT_EQ(value, 9);
    UHandle tiny = DSNewHClr(2);
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &tiny, &raw, &value), mgArgErr);
    DSDisposeHandle(tiny);

    UHandle h = nullptr;
    ZbVariant* out = nullptr;
    EXPECT_EQ(BitwiseFlattenTDR(1, &raw, &h), mgArgErr);
    EXPECT_EQ(BitwiseFlattenTDR(0, nullptr, &h), mgArgErr);
    EXPECT_EQ(BitwiseFlattenTDR(0, &raw, nullptr), mgArgErr);
    EXPECT_EQ(BitwiseFlattenRTTDR(1, &raw, &value, &h), mgArgErr);
    EXPECT_EQ(BitwiseFlattenRTTDR(0, nullptr, &value, &h), mgArgErr);
    EXPECT_EQ(BitwiseFlattenRTTDR(0, &raw, nullptr, &h), mgArgErr);
    EXPECT_EQ(BitwiseFlattenRTTDR(0, &raw, &value, nullptr), mgArgErr);
    EXPECT_EQ(BitwiseUnflattenTDR(1, &h, &raw, &out), mgArgErr);
    EXPECT_EQ(BitwiseUnflattenTDR(0, &h, nullptr, &out), mgArgErr);
    EXPECT_EQ(BitwiseUnflattenTDR(0, &h, &raw, nullptr), mgArgErr);
    EXPECT_EQ(BitwiseUnflattenTDR(0, nullptr, &raw, &out), mgArgErr);
    EXPECT_EQ(BitwiseUnflattenRTTDR(1, &h, &raw, &value), mgArgErr);
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, nullptr, &value), mgArgErr);
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, nullptr), mgArgErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(out, nullptr);

    // A missing variant is the void type: no bits.
    ZbVariant* missing = nullptr;
    ASSERT_EQ(BitwiseFlattenTDR(0, &missing, &h), mgNoErr);
    EXPECT_EQ(WordsOf(h), (std::vector<uint32_t>{0}));
    DSDisposeHandle(h);
}

TEST_F(BitwiseFlattenTest, FlattenIntoCallersHandle) {
    CapturedReports reports;
    ZbVariantPtr const t = TypeOnly(Num(0x06));
    ZbVariant* raw = t.get();
    uint16_t const value = 0xABCD;
    UHandle h = nullptr;
    ASSERT_EQ(BitwiseFlattenRTTDR(0, &raw, &value, &h), mgNoErr);
    EXPECT_TRUE(reports.contains("Destination in BitwiseFlattenRTTDR should be allocated!"));
    EXPECT_EQ(WordsOf(h), (std::vector<uint32_t>{1, 0xABCD}));
    DSDisposeHandle(h);

    reports.clear();
    h = DSNewHClr(2);
    ASSERT_EQ(BitwiseFlattenRTTDR(0, &raw, &value, &h), mgNoErr);
    EXPECT_TRUE(reports.contains("should be allocated properly!"));
    DSDisposeHandle(h);

    reports.clear();
    h = HandleOf({7, 7, 7});
    ASSERT_EQ(BitwiseFlattenRTTDR(0, &raw, &value, &h), mgNoErr);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(WordsOf(h), (std::vector<uint32_t>{1, 0xABCD, 7}));
    DSDisposeHandle(h);
}

TEST_F(BitwiseFlattenTest, RefusedTypesAreReported) {
    CapturedReports reports;
    ZbVariantPtr const path = TypeOnly(Desc(0x32, U32(0xFFFFFFFF)));
    ZbVariant* raw = path.get();
    UHandle h = nullptr;
    ASSERT_EQ(BitwiseFlattenTDR(0, &raw, &h), mgNoErr);
    EXPECT_TRUE(reports.contains("Unsupported type in flatten to bit compacted vector."));
    EXPECT_EQ(WordsOf(h), (std::vector<uint32_t>{0}));
    DSDisposeHandle(h);

    reports.clear();
    h = HandleOf({1, 0});
    void* slot = nullptr;
    EXPECT_EQ(BitwiseUnflattenRTTDR(0, &h, &raw, &slot), mgArgErr);
    EXPECT_TRUE(reports.contains("Invalid Type for BitwiseUnflattenRTTDR"));
    DSDisposeHandle(h);
}

TEST(FpgaEntryPoints, DoNothing) {
    EXPECT_EQ(FpgaCreateRes(1, 2), mgNoErr);
    EXPECT_EQ(FpgaUpdateResPortData(), mgNoErr);
    FpgaCancelCompile();
    FpgaGetCompileStatus();
    EXPECT_EQ(FpgaCompileIsCancelled(), 0);
}

}  // namespace ZB_FILE_LOCAL
