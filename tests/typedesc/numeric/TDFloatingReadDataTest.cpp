// Floating-point and complex values read from flattened data: byte order,
// the 16-byte extended form, short input and null destinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "manager/format/BinDataReader.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

// ReadValues runs one ReadData call over a byte buffer and records what the call returned, its
// error, how far the buffer moved and what was written. The tests compare these for runs of
// values, for both byte orders and for the extended form, which is narrowed to a double. Bits
// takes the bit pattern of a stored double, because comparing values could not tell NaNs or signed
// zeros apart. Ext builds the 16-byte inputs.
NativeEndianizer const kNative;

struct Read {
    // What ReadData reports, kept apart from consumed, which comes from the buffer itself, so that
    // the two can be checked against each other.
    int32_t result;
    int32_t err;
    uint32_t consumed;
    Bytes out;
};

// count values of td from in through the converter into room bytes (none
// for a null destination), which start as 0xAA.
Read ReadValues(TDR const& td, Bytes const& in, int32_t count, size_t room, Endianizer const& order = kBigEndianizer,
                bool nullDestination = false) {
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    BinDataReader reader(&buf, order);
    Read r{0, 0, 0, Bytes(room, 0xAA)};
    r.result = td.GetTDImpPtr()->ReadData(&reader, nullDestination ? nullptr : r.out.data(), count, &r.err);
    r.consumed = buf.GetBytesRead();
    return r;
}

uint64_t Bits(Bytes const& b, size_t at = 0) {
    // The buffer must hold 8 bytes from at onward; 8 picks the second part of a complex value.
    uint64_t v = 0;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

TEST(TDFloatingReadDataTest, RunsAndFailures) {
    // Count 0 takes nothing.
    Read r = ReadValues(TDRFloat64(), Bytes(8, 1), 0, 8);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.consumed, 0u);
    EXPECT_EQ(r.out, Bytes(8, 0xAA));
    // A null destination still consumes the values.
    r = ReadValues(TDRFloat64(), Bytes(30, 1), 3, 0, kBigEndianizer, true);
    // Three values of 8 bytes; the last 6 bytes of the input stay unread.
    EXPECT_EQ(r.result, 24);
    EXPECT_EQ(r.consumed, 24u);
    r = ReadValues(TDRComplex64(), Bytes(30, 1), 3, 0, kBigEndianizer, true);
    EXPECT_EQ(r.result, 24);
    // Short input: nothing consumed, the destination zeroed, 74.
    r = ReadValues(TDRFloat32(), Bytes(10, 1), 3, 12);
    // Three values need 12 bytes and only 10 are there. Two would fit, but a run is read whole or
    // not at all.
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.err, 74);
    EXPECT_EQ(r.consumed, 0u);
    EXPECT_EQ(r.out, Bytes(12, 0));
    r = ReadValues(TDRComplex128(), Bytes(30, 1), 2, 32);
    // Two values need 32 bytes, 2 more than the input has.
    EXPECT_EQ(r.err, 74);
    EXPECT_EQ(r.out, Bytes(32, 0));
}

TEST(TDFloatingReadDataTest, ByteOrder) {
    Bytes const in = {0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0};  // 1.0f, -2.0f
    Read r = ReadValues(TDRComplex64(), in, 1, 8);
    EXPECT_EQ(r.result, 8);
    // Each 4-byte part is swapped by itself. Swapping all 8 bytes at once would exchange the real
    // and imaginary parts.
    EXPECT_EQ(r.out, Native<float>({1.0f, -2.0f}));
    Bytes reversed = in;
    // Reversed in groups of four for the same reason, this time read as two Float32 values.
    std::reverse(reversed.begin(), reversed.begin() + 4);
    std::reverse(reversed.begin() + 4, reversed.end());
    EXPECT_EQ(ReadValues(TDRFloat32(), reversed, 2, 8, kLittleEndianizer).out, Native<float>({1.0f, -2.0f}));
    Bytes const d = {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18};
    EXPECT_EQ(ReadValues(TDRFloat64(TDRUnits(), nullptr), d, 1, 8).out, Native<double>({3.141592653589793}));
}

