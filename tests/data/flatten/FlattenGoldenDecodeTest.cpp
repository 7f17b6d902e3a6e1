// The writer's golden vectors read back by a decoder of the flattened layouts
// that shares nothing with the engine's readers: every value is assembled from
// its bytes one at a time and shown as text, and the engine's reader, given
// the same bytes, gives back the datum each vector was written from.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/core/CompareData.h"
#include "data/core/DefaultData.h"
#include "data/flatten/ZBDataReader.h"
#include "data/support/FlattenGoldenVectors.h"
#include "data/support/KeptHandlesTest.h"
#include "manager/memory/InputBuf.h"

namespace ZB_FILE_LOCAL {


// Native is kept apart from the two fixed orders because it changes more than byte order: an
// extended number is then 8 bytes long instead of 16.
enum class Order { kBig, kLittle, kNative };

// The layout of one flattened value.
struct Shape {
    enum Kind { kU8, kU16, kI32, kF32, kF64, kExt, kBool, kOldBool, kPackedBools, kString, kArray, kCluster,
                kZeros, kStamp };
    Kind kind;
    int32_t n = 0;  // dimensions of an array, bytes of zeros
    // One entry for an array, the layout of its element, and one per member in stream order for a
    // cluster. Other kinds leave it empty.
    std::vector<Shape> parts;
};

Shape Of(Shape::Kind kind, int32_t n = 0) {
    return {kind, n, {}};
}
Shape ArrayOf(int32_t dims, Shape elt) {
    return {Shape::kArray, dims, {std::move(elt)}};
}
Shape ClusterOf(std::vector<Shape> parts) {
    return {Shape::kCluster, 0, std::move(parts)};
}
// Stands for values whose content is not carried in the stream, where only a run of zero bytes of
// known length is expected.
Shape Zeros(int32_t n) {
    return Of(Shape::kZeros, n);
}

std::string Number(double v) {
    char text[32];
    // %g keeps six significant digits, which also makes whole numbers print without a point, as in
    // "1" or "-2". Two values that differ only beyond those digits show the same text.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Joined(std::vector<std::string> const& items, char const* between = ", ") {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? between : "") + items[i];
    return out;
}

// Walks the bytes once from front to back. Failure is sticky: after the first one nothing more is
// consumed and the text is meaningless, so a caller checks Failed and AtEnd after Read.
class Decoder {
public:
    // Keeps a reference to the bytes, which therefore have to outlive the decoder.
    Decoder(Bytes const& bytes, Order order) : m_bytes(bytes), m_order(order) {}

    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_at == m_bytes.size(); }

    // Calls itself for array elements and cluster members, so the order of these calls is the
    // order of the bytes in the stream.
    std::string Read(Shape const& s) {
        switch (s.kind) {
        case Shape::kU8: return std::to_string(Take(1));
        case Shape::kU16: return std::to_string(Take(2));
        case Shape::kI32: return std::to_string(static_cast<int32_t>(Take(4)));
        case Shape::kF32: return Number(std::bit_cast<float>(static_cast<uint32_t>(Take(4))));
        case Shape::kF64: return Number(std::bit_cast<double>(Take(8)));
        case Shape::kExt: return Number(Extended());
        case Shape::kBool: return std::to_string(Take(1));
        // The older form is a 16-bit word in which only the top bit counts, so 0x8000 is true and
        // the lower bits are ignored.
        case Shape::kOldBool: return (Take(2) & 0x8000) ? "1" : "0";
        case Shape::kPackedBools: return PackedBooleans(s.n);
        case Shape::kString: return String();
        case Shape::kArray: return Array(s);
        case Shape::kCluster: {
            std::vector<std::string> items;
            for (Shape const& part : s.parts)
                items.push_back(Read(part));
            return "{" + Joined(items) + "}";
        }
        case Shape::kZeros:
            // A nonzero byte marks the reading as failed, since a pointer value must not leak into
            // the flattened form.
            for (int32_t i = 0; i < s.n; ++i)
                if (Take(1) != 0)
                    m_failed = true;
            return "null";
        case Shape::kStamp: {
            auto const [seconds, fraction] = Wide();
            // Seconds are signed, and the fraction counts units of 2^-64, so a fraction of
            // 0x8000000000000000 shows as 0.5.
            return std::to_string(static_cast<int64_t>(seconds)) + " + " + Number(std::ldexp(double(fraction), -64));
        }
        }
        return "?";
    }

private:
    // The position never passes the end, because it moves only after a check against this value,
    // so the subtraction cannot wrap.
    size_t Left() const { return m_bytes.size() - m_at; }

