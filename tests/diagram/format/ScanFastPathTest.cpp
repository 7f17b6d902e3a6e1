/*
 * Holds the quick scanning route to the results of the general one. The first tests compare the
 * number readers and the number store, over fixed and random values, with the general routines
 * they stand in for. The fixture then runs the same format, input and offset once through the scan
 * node and once through the general scan, here called the walk, and compares result, word0,
 * position and output bytes. It also asks the fast scan directly whether it accepts an input, so
 * the tables pin which formats it takes and which it leaves to the walk.
 */
#include "diagram/format/ScanFastPath.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "diagram/format/FormatTestValues.h"
#include "diagram/format/ScanNodes.h"
#include "diagram/format/ScanValue.h"
#include "manager/format/TextNum.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"

namespace ZB_FILE_LOCAL {

// A number text's reading as the scan defines it: the number's end, then
// from_chars of its C form (no blanks or "+", "." for the separator).
double ReferenceReal(std::string const& text, int32_t separator, int32_t* used) {
    // With no number at the start the end equals the start, used becomes 0 and the returned value
    // means nothing.
    char const* const end = ScanNumberEnd(text.data(), static_cast<int32_t>(text.size()), separator);
    *used = static_cast<int32_t>(end - text.data());
    std::string copy;
    for (char const* p = text.data(); p < end; ++p)
        if (*p != ' ' && *p != '+')
            copy.push_back(*p == static_cast<char>(separator) ? '.' : *p);
    double v = 0;
    // from_chars leaves v unchanged when the value is out of range, so strtod supplies the
    // infinity or the tiny result.
    if (std::from_chars(copy.data(), copy.data() + copy.size(), v).ec == std::errc::result_out_of_range)
        v = std::strtod(copy.c_str(), nullptr);
    return v;
}

std::string RandomText(std::mt19937& rng, char const* alphabet) {
    size_t const n = std::strlen(alphabet);
    // Gives 0 to 23 characters, so empty texts occur as well.
    std::string s(rng() % 24, ' ');
    for (char& c : s)
        c = alphabet[rng() % n];
    return s;
}

// Unlike ==, this tells -0 from 0 and accepts two NaNs with the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ScanNumberReadersTest, RealsReadAsTheirCForm) {
    // Includes digit counts around what a double holds exactly: 9007199254740993 is 2 to the 53rd
    // plus 1 and has to be rounded.
    std::vector<std::string> texts = {"3.25",   "-3.25",  "12345",   "0",       "-0",       "5.",    "-5.",
                                      ".5",     "+1.5",   " 1.5",    "1.5e3",   "1.5E-3",   "1e",    "inf",
                                      "-inf",   "nan",    "1,5",     "1.5.5",   "0.1",      "0.3",   "2.675",
                                      "9007199254740993", "123456789012345", "1234567890123456",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001", "999999999999999.9", "1.7976931348623157", "4.9"};
    // A fixed seed repeats the same texts on each run, so a failure can be reproduced. Half of the
    // texts use digits and points alone, which gives long numbers; the others mix in signs, blanks
    // and letters.
    std::mt19937 rng(107);
    for (int32_t k = 0; k < 20000; ++k)
        texts.push_back(RandomText(rng, k % 2 ? "0123456789." : "0123456789-+ .,eEinfax"));
    // Both separators run over the same texts: "1,5" ends after the 1 with a point as separator,
    // and reads as 1.5 with a comma.
    for (int32_t separator : {'.', ','}) {
        for (std::string const& t : texts) {
            // The two start at different values, so a reader that never sets its count cannot
            // agree by accident.
            int32_t used = -1;
            int32_t expectedUsed = -2;
            double const v = ReadScanReal(t.data(), static_cast<int32_t>(t.size()), separator, false, &used);
            double const expected = ReferenceReal(t, separator, &expectedUsed);
            EXPECT_EQ(used, expectedUsed) << t;
            if (expectedUsed > 0) {
                EXPECT_TRUE(SameBits(v, expected)) << t << ": " << v << " against " << expected;
            }
        }
    }
}

TEST(ScanNumberReadersTest, IntegersReadAsTheGeneralReaderReadsThem) {
    // The texts lie around the step from nine to ten digits, the 32-bit limits and 2 to the 63rd.
    std::vector<std::string> texts = {"12345", "-7", "0", "-0", "+5", " 5", "999999999", "1000000000", "-2147483648",
                                      "2147483648", "123456789012", "9223372036854775808", "12e3", "12.5", "-", "x"};
    std::mt19937 rng(7);
    for (int32_t k = 0; k < 20000; ++k)
        texts.push_back(RandomText(rng, k % 2 ? "0123456789" : "0123456789-+ .ex"));
    for (int32_t type = kNumInt8; type <= kNumUInt64; ++type) {
        for (bool unsignedReader : {false, true}) {
            for (std::string const& t : texts) {
                int32_t const n = static_cast<int32_t>(t.size());
                int64_t v = 0x5A5A;
                int64_t expected = 0x5A5A;
                char const* p = t.data();
                // The general reader moves p past what it read, so the distance from the start is
                // the length used; a failed read counts as 0.
                int32_t const expectedUsed =
                    RTStrToNum64(&p, n, type, 10, unsignedReader, &expected) ? static_cast<int32_t>(p - t.data()) : 0;
                EXPECT_EQ(ReadScanInteger(t.data(), n, type, 10, unsignedReader, &v), expectedUsed) << t;
                if (expectedUsed > 0) {
                    EXPECT_EQ(v, expected) << t << " as type " << type;
                }
            }
        }
    }
}

TEST(ScanNumberReadersTest, StoredNumbersAreConvertNums) {
    std::mt19937_64 rng(11);
    std::vector<int64_t> integers = {0, -1, 1, INT64_MIN, INT64_MAX, 255, 256, -129, 65536, 4294967296};
    std::vector<double> reals = {0.0, -0.0, 0.5, -1.5, 2.5, 1e300, -1e-300, 3e38, 4e9, -4e9, 1e20};
    for (int32_t k = 0; k < 200; ++k) {
        integers.push_back(static_cast<int64_t>(rng()));
        reals.push_back(static_cast<double>(static_cast<int64_t>(rng())) / 1024.0);
    }
    // Runs over the plain number codes, skips the gap after kNumComplexExtended and goes on with
    // 25 to 30.
    for (int32_t code = kNumInt8; code <= 30; ++code) {
        if (code > kNumComplexExtended && code < 25)
            continue;
        // Clearing this bit turns 25 to 30 into 9 to 14, the codes that ConvertNum is given for
        // the comparison.
        int32_t const plain = code & ~0x10;
        for (int64_t i : integers) {
            // Both buffers start zeroed and are compared over all 16 bytes, so a store that writes
            // more bytes than its type has shows up too.
            unsigned char got[16] = {};
            unsigned char want[16] = {};
            // The last argument picks the source: true stores the integer, false the real.
            StoreScannedNumber(code, got, 0, i, true);
            ConvertNum(kNumInt64, &i, plain, want);
            EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << "type " << code << " of " << i;
        }
        for (double d : reals) {
            unsigned char got[16] = {};
            unsigned char want[16] = {};
            StoreScannedNumber(code, got, d, 0, false);
            ConvertNum(kNumDouble, &d, plain, want);
            EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << "type " << code << " of " << d;
        }
    }
}

// The node against the scan walk over the same outputs.
class ScanFastPathTest : public FormatNodeTest {
protected:
    struct Outcome {
        MgErr result = 0;
        int32_t word0 = 0;
        int32_t pos = 0;
        std::vector<unsigned char> outputs;
    };

