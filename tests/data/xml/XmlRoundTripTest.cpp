// Generated types and data: the counted size of the XML text is the size
// written, and reading the text back gives the data again.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/core/CompareData.h"
#include "data/core/DefaultData.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/support/XmlTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

using XmlRoundTripTest = XmlTest;

// A type and the big-endian flattened form of one datum of it.
struct Generated {
    // The flattened type descriptor, which TD turns into a type.
    Bytes td;
    // Must match td byte for byte: the test expects unflattening to consume exactly this many
    // bytes.
    Bytes data;
};

// Builds type and data side by side, so that the two agree by construction. The draws come from
// one seeded sequence; adding or removing a draw anywhere changes everything generated after it.
class Generator {
public:
    explicit Generator(uint32_t seed) : m_random(seed) {}

    // Picks 0 to 10 are scalars and 11 to 19 composites, three picks for each of the three kinds:
    // 15, for example, gives 11 + 4 % 3 = 12, the enum. At depth 0 only scalars can be picked,
    // which ends the recursion through clusters.
    Generated Any(int depth) {
        int const pick = Pick(depth > 0 ? 20 : 11);
        if (pick >= 11)
            return Composite(11 + (pick - 11) % 3, depth);
        return Pick(3) == 0 ? Named(Scalar(pick)) : Scalar(pick);
    }

private:
    // Gives 0 to n - 1; n must be positive, since it is the divisor.
    int Pick(int n) { return static_cast<int>(m_random() % static_cast<uint32_t>(n)); }

    Generated Named(Generated g) {
        static char const* const kNames[] = {"a<b", "x&y", "caf\xC3\xA9", "t>0", "plain"};
        // The qualifier is needed, as the plain name would find this member function instead. Only
        // the type changes: a name adds nothing to the data.
        g.td = flat::Named(g.td, kNames[Pick(5)]);
        return g;
    }