    // n bytes as one unsigned value: the first byte the most significant in
    // big-endian order, the least in little-endian order.
    uint64_t Take(size_t n) {
        // Returns zero without moving once a read has failed, which lets callers go on without a
        // check after each value.
        if (m_failed || Left() < n) {
            m_failed = true;
            return 0;
        }
        bool const big = m_order == Order::kBig ||
                         (m_order == Order::kNative && std::endian::native == std::endian::big);
        uint64_t v = 0;
        for (size_t k = 0; k < n; ++k) {
            uint64_t const byte = m_bytes[m_at + k];
            // The bytes 01 02 03 04 give 0x01020304 = 16909060 in big-endian order and 0x04030201
            // in little-endian order. Building the value by shifts keeps the result independent of
            // the host, and n may be at most 8.
            v |= byte << (8 * (big ? n - 1 - k : k));
        }
        m_at += n;
        return v;
    }

    // A 16-byte value as its more and less significant halves.
    std::pair<uint64_t, uint64_t> Wide() {
        if (m_order == Order::kLittle) {
            // The less significant half comes first here, so it has to be taken in a statement of
            // its own before the other half.
            uint64_t const lo = Take(8);
            return {Take(8), lo};
        }
        uint64_t const hi = Take(8);
        return {hi, Take(8)};
    }

    // binary128 (sign, 15-bit exponent, 112-bit fraction) narrowed to a
    // double, or the machine's double as it stands in native order.
    double Extended() {
        if (m_order == Order::kNative)
            return std::bit_cast<double>(Take(8));
        auto const [hi, lo] = Wide();
        // The exponent is biased by 16383. For 1.0 the upper half is 0x3FFF000000000000, so the
        // exponent field is 16383, the fraction is 0 and the result is 1.0 * 2^0.
        int const exponent = static_cast<int>((hi >> 48) & 0x7FFF);
        // Joins the 48 fraction bits of the upper half with the top 4 of the lower half to get the
        // 52 that a double holds. The remaining 60 bits are dropped without rounding.
        uint64_t const fraction = ((hi & 0xFFFFFFFFFFFFull) << 4) | (lo >> 60);
        double const sign = (hi >> 63) ? -1.0 : 1.0;
        // Zero has no implied leading 1, so the formula below would turn it into a tiny nonzero
        // number. Multiplying by the sign keeps negative zero.
        if (exponent == 0 && fraction == 0)
            return sign * 0.0;
        return sign * std::ldexp(1.0 + std::ldexp(double(fraction), -52), exponent - 16383);
    }

    std::string String() {
        auto const n = static_cast<int32_t>(Take(4));
        // Checked before the text is built, because a negative or overlong count would put the end
        // iterator outside the bytes.
        if (n < 0 || static_cast<size_t>(n) > Left()) {
            m_failed = true;
            return "";
        }
        std::string text(m_bytes.begin() + static_cast<long>(m_at), m_bytes.begin() + static_cast<long>(m_at + n));
        m_at += static_cast<size_t>(n);
        return "\"" + text + "\"";
    }

    // The sizes, their product, and "[a x b]" for them; fails on a count the
    // bytes left cannot hold.
    std::vector<uint32_t> Sizes(int32_t dims, uint64_t* count, std::string* shown) {
        std::vector<uint32_t> sizes;
        std::vector<std::string> items;
        *count = 1;
        for (int32_t i = 0; i < dims; ++i) {
            sizes.push_back(static_cast<uint32_t>(Take(4)));
            items.push_back(std::to_string(sizes.back()));
            *count *= sizes.back();
            // Packed Booleans hold eight elements per byte, so a larger product cannot be real.
            // Checking after each factor also stops the product early: once failed, further sizes
            // read as zero and so does the count.
            if (*count > 8 * m_bytes.size())
                m_failed = true;
        }
        *shown = "[" + Joined(items, " x ") + "]";
        return sizes;
    }