    // Outputs of the entries, each first filled with a mark, with defaults.
    void Outputs(std::vector<int32_t> const& entries) {
        m_pairs.clear();
        m_map.reset();
        // The slots get their final size before their addresses are taken. Growing the vectors
        // after that would leave the registered pointers dangling.
        m_data.assign(entries.size(), {});
        m_defaults.assign(entries.size(), {});
        m_defaultPtrs.clear();
        for (size_t k = 0; k < entries.size(); ++k) {
            // The mark shows which bytes a scan wrote. The defaults differ by output, 0x11 for the
            // first and 0x22 for the second, so a default stored in the wrong output is noticed.
            std::memset(m_data[k].data(), 0xA5, m_data[k].size());
            std::memset(m_defaults[k].data(), static_cast<int>(0x11 * (k + 1)), m_defaults[k].size());
            m_defaultPtrs.push_back(m_defaults[k].data());
            Add(entries[k], m_data[k].data());
        }
    }
    // Joins the full 16 bytes of each slot, so bytes beyond a type's size are compared as well.
    std::vector<unsigned char> Data() const {
        std::vector<unsigned char> all;
        for (auto const& d : m_data)
            all.insert(all.end(), d.begin(), d.end());
        return all;
    }

    // Goes through the node, which may take either route.
    Outcome Node(std::vector<int32_t> const& entries, std::string const& format, std::string const& input,
                 int32_t offset) {
        Outputs(entries);
        FormatValueList* const list = List();
        Outcome o;
        o.result = DoStrScanfNode(0, Str(format), Str(input), nullptr, offset, &o.pos, Count(), m_defaultPtrs.data(),
                                  list, Map());
        o.word0 = list->result;
        o.outputs = Data();
        return o;
    }

