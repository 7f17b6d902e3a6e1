#include "manager/numeric/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ZB_FILE_LOCAL {

using Bytes16 = std::array<uint8_t, 16>;

std::string Hex(uint8_t const* p, size_t n) {
    static char const digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

template <size_t N>
std::string Hex(std::array<uint8_t, N> const& a) {
    return Hex(a.data(), N);
}

Bytes16 Reversed(Bytes16 b) {
    std::reverse(b.begin(), b.end());
    return b;
}

TEST(ByteOrderHelpers, ReadBigEndianFields) {
    uint8_t const word[] = {0xFF, 0xFE};
    uint8_t const lng[] = {0x01, 0x02, 0x03, 0x04};
    uint8_t const neg[] = {0x80, 0x00, 0x00, 0x01};
    EXPECT_EQ(GetAWord(word), -2);
    EXPECT_EQ(GetALong(lng), 0x01020304);
    EXPECT_EQ(GetALong(neg), int32_t(0x80000001u));
}

TEST(ByteOrderHelpers, WriteBigEndianFields) {
    std::array<uint8_t, 6> b{};
    EXPECT_EQ(SetAWord(b.data(), 0x1234), 0x1234);
    EXPECT_EQ(SetALong(b.data() + 2, int32_t(0xA1B2C3D4u)), int32_t(0xA1B2C3D4u));
    EXPECT_EQ(Hex(b), "12 34 A1 B2 C3 D4");
    SetAWord(b.data(), -2);
    EXPECT_EQ(Hex(b.data(), 2), "FF FE");
}

TEST(ByteOrderHelpers, FourCharacterCodeRoundTrips) {
    uint8_t b[4];
    SetALong(b, GetALong("STR#"));
    EXPECT_EQ(std::memcmp(b, "STR#", 4), 0);
    EXPECT_EQ(GetALong(b), 0x53545223);
}

TEST(ByteOrderHelpers, UnalignedAccess) {
    // Every offset of a buffer, so that misaligned addresses are exercised.
    std::array<uint8_t, 12> b{};
    for (size_t at = 0; at + 4 <= b.size(); ++at) {
        b.fill(0);
        SetALong(b.data() + at, 0x0A0B0C0D);
        EXPECT_EQ(GetALong(b.data() + at), 0x0A0B0C0D) << at;
        EXPECT_EQ(b[at], 0x0A) << at;
        EXPECT_EQ(GetAWord(b.data() + at + 2), 0x0C0D) << at;
    }
}

TEST(ByteOrderHelpers, InPlaceRearrangements) {
    struct Case {
        char const* name;
        void (*op)(void*);
        size_t width;
        char const* expected;
    };
    Case const cases[] = {
        {"SwapWL", SwapWL, 4, "03 04 01 02"},
        {"SwapBW", SwapBW, 2, "02 01"},
        {"RevBL", RevBL, 4, "04 03 02 01"},
        {"RevBQ", RevBQ, 8, "08 07 06 05 04 03 02 01"},
    };
    for (Case const& c : cases) {
        // One byte in front so the operand is misaligned.
        std::array<uint8_t, 9> b{0xEE, 1, 2, 3, 4, 5, 6, 7, 8};
        c.op(b.data() + 1);
        EXPECT_EQ(Hex(b.data() + 1, c.width), c.expected) << c.name;
        EXPECT_EQ(b[0], 0xEE) << c.name;
        if (c.width < 8) {
            EXPECT_EQ(b[1 + c.width], 1 + c.width) << c.name << " wrote past its operand";
        }
    }
}

// The converters under test, with the byte order each must produce.
struct Named {
    char const* name;
    Endianizer const& e;
    ByteOrder order;
};

NonSwappingEndianizer const gNonSwapping;
SwappingEndianizer const gSwapping;
NativeEndianizer const gNative;

std::vector<Named> AllEndianizers() {
    return {
        {"kBigEndianizer", kBigEndianizer, ByteOrder::kBig},
        {"kLittleEndianizer", kLittleEndianizer, ByteOrder::kLittle},
        {"NonSwapping", gNonSwapping, kMachineByteOrder},
        {"Swapping", gSwapping, kReverseMachineByteOrder},
        {"Native", gNative, kMachineByteOrder},
    };
}

TEST(Endianizer, ByteImagesOfEachWidth) {
    uint16_t const v2 = 0x0102;
    uint32_t const v4 = 0x01020304;
    uint64_t const v8 = 0x0102030405060708;
    for (Named const& n : AllEndianizers()) {
        bool const big = n.order == ByteOrder::kBig;
        std::array<uint8_t, 2> b2;
        std::array<uint8_t, 4> b4;
        std::array<uint8_t, 8> b8;
        n.e.Write2ByteVal(&v2, b2.data());
        n.e.Write4ByteVal(&v4, b4.data());
        n.e.Write8ByteVal(&v8, b8.data());
        EXPECT_EQ(Hex(b2), big ? "01 02" : "02 01") << n.name;
        EXPECT_EQ(Hex(b4), big ? "01 02 03 04" : "04 03 02 01") << n.name;
        EXPECT_EQ(Hex(b8), big ? "01 02 03 04 05 06 07 08" : "08 07 06 05 04 03 02 01") << n.name;
        EXPECT_EQ(n.e.ReadALong(b4.data()), 0x01020304) << n.name;
    }
}

TEST(Endianizer, RunsOfEachWidthAsTheirValues) {
    uint16_t const v2[] = {0x0102, 0xFFFE, 0x8000};
    uint32_t const v4[] = {0x01020304, 0xDEADBEEF, 7};
    uint64_t const v8[] = {0x0102030405060708, 0xF0E0D0C0B0A09080, 1};
    for (Named const& n : AllEndianizers()) {
        std::array<uint8_t, 25> run{}, one{};
        // Misaligned, as runs land in a buffer after whatever came before.
        auto check = [&](void const* values, uint32_t width, auto write) {
            run.fill(0xEE);
            one.fill(0xEE);
            n.e.WriteVals(values, run.data() + 1, width, 3);
            for (uint32_t i = 0; i < 3; ++i)
                (n.e.*write)(static_cast<uint8_t const*>(values) + i * width, one.data() + 1 + i * width);
            EXPECT_EQ(Hex(run), Hex(one)) << n.name << " width " << width;
        };
        check(v2, 2, &Endianizer::Write2ByteVal);
        check(v4, 4, &Endianizer::Write4ByteVal);
        check(v8, 8, &Endianizer::Write8ByteVal);
    }
    // Converted in place.
    uint32_t inPlace[] = {0x01020304, 0x05060708};
    kBigEndianizer.WriteVals(inPlace, inPlace, 4, 2);
    EXPECT_EQ(Hex(reinterpret_cast<uint8_t const*>(inPlace), 8), "01 02 03 04 05 06 07 08");
}

// A converter of its own writes runs through its own writes.
TEST(Endianizer, RunsOfAConverterOfItsOwnGoThroughItsWrites) {
    struct Marking final : Endianizer {
        int32_t ReadAWord(void const*) const override { return 0; }
        int32_t ReadALong(void const*) const override { return 0; }
        void Read2ByteVal(void const*, void*) const override {}
        void Read4ByteVal(void const*, void*) const override {}
        void Read8ByteVal(void const*, void*) const override {}
        void ReadExtVal(void const*, double*) const override {}
        void Read16ByteVal(void const*, void*) const override {}
        void Write2ByteVal(void const*, void* dst) const override { std::memset(dst, 0x22, 2); }
        void Write4ByteVal(void const*, void* dst) const override { std::memset(dst, 0x44, 4); }
        void Write8ByteVal(void const*, void* dst) const override { std::memset(dst, 0x88, 8); }
        void WriteExtVal(double const*, void*) const override {}
        void Write16ByteVal(void const*, void*) const override {}
        uint32_t SizeOfExt() const override { return 8; }
        bool IsSwapping() const override { return false; }
    } const marking;
    uint64_t const values[2] = {};
    std::array<uint8_t, 17> b;
    for (uint32_t width : {2u, 4u, 8u}) {
        b.fill(0);
        marking.WriteVals(values, b.data(), width, 2);
        EXPECT_EQ(b[0], width == 2 ? 0x22 : width == 4 ? 0x44 : 0x88);
        EXPECT_EQ(b[2 * width - 1], b[0]);
        EXPECT_EQ(b[2 * width], 0) << "past the run";
    }
}

TEST(Endianizer, ReadAWordSignExtends) {
    uint8_t const fffe[] = {0xFF, 0xFE};
    uint8_t const feff[] = {0xFE, 0xFF};
    EXPECT_EQ(kBigEndianizer.ReadAWord(fffe), -2);
    EXPECT_EQ(kLittleEndianizer.ReadAWord(feff), -2);
    EXPECT_EQ(gSwapping.ReadAWord(kMachineByteOrder == ByteOrder::kBig ? feff : fffe), -2);
}

TEST(Endianizer, SixteenByteValueIsTwoWordsMostSignificantFirst) {
    // A 128-bit time stamp in memory: seconds, then fraction.
    uint64_t const stamp[2] = {0x0102030405060708, 0x090A0B0C0D0E0F10};
    Bytes16 big, little;
    kBigEndianizer.Write16ByteVal(stamp, big.data());
    kLittleEndianizer.Write16ByteVal(stamp, little.data());
    EXPECT_EQ(Hex(big), "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10");
    EXPECT_EQ(little, Reversed(big));
}

TEST(Endianizer, EveryWidthRoundTrips) {
    uint16_t const v2 = 0xBEEF;
    uint32_t const v4 = 0xDEADBEEF;
    uint64_t const v8 = 0x0123456789ABCDEF;
    uint64_t const v16[2] = {0xFEDCBA9876543210, 0x0F1E2D3C4B5A6978};
    for (Named const& n : AllEndianizers()) {
        // Misaligned flattened form.
        std::array<uint8_t, 17> f{};
        uint8_t* at = f.data() + 1;
        uint16_t r2;
        uint32_t r4;
        uint64_t r8, r16[2];
        n.e.Write2ByteVal(&v2, at);
        n.e.Read2ByteVal(at, &r2);
        n.e.Write4ByteVal(&v4, at);
        n.e.Read4ByteVal(at, &r4);
        n.e.Write8ByteVal(&v8, at);
        n.e.Read8ByteVal(at, &r8);
        n.e.Write16ByteVal(v16, at);
        n.e.Read16ByteVal(at, r16);
        EXPECT_EQ(r2, v2) << n.name;
        EXPECT_EQ(r4, v4) << n.name;
        EXPECT_EQ(r8, v8) << n.name;
        EXPECT_EQ(r16[0], v16[0]) << n.name;
        EXPECT_EQ(r16[1], v16[1]) << n.name;
    }
}

// Values of one width, misaligned, read as a run and one by one.
template <class U>
void ExpectRunReadsAsEachValue(Named const& n, void (Endianizer::*run)(void const*, void*, uint32_t) const,
                               void (Endianizer::*one)(void const*, void*) const) {
    std::array<uint8_t, 5 * sizeof(U) + 1> flat;
    for (size_t i = 0; i < flat.size(); ++i)
        flat[i] = static_cast<uint8_t>(0x11 * i + 0x80);
    uint8_t const* const at = flat.data() + 1;
    std::array<U, 6> values;
    values.fill(U(0x5A));
    (n.e.*run)(at, values.data(), 5);
    for (size_t i = 0; i < 5; ++i) {
        U each;
        (n.e.*one)(at + i * sizeof(U), &each);
        EXPECT_EQ(values[i], each) << n.name << " " << sizeof(U) << " " << i;
    }
    EXPECT_EQ(values[5], U(0x5A)) << n.name;
    (n.e.*run)(at, values.data(), 0);
    EXPECT_EQ(values[5], U(0x5A)) << n.name;
}

TEST(Endianizer, RunsReadAsTheirValuesOneByOne) {
    for (Named const& n : AllEndianizers()) {
        ExpectRunReadsAsEachValue<uint16_t>(n, &Endianizer::Read2ByteVals, &Endianizer::Read2ByteVal);
        ExpectRunReadsAsEachValue<uint32_t>(n, &Endianizer::Read4ByteVals, &Endianizer::Read4ByteVal);
        ExpectRunReadsAsEachValue<uint64_t>(n, &Endianizer::Read8ByteVals, &Endianizer::Read8ByteVal);
    }
    uint8_t const flat[] = {0x01, 0x02, 0x03, 0x04};
    uint16_t v[2];
    kBigEndianizer.Read2ByteVals(flat, v, 2);
    EXPECT_EQ(v[0], 0x0102);
    EXPECT_EQ(v[1], 0x0304);
    kLittleEndianizer.Read2ByteVals(flat, v, 2);
    EXPECT_EQ(v[0], 0x0201);
}

TEST(Endianizer, SwappingAnswers) {
    EXPECT_FALSE(gNonSwapping.IsSwapping());
    EXPECT_TRUE(gSwapping.IsSwapping());
    EXPECT_FALSE(gNative.IsSwapping());
    EXPECT_EQ(kBigEndianizer.IsSwapping(), kMachineByteOrder == ByteOrder::kLittle);
    EXPECT_EQ(kLittleEndianizer.IsSwapping(), kMachineByteOrder == ByteOrder::kBig);
    // Swapping means the bytes differ from the machine's own copy of the value.
    uint32_t const v = 0x01020304;
    uint8_t native[4];
    std::memcpy(native, &v, 4);
    EXPECT_EQ(kBigEndianizer.IsSwapping(), GetALong(native) != 0x01020304);
}

TEST(Endianizer, ExtendedSizes) {
    EXPECT_EQ(kBigEndianizer.SizeOfExt(), 16u);
    EXPECT_EQ(kLittleEndianizer.SizeOfExt(), 16u);
    EXPECT_EQ(gNonSwapping.SizeOfExt(), 16u);
    EXPECT_EQ(gSwapping.SizeOfExt(), 16u);
    EXPECT_EQ(gNative.SizeOfExt(), 8u);
}

TEST(Endianizer, ExtendedOneIsBinary128) {
    double const one = 1.0;
    Bytes16 big, little;
    kBigEndianizer.WriteExtVal(&one, big.data());
    kLittleEndianizer.WriteExtVal(&one, little.data());
    EXPECT_EQ(Hex(big), "3F FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(little, Reversed(big));

    std::array<uint8_t, 8> native;
    gNative.WriteExtVal(&one, native.data());
    EXPECT_EQ(std::memcmp(native.data(), &one, 8), 0);
    double back = 0;
    gNative.ReadExtVal(native.data(), &back);
    EXPECT_EQ(back, 1.0);
}

// Big-endian binary128 images of doubles.
struct ExtCase {
    double value;
    char const* image;
};

double Bits(uint64_t b) { return std::bit_cast<double>(b); }

ExtCase const kExtCases[] = {
    {1.0, "3F FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {-2.0, "C0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {0.0, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {-0.0, "80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {1.5, "3F FF 80 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {std::numeric_limits<double>::infinity(), "7F FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {-std::numeric_limits<double>::infinity(), "FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    // The largest double: exponent 1023, all 52 fraction bits.
    {Bits(0x7FEFFFFFFFFFFFFF), "43 FE FF FF FF FF FF FF F0 00 00 00 00 00 00 00"},
    // The smallest normal double, 2^-1022.
    {Bits(0x0010000000000000), "3C 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    // The smallest subnormal double, 2^-1074, normalised.
    {Bits(0x0000000000000001), "3B CD 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    // The largest subnormal double, (1 - 2^-52) * 2^-1022.
    {Bits(0x000FFFFFFFFFFFFF), "3C 00 FF FF FF FF FF FF E0 00 00 00 00 00 00 00"},
    // A quiet NaN: all ones after the sign bit.
    {Bits(0x7FF8000000000000), "7F FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    // A signalling NaN: only the last fraction bit set; the sign of a NaN is not kept.
    {Bits(0xFFF0000000000001), "7F FF 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
};

TEST(Endianizer, ExtendedImages) {
    for (ExtCase const& c : kExtCases) {
        Bytes16 big, little;
        kBigEndianizer.WriteExtVal(&c.value, big.data());
        kLittleEndianizer.WriteExtVal(&c.value, little.data());
        EXPECT_EQ(Hex(big), c.image) << c.value;
        EXPECT_EQ(little, Reversed(big)) << c.value;
    }
}

bool SameDouble(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

TEST(Endianizer, ExtendedRoundTripIsExact) {
    std::vector<double> values;
    for (ExtCase const& c : kExtCases)
        values.push_back(c.value);
    // A sweep over exponents and fractions, normals and subnormals of both signs.
    for (uint64_t e = 0; e < 0x7FF; e += 7)
        for (uint64_t f : {uint64_t(0), uint64_t(1), uint64_t(0x8000000000000), uint64_t(0xFFFFFFFFFFFFF),
                           uint64_t(0x123456789ABCD)}) {
            values.push_back(Bits((e << 52) | f));
            values.push_back(Bits(0x8000000000000000 | (e << 52) | f));
        }
    for (double v : {0.1, -1e-310, 3.141592653589793, 1e308, -4.9e-324})
        values.push_back(v);

    for (Named const& n : AllEndianizers()) {
        for (double v : values) {
            std::array<uint8_t, 17> f{};
            double back = 12345;
            n.e.WriteExtVal(&v, f.data() + 1);
            n.e.ReadExtVal(f.data() + 1, &back);
            EXPECT_TRUE(SameDouble(back, v)) << n.name << " " << v;
        }
    }
}

Bytes16 Image(uint64_t hi, uint64_t lo) {
    Bytes16 b;
    uint64_t const w[2] = {hi, lo};
    kBigEndianizer.Write16ByteVal(w, b.data());
    return b;
}

double ReadBig(Bytes16 const& b) {
    double d = 0;
    kBigEndianizer.ReadExtVal(b.data(), &d);
    return d;
}

TEST(Endianizer, ExtendedReadRoundsAndSaturates) {
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        char const* what;
        uint64_t hi, lo;
        double expected;
    };
    Case const cases[] = {
        // The first dropped bit (fraction bit 53) rounds up.
        {"half ulp above 1 rounds up", 0x3FFF000000000000, 0x0800000000000000, Bits(0x3FF0000000000001)},
        {"below half ulp truncates", 0x3FFF000000000000, 0x07FFFFFFFFFFFFFF, 1.0},
        {"carry into the exponent", 0x3FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 2.0},
        {"the top binade truncates", 0x43FEFFFFFFFFFFFF, 0xF800000000000000, Bits(0x7FEFFFFFFFFFFFFF)},
        {"beyond the double range", 0x43FF000000000000, 0, inf},
        {"largest binary128", 0xFFFEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, -inf},
        {"binary128 subnormal", 0x0000800000000000, 0, 0.0},
        {"negative binary128 subnormal", 0x8000000000000001, 0, -0.0},
        {"half the smallest subnormal rounds up", 0x3BCC000000000000, 0, Bits(1)},
        {"a quarter of the smallest subnormal", 0x3BCB000000000000, 0, 0.0},
        {"far below the double range", 0x0001000000000000, 0, 0.0},
        {"subnormal with rounding", 0x3C00000000000000, 0x1000000000000000, Bits(0x0008000000000001)},
        {"subnormal carries into normal", 0x3C00FFFFFFFFFFFF, 0xF000000000000000, Bits(0x0010000000000000)},
    };
    for (Case const& c : cases) {
        double const d = ReadBig(Image(c.hi, c.lo));
        EXPECT_TRUE(SameDouble(d, c.expected)) << c.what << ": " << d;
    }
}

TEST(Endianizer, ExtendedNaNStaysNaN) {
    for (uint64_t lo : {uint64_t(1), uint64_t(0x8000000000000000)}) {
        double const d = ReadBig(Image(0x7FFF000000000000, lo));
        EXPECT_TRUE(std::isnan(d));
    }
    EXPECT_TRUE(std::isnan(ReadBig(Image(0xFFFF800000000000, 0))));
}

}  // namespace ZB_FILE_LOCAL