    std::string Array(Shape const& s) {
        uint64_t count = 0;
        std::string shown;
        // Has to run before the elements, as it both consumes the sizes and yields the count for
        // the loop. No dimension of size zero reaches an element read, so "[0 x 0]{}" uses 8
        // bytes.
        Sizes(s.n, &count, &shown);
        std::vector<std::string> items;
        for (uint64_t i = 0; i < count && !m_failed; ++i)
            items.push_back(Read(s.parts[0]));
        return shown + "{" + Joined(items) + "}";
    }

    // Each row of the last dimension packed into 16-bit words, the first
    // element in the top bit, a row starting a new word.
    std::string PackedBooleans(int32_t dims) {
        uint64_t count = 0;
        std::string shown;
        std::vector<uint32_t> const sizes = Sizes(dims, &count, &shown);
        // The last dimension is the row length, which decides where a new word begins.
        uint64_t const row = sizes.empty() ? 1 : sizes.back();
        std::vector<std::string> items;
        uint64_t word = 0;
        for (uint64_t i = 0; i < count && !m_failed; ++i) {
            uint64_t const column = row ? i % row : 0;
            // Rows of 20 take a word at columns 0 and 16, so 2 x 20 elements occupy four words, 8
            // bytes, and the last 12 bits of each row go unused.
            if (column % 16 == 0)
                word = Take(2);
            // Column 0 is bit 15 of the word and column 15 is bit 0.
            items.push_back((word >> (15 - column % 16)) & 1 ? "1" : "0");
        }
        return shown + "{" + Joined(items) + "}";
    }

    Bytes const& m_bytes;
    Order const m_order;
    size_t m_at = 0;
    bool m_failed = false;
};

Order OrderOf(Endianizer const* order) {
    // Compares addresses, not contents, so a vector has to point at the shared object itself. Any
    // other pointer is taken as native order.
    if (order == &kBigEndianizer)
        return Order::kBig;
    if (order == &kLittleEndianizer)
        return Order::kLittle;
    return Order::kNative;
}

std::string Repeated(char const* item, int n) {
    return Joined(std::vector<std::string>(static_cast<size_t>(n), item));
}

struct Expected {
    Shape shape;
    std::string text;
    // The engine's reader gives back the very datum written. Pointers and
    // the old variant's place holder do not travel.
    bool datumReadsBack;
};

// Keys must match the names of the golden vectors exactly. Several rows show the raw bytes rather
// than the meaning: the 16-bit Boolean is read as a number, 32768 = 0x8000.
std::map<std::string, Expected> ExpectedReadings() {
    // Shared by the packed and the one-byte form, which differ in their bytes but must decode to
    // the same 40 elements.
    std::string const rows = "[2 x 20]{" + Repeated("1", 40) + "}";
    Shape const i32 = Of(Shape::kI32);
    return {
        {"Int32 array", {ArrayOf(1, i32), "[3]{1, 2, 3}", true}},
        {"little-endian array", {ArrayOf(1, i32), "[3]{1, 2, 3}", true}},
        {"null 2-D array", {ArrayOf(2, i32), "[0 x 0]{}", true}},
        {"{UInt8, Int32}", {ClusterOf({Of(Shape::kU8), i32}), "{9, 16909060}", true}},
        {"{Int32, Int32}", {ClusterOf({i32, i32}), "{1, 2}", true}},
        {"one-Float64 cluster", {ClusterOf({Of(Shape::kF64)}), "{1}", true}},
        {"Booleans 2 x 20, old", {Of(Shape::kPackedBools, 2), rows, true}},
        {"Booleans 2 x 20", {ArrayOf(2, Of(Shape::kBool)), rows, true}},
        {"null string", {Of(Shape::kString), "\"\"", true}},
        {"string", {Of(Shape::kString), "\"ab\"", true}},
        {"FloatExt big", {Of(Shape::kExt), "1", true}},
        {"FloatExt little", {Of(Shape::kExt), "1", true}},
        {"FloatExt native", {Of(Shape::kExt), "1", true}},
        {"old variant", {Zeros(16), "null", false}},
        {"time stamp big", {Of(Shape::kStamp), "1 + 0.5", true}},
        {"time stamp little", {Of(Shape::kStamp), "1 + 0.5", true}},
        {"{Int32, C string}", {ClusterOf({i32, Zeros(4)}), "{7, null}", false}},
        {"16-bit Boolean", {Of(Shape::kU16), "32768", true}},
        {"Complex64", {ClusterOf({Of(Shape::kF32), Of(Shape::kF32)}), "{1, -2}", true}},
    };
}