    // Repeats the node's setup by hand and calls the walk directly, so the fast route cannot take
    // part.
    Outcome Walk(std::vector<int32_t> const& entries, std::string const& format, std::string const& input,
                 int32_t offset) {
        Outputs(entries);
        FormatValueList* const list = List();
        LStrHandle const in = Str(input);
        StringByteStream stream((*in)->str, static_cast<int32_t>(input.size()));
        // The node's own start: -1 before the input, the end past it.
        MgErr const status =
            offset < 0 ? -1 : stream.Move(std::min<int32_t>(offset, static_cast<int32_t>(input.size())));
        bool scanned = false;
        Outcome o;
        o.result = ScanWithFormat(Str(format), stream, status, Count(), m_defaultPtrs.data(), list, Map(), 0, &scanned);
        o.word0 = list->result;
        o.pos = stream.GetPos();
        o.outputs = Data();
        return o;
    }

    // True when the fast scan handled the input. A negative return means that it declined. The
    // separator is fixed to a point here.
    bool Fast(std::vector<int32_t> const& entries, std::string const& format, std::string const& input) {
        Outputs(entries);
        return FastScan(reinterpret_cast<unsigned char const*>(format.data()), static_cast<int32_t>(format.size()),
                        reinterpret_cast<unsigned char const*>(input.data()), static_cast<int32_t>(input.size()),
                        Count(), List(), Map(), '.') >= 0;
    }

    void ExpectSame(std::vector<int32_t> const& entries, std::string const& format, std::string const& input,
                    int32_t offset = 0) {
        // Both runs refill the outputs with the same marks and defaults before scanning, so a
        // difference in bytes comes from the scan.
        Outcome const node = Node(entries, format, input, offset);
        Outcome const walk = Walk(entries, format, input, offset);
        std::string const what = "\"" + format + "\" on \"" + input + "\" at " + std::to_string(offset);
        EXPECT_EQ(node.result, walk.result) << what;
        EXPECT_EQ(node.word0, walk.word0) << what;
        EXPECT_EQ(node.pos, walk.pos) << what;
        EXPECT_EQ(node.outputs, walk.outputs) << what;
    }