    // Most significant byte first, keeping the low bytes of v: 0x1234 in two bytes gives 0x12,
    // 0x34, and higher bits are dropped.
    Bytes Word(uint64_t v, int bytes) {
        Bytes b;
        for (int i = bytes - 1; i >= 0; --i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return b;
    }

    Bytes Double(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        return Word(bits, 8);
    }

    // From -1000 to 1000 in steps of 0.01, so no infinity or NaN comes up; a NaN would not compare
    // equal to itself after the round trip.
    double Decimal() { return (static_cast<int>(m_random() % 200001) - 100000) / 100.0; }

    Generated Scalar(int pick) {
        static uint8_t const kInts[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
        if (pick < 8) {
            uint8_t const code = kInts[pick];
            // The codes repeat the widths 1, 2, 4 and 8 in two groups of four: 0x07 gives 1 << (6
            // & 3), which is 4 bytes.
            int const width = code == 0x04 || code == 0x08 ? 8 : 1 << ((code - 1) & 3);
            uint64_t const v = (uint64_t{m_random()} << 32) | m_random();
            return {Num(code), Word(v, width)};
        }
        switch (pick) {
        case 8: return {Num(0x0A), Double(Decimal())};
        case 9: {
            // Quarters from -500 to 500, which a float holds exactly.
            float const f = static_cast<float>(static_cast<int>(m_random() % 4001) - 2000) / 4.0f;
            uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof f);
            return {Num(0x09), Word(bits, 4)};
        }
        default: {
            static char const kChars[] = "ab<>&\"' \x01\xFFz";
            int const n = Pick(6);
            Bytes text;
            // The - 1 keeps the literal's terminating null out of the choice. With n at 0 the
            // string is empty.
            for (int i = 0; i < n; ++i)
                text.push_back(static_cast<uint8_t>(kChars[Pick(sizeof kChars - 1)]));
            return {String(), Cat({U32(static_cast<uint32_t>(n)), text})};
        }
        }
    }

    Generated Composite(int pick, int depth) {
        if (pick == 11) {
            int const n = 1 + Pick(3);
            std::vector<Bytes> tds;
            Bytes data;
            for (int i = 0; i < n; ++i) {
                Generated e = Any(depth - 1);
                tds.push_back(e.td);
                // Elements follow each other without padding, in the order in which their types
                // were added.
                data.insert(data.end(), e.data.begin(), e.data.end());
            }
            return {Cluster(tds), data};
        }
        if (pick == 12) {
            int const v = Pick(3);
            // The value is an index into the three names, so it stays below 3.
            return {Enum(0x16, {"one", "t<o", "&three"}), Word(static_cast<uint64_t>(v), 2)};
        }
        // An array of one or two dimensions of one generated element type:
        // the data of every element must have that type, so the element is
        // a scalar here.
        int const dims = 1 + Pick(2);
        // Picked once for the whole array; only the values differ from element to element.
        int const scalar = Pick(11);
        std::vector<int32_t> sizes;
        Bytes data;
        int total = 1;
        for (int i = 0; i < dims; ++i) {
            int const s = Pick(4);
            sizes.push_back(s);
            // Any dimension of 0 makes the array empty: sizes 3 and 0 give no elements, yet both
            // sizes are still in the data.
            total *= s;
            data = Cat({data, U32(static_cast<uint32_t>(s))});
        }
        Bytes elt;
        for (int i = 0; i < total; ++i) {
            Generated e = Scalar(scalar);
            elt = e.td;
            data.insert(data.end(), e.data.begin(), e.data.end());
        }
        // An empty array generated no element to take the type from, so one is drawn for its type
        // and its value is dropped.
        if (elt.empty())
            elt = Scalar(scalar).td;
        // A dimension of -1 leaves the size open in the type; the actual sizes lead the data.
        return {Array(std::vector<int32_t>(static_cast<size_t>(dims), -1), elt), data};
    }

    std::mt19937 m_random;
};

TEST_F(XmlRoundTripTest, GeneratedTypesAndData) {
    Generator gen(54);
    int arrays = 0;
    int clusters = 0;
    for (int round = 0; round < 300; ++round) {
        Generated const g = gen.Any(2);
        TDR const td = TD(g.td);
        DefaultDataBuffer datum(td, 0);
        ASSERT_NE(datum.GetData(), nullptr);
        MgErr err = 0;
        auto const length = static_cast<int32_t>(g.data.size());
        // The whole of the data must be consumed before the datum is worth writing as XML.
        ASSERT_EQ(UnFlattenDataTDR(g.data.data(), 0, td, datum.GetData(), length, 0, nullptr, kBigEndianizer, &err),
                  length)
            << round;
        std::string const text = XmlOf(td, datum.GetData(), &err);
        EXPECT_EQ(err, mgNoErr) << round;
        // Generated sizes and element counts are at most 3, so the leading digit 2 can only mean
        // 2. A round counts once, however many matches it has.
        arrays += text.find("<Dimsize>2") != std::string::npos;
        clusters += text.find("<NumElts>2") != std::string::npos;
        EXPECT_EQ(XMLFlatSize(td, datum.GetData(), 0), static_cast<int32_t>(text.size())) << round << "\n" << text;
        // Without data the counted size must agree with the written text too.
        EXPECT_EQ(XMLFlatSize(td, nullptr, 0), static_cast<int32_t>(XmlOf(td, nullptr).size())) << round;
        DefaultDataBuffer back(td, 0);
        ASSERT_NE(back.GetData(), nullptr);
        EXPECT_EQ(XmlRead(text, td, back.GetData()), mgNoErr) << round << "\n" << text;
        EXPECT_EQ(CompareData(td, datum.GetData(), back.GetData()), 0) << round << "\n" << text;
        back.Release(1);
        datum.Release(1);
    }
    // Guards the generator: if it stopped producing arrays or clusters, the checks above would
    // pass without having tested them.
    EXPECT_GT(arrays, 10);
    EXPECT_GT(clusters, 10);
}

}  // namespace ZB_FILE_LOCAL