// An extended value and the exact bits of the double it must narrow to.
struct ExtCase {
    char const* what;
    Bytes flat;  // big-endian
    uint64_t bits;
};

Bytes Ext(std::initializer_list<uint8_t> head, uint8_t fill = 0) {
    // The head begins with the sign and the 15-bit exponent, biased by 16383, and the mantissa
    // follows. The fill 0xFF makes the rest of the mantissa all ones.
    Bytes b(head);
    b.resize(16, fill);
    return b;
}

TEST(TDFloatingReadDataTest, ExtendedValues) {
    // The cases sit at the edges of the double range. Exponent 0x43FF is 2^1024, one step too
    // large, and gives infinity. 0x3C00 is 2^-1023 and gives a denormal. Ties round away from
    // zero: 1 + 2^-53 lies halfway between two doubles and goes up, and 0x3BCC, 2^-1075, is half
    // the smallest denormal and becomes it, while 2^-1076 becomes zero.
    ExtCase const cases[] = {
        {"1.0", Ext({0x3F, 0xFF}), 0x3FF0000000000000},
        {"1 + 2^-53 rounds away", Ext({0x3F, 0xFF, 0, 0, 0, 0, 0, 0, 0x08}), 0x3FF0000000000001},
        {"DBL_MAX", Ext({0x43, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8}), 0x7FEFFFFFFFFFFFFF},
        {"2^1024", Ext({0x43, 0xFF}), 0x7FF0000000000000},
        {"2^-1023", Ext({0x3C, 0x00}), 0x0008000000000000},
        {"2^-1075", Ext({0x3B, 0xCC}), 0x0000000000000001},
        {"2^-1076", Ext({0x3B, 0xCB}), 0},
        {"zero", Ext({}), 0},
        {"negative zero", Ext({0x80}), 0x8000000000000000},
        {"negative infinity", Ext({0xFF, 0xFF}), 0xFFF0000000000000},
        {"quiet NaN", Ext({0xFF, 0xFF}, 0xFF), 0x7FFFFFFFFFFFFFFF},
        {"signalling NaN", Ext({0x7F, 0xFF, 0x80}), 0x7FF0000000000001},
        {"2^-1022", Ext({0x3C, 0x01}), 0x0010000000000000},
        {"rounds up into 2^-1022", Ext({0x3C, 0x00, 0xFF, 0xFF}, 0xFF), 0x0010000000000000},
    };
    for (ExtCase const& c : cases) {
        Read const big = ReadValues(TDRFloatExt(), c.flat, 1, 8);
        // The result counts flattened bytes, 16, not the 8 bytes stored.
        EXPECT_EQ(big.result, 16) << c.what;
        EXPECT_EQ(Bits(big.out), c.bits) << c.what;
        Bytes little = c.flat;
        std::reverse(little.begin(), little.end());
        EXPECT_EQ(Bits(ReadValues(TDRFloatExt(), little, 1, 8, kLittleEndianizer).out), c.bits) << c.what;
        // A complex value is two such parts.
        Read const z = ReadValues(TDRComplexExt(), flat::Cat({c.flat, Ext({0x3F, 0xFF})}), 1, 16);
        EXPECT_EQ(z.result, 32) << c.what;
        EXPECT_EQ(Bits(z.out), c.bits) << c.what;
        // The second part is a plain 1.0, so an unusual first part must not affect what follows
        // it.
        EXPECT_EQ(Bits(z.out, 8), 0x3FF0000000000000u) << c.what;
    }
    // In native order an extended value is the machine's double.
    Bytes const native = Native<double>({-0.5, 2.0, 4.0});
    Read const n = ReadValues(TDRFloatExt(), native, 3, 24, kNative);
    // Here each value takes 8 bytes of input instead of 16, so three of them give 24.
    EXPECT_EQ(n.result, 24);
    EXPECT_EQ(n.out, native);
    Read const nz = ReadValues(TDRComplexExt(), native, 1, 16, kNative);
    EXPECT_EQ(nz.result, 16);
    EXPECT_EQ(nz.out, Bytes(native.begin(), native.begin() + 16));
}

}  // namespace ZB_FILE_LOCAL