class FlattenGoldenDecodeTest : public KeptHandlesTest {};

TEST_F(FlattenGoldenDecodeTest, EveryGoldenVectorDecodes) {
    std::map<std::string, Expected> const expected = ExpectedReadings();
    std::vector<GoldenVector> const vectors = FlattenGoldenVectors([this](DSHandle h) { return Keep(h); });
    // Compared with the size of the table at the end, so a reading whose vector has gone is
    // noticed, just as a vector without a reading fails in the loop.
    size_t matched = 0;
    for (GoldenVector const& v : vectors) {
        auto const it = expected.find(v.what);
        if (it == expected.end()) {
            ADD_FAILURE() << "no reading for " << v.what;
            continue;
        }
        ++matched;
        Decoder decoder(v.bytes, OrderOf(v.order));
        EXPECT_EQ(decoder.Read(it->second.shape), it->second.text) << v.what;
        EXPECT_FALSE(decoder.Failed()) << v.what;
        // Bytes left over mean that the writer produced more than the layout allows, even when the
        // decoded text is right.
        EXPECT_TRUE(decoder.AtEnd()) << v.what;
    }
    EXPECT_EQ(matched, expected.size());
}

TEST_F(FlattenGoldenDecodeTest, EngineReaderGivesBackTheWrittenDatum) {
    std::map<std::string, Expected> const expected = ExpectedReadings();
    for (GoldenVector const& v : FlattenGoldenVectors([this](DSHandle h) { return Keep(h); })) {
        auto const it = expected.find(v.what);
        // Names without a reading are passed over quietly here, because EveryGoldenVectorDecodes
        // already reports them.
        if (it == expected.end() || !it->second.datumReadsBack)
            continue;
        TDR const td = TD(v.td);
        MemInputBuf input(v.bytes.data(), static_cast<uint32_t>(v.bytes.size()));
        ZBDataReader reader(&input, v.version, nullptr, 0, *v.order);
        // Cleared so that handle fields start out null before the reader fills them.
        std::vector<uint8_t> back(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
        EXPECT_EQ(reader.ReadData(td, back.data(), 1), static_cast<int32_t>(v.bytes.size())) << v.what;
        EXPECT_EQ(reader.GetError(), mgNoErr) << v.what;
        EXPECT_EQ(CompareData(td, v.datum.Data(), back.data()), 0) << v.what;
        // The vector's destructor frees raw bytes only and knows nothing of handles within them,
        // so the datum is handed over with its type, after the comparison that still needs it.
        DeflateDataTDR(td, back.data());
    }
}

TEST(FlattenGoldenBooleanTest, EveryBooleanDecodes) {
    for (GoldenBoolean const& b : BooleanGoldenVectors()) {
        // Versions up to and including this one use the 2-byte form, later ones a single byte.
        bool const old = b.version <= 0x04502003;
        Decoder decoder(b.bytes, Order::kBig);
        std::string const shown = decoder.Read(Of(old ? Shape::kOldBool : Shape::kBool));
        // The old form carries only true or false, so a value of 2 is expected as 1, while the new
        // form gives back the stored byte itself.
        EXPECT_EQ(shown, std::to_string(old ? int(b.value != 0) : int(b.value))) << std::hex << b.version;
        EXPECT_TRUE(decoder.AtEnd());
    }
}

}  // namespace ZB_FILE_LOCAL
