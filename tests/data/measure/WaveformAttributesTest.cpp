// Named attributes through the waveform objects: which types give access,
// the typed setters and getters with their partial outputs, and the arrays.
#include <gtest/gtest.h>

#include <cstring>

#include "data/support/WaveformTestSupport.h"
#include "data/variant/ZbVariant.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kI16 = 2, kDBL = 3, kSGL = 5, kDigitalWave = 8;

using WaveformAttributesTest = WaveformTest;

// The field's bytes hold a variant pointer, copied out with memcpy so that no alignment or
// aliasing is assumed. The result is borrowed from the waveform and is null while no attribute was
// ever set.
ZbVariant* AttributesField(WaveDatum const& wave) {
    ZbVariant* v = nullptr;
    std::memcpy(&v, wave.Field(kWaveAttributes).Data(), sizeof v);
    return v;
}

// Writable arrays, because a C++ string literal does not convert to the char* that the Row table
// below stores.
char kName[] = "name";
char kMissing[] = "missing";

TEST_F(WaveformAttributesTest, OnlyDBLI16AndDigitalHaveAccess) {
    struct Row {
        int32_t flavor;
        ZBHRESULT result;
    } const rows[] = {{kDBL, ZB_S_OK}, {kI16, ZB_S_OK}, {kDigitalWave, ZB_S_OK}, {kSGL, ZB_E_FAIL}, {7, ZB_E_FAIL}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.flavor);
        WaveDatum const wave(r.flavor);
        ObjectHolder const obj = wave.Wave();
        // The lookup fails for each type before anything is set, so a later ZB_S_OK can only come
        // from the set call.
        EXPECT_EQ(Wave_HasAttribute(obj.get(), kName), ZB_E_FAIL);
        EXPECT_EQ(Wave_SetAttributeI32(obj.get(), kName, 5), r.result);
        EXPECT_EQ(Wave_HasAttribute(obj.get(), kName), r.result);
        double values[2] = {1, 2};
        EXPECT_EQ(Wave_SetArrayAttribute(obj.get(), kName, 0x0A, values, 2), r.result);
        // A failed Boolean read still writes its output: 9 becomes 0. The I32 and F64 getters
        // differ, as the next test shows.
        int32_t flag = 9;
        EXPECT_EQ(Wave_GetAttributeBool(obj.get(), kMissing, &flag), ZB_E_FAIL);
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(WaveformAttributesTest, ScalarsConvertOnTheWayOut) {
    WaveDatum const wave(kDBL);
    ObjectHolder const obj = wave.Wave();
    char i[] = "i", f[] = "f", b[] = "b";
    // The variant is created by the first successful set, not together with the waveform.
    EXPECT_EQ(AttributesField(wave), nullptr);
    ASSERT_EQ(Wave_SetAttributeI32(obj.get(), i, 5), ZB_S_OK);
    EXPECT_NE(AttributesField(wave), nullptr);
    ASSERT_EQ(Wave_SetAttributeF64(obj.get(), f, 2.0), ZB_S_OK);
    // Any nonzero flag counts as true; 7 goes in and 1 comes back.
    ASSERT_EQ(Wave_SetAttributeBool(obj.get(), b, 7), ZB_S_OK);
    double d = 0;
    // Each value is read as the other numeric type: the integer 5 as 5.0, then the double 2.0 as
    // 2.
    EXPECT_EQ(Wave_GetAttributeF64(obj.get(), i, &d), ZB_S_OK);
    EXPECT_EQ(d, 5.0);
    int32_t n = 0;
    EXPECT_EQ(Wave_GetAttributeI32(obj.get(), f, &n), ZB_S_OK);
    EXPECT_EQ(n, 2);
    int32_t flag = 0;
    EXPECT_EQ(Wave_GetAttributeBool(obj.get(), b, &flag), ZB_S_OK);
    EXPECT_EQ(flag, 1);
    // Setting an existing name replaces its value, here 5 by -4.
    ASSERT_EQ(Wave_SetAttributeI32(obj.get(), i, -4), ZB_S_OK);
    EXPECT_EQ(Wave_GetAttributeI32(obj.get(), i, &n), ZB_S_OK);
    EXPECT_EQ(n, -4);
    // Sentinels: a failed numeric read must leave 77 and 7.5 as they were.
    n = 77;
    d = 7.5;
    EXPECT_EQ(Wave_GetAttributeI32(obj.get(), kMissing, &n), ZB_E_FAIL);
    EXPECT_EQ(Wave_GetAttributeF64(obj.get(), kMissing, &d), ZB_E_FAIL);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(d, 7.5);
}

TEST_F(WaveformAttributesTest, TextIntoTheCallersBuffer) {
    WaveDatum const wave(kDigitalWave);
    ObjectHolder const obj = wave.Wave();
    char one[] = "x";
    ASSERT_EQ(Wave_SetAttributeStr(obj.get(), kName, one), ZB_S_OK);
    // The size counts the terminator, so "x" needs 2 bytes. With 1 the call fails and leaves the
    // buffer alone. A missing name writes an empty string if there is room for the terminator, and
    // nothing at size 0. A '#' in the last column means untouched.
    struct Row {
        char* name;
        int32_t bufferSize;
        ZBHRESULT result;
        char const* buffer;
    } const rows[] = {
        {kName, 2, ZB_S_OK, "x"},
        {kName, 1, ZB_E_FAIL, "#"},
        {kMissing, 1, ZB_E_FAIL, ""},
        {kMissing, 0, ZB_E_FAIL, "#"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.bufferSize);
        char buffer[4] = "###";
        EXPECT_EQ(Wave_GetAttributeStr(obj.get(), r.name, r.bufferSize, buffer), r.result);
        // For written text the length includes the terminator, so an overlong result fails too.
        // Untouched rows compare one character here and the whole buffer below.
        EXPECT_EQ(std::strncmp(buffer, r.buffer, std::strlen(r.buffer) + (r.buffer[0] == '#' ? 0 : 1)), 0);
        if (r.buffer[0] == '#') {
            EXPECT_STREQ(buffer, "###");
        }
    }
}

TEST_F(WaveformAttributesTest, Arrays) {
    WaveDatum const wave(kI16);
    ObjectHolder const obj = wave.Wave();
    int32_t five[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(Wave_SetArrayAttribute(obj.get(), kName, 0x03, five, 5), ZB_S_OK);
    // The third element is a guard: with a capacity of 2 only two integers are converted to
    // doubles, yet count reports the full 5.
    double two[3] = {9, 9, 9};
    int32_t count = 0;
    EXPECT_EQ(Wave_GetArrayAttribute(obj.get(), kName, 0x0A, two, 2, &count), ZB_S_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(two[0], 1.0);
    EXPECT_EQ(two[1], 2.0);
    EXPECT_EQ(two[2], 9.0);
    count = 0;
    // A null buffer turns the call into a size query: it succeeds and returns the count alone.
    EXPECT_EQ(Wave_GetArrayAttribute(obj.get(), kName, 0x03, nullptr, 2, &count), ZB_S_OK);
    EXPECT_EQ(count, 5);
    // A type code with the units flag reads as the plain code.
    int16_t shorts[5] = {};
    EXPECT_EQ(Wave_GetArrayAttribute(obj.get(), kName, 0x12, shorts, 5, &count), ZB_S_OK);
    EXPECT_EQ(shorts[4], 5);
    // For a missing name both outputs are cleared: count drops from 3 to 0 and the elements within
    // the given capacity become 0.
    count = 3;
    double zeroed[2] = {4, 4};
    EXPECT_EQ(Wave_GetArrayAttribute(obj.get(), kMissing, 0x0A, zeroed, 2, &count), ZB_E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zeroed[0], 0.0);
    EXPECT_EQ(zeroed[1], 0.0);
    // An unsupported type code is refused with a failure result.
    EXPECT_EQ(Wave_SetArrayAttribute(obj.get(), kName, 0x30, five, 5), ZB_E_FAIL);
}

}  // namespace ZB_FILE_LOCAL