    std::vector<std::array<unsigned char, 16>> m_data;
    std::vector<std::array<unsigned char, 16>> m_defaults;
    std::vector<void*> m_defaultPtrs;
};

std::vector<int32_t> const kIntReal = {kNumInt32, kNumDouble};

TEST_F(ScanFastPathTest, CommonFormatsAreReadWithoutTheWalk) {
    // Blanks, literals and a trailing blank in the format are accepted. So are numbers that do not
    // fit: 300 into 8 bits, -5 into an unsigned type and 1e400 must come out as the walk stores
    // them.
    struct {
        std::vector<int32_t> entries;
        char const* format;
        char const* input;
    } const cases[] = {
        {kIntReal, "%d %f", "12345 3.25"},
        {kIntReal, "%d %f", "  -7\n\t0.5 tail"},
        {kIntReal, "%d,%f", "1,2"},
        {kIntReal, "5%d %f", "5 3 2.5"},
        {kIntReal, "%d%f", "1 2e3"},
        {kIntReal, "%d %g ", "1 2"},
        {{kNumInt64, kNumSingle, kNumExtended}, "%d %e %f", "-9223372036854775808 1.5 1e400"},
        {{kNumInt8, kNumUInt16, kNumUInt64}, "%d %d %d", "300 -5 18446744073709551615"},
    };
    for (auto const& c : cases) {
        EXPECT_TRUE(Fast(c.entries, c.format, c.input)) << c.format << " on " << c.input;
        ExpectSame(c.entries, c.format, c.input);
    }
}

TEST_F(ScanFastPathTest, OtherFormatsAndFailedReadsTakeTheWalk) {
    // Declined are missing or unreadable numbers, text after the last specifier, a specifier count
    // other than the output count, types in another order, widths, escapes, "%%", "%x", numbered
    // specifiers and a Boolean output.
    struct {
        std::vector<int32_t> entries;
        char const* format;
        char const* input;
    } const cases[] = {
        {kIntReal, "%d %f", "12"},          {kIntReal, "%d %f", "12 x"},     {kIntReal, "%d %f", "x 1"},
        {kIntReal, "%d %f", ""},            {kIntReal, "%d %f x", "1 2"},    {kIntReal, "%d %f %d", "1 2 3"},
        {kIntReal, "%d", "1 2"},            {kIntReal, "%f %d", "1 2"},      {kIntReal, "%5d %f", "123456 2"},
        {kIntReal, "%d\\s%f", "1 2"},       {kIntReal, "%%%d %f", "%1 2"},   {kIntReal, "%d %x", "1 2"},
        {kIntReal, "%2$f %1$d", "1 2"},     {kIntReal, "%d %f", "1,2"},      {kIntReal, "%d %f", "1 ,5"},
        {{kTDBoolean, kNumDouble}, "%d %f", "1 2"},
    };
    for (auto const& c : cases) {
        EXPECT_FALSE(Fast(c.entries, c.format, c.input)) << c.format << " on " << c.input;
        // Declining must leave no trace: the node's outcome still has to equal the walk's, outputs
        // included.
        ExpectSame(c.entries, c.format, c.input);
    }
}

TEST_F(ScanFastPathTest, OffsetsAndSeparatorsAreTheWalks) {
    // The input has 10 characters, so these cover a start before it, inside the first number, on
    // the last digit, exactly at the end and past it.
    for (int32_t offset : {-1, 0, 2, 9, 10, 11, 50})
        ExpectSame(kIntReal, "%d %f", "12345 3.25", offset);
    uint8_t const saved = gDecimalPt;
    // The separator is global state. ExpectSame uses checks that do not end the test, so the line
    // that restores it is reached after a mismatch too.
    gDecimalPt = ',';
    ExpectSame(kIntReal, "%d %f", "1 2,5");
    ExpectSame(kIntReal, "%d %f", "1 2.5");
    gDecimalPt = saved;
}

TEST_F(ScanFastPathTest, RandomInputsAreTheWalks) {
    std::mt19937 rng(85);
    char const* const formats[] = {"%d %f", "%d%f", "%d, %f", "%d %f ", " %d\t%g"};
    // Offsets of 0 to 3 against texts that may be shorter also cover starts past the end.
    for (int32_t k = 0; k < 3000; ++k)
        ExpectSame(kIntReal, formats[rng() % 5], RandomText(rng, "0123456789 -+.,eEx\t"),
                   static_cast<int32_t>(rng() % 4));
}

}  // namespace ZB_FILE_LOCAL
