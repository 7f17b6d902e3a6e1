// The XML text read back into data: accepted forms, the errors of the
// reader, and the entry points around it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "data/core/DefaultData.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/support/XmlTestSupport.h"
#include "typedesc/support/MeasureFlatForms.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

using XmlDataReaderTest = XmlTest;

// Name and body go in unescaped, and the body must bring its own closing newline. A test can
// therefore build malformed text as easily as good text.
std::string Element(std::string const& tag, std::string const& body, std::string const& name = "") {
    return "<" + tag + ">\n<Name>" + name + "</Name>\n" + body + "</" + tag + ">\n";
}

// Nothing is escaped here, so callers write entities such as &amp; themselves.
std::string Val(std::string const& v) {
    return "<Val>" + v + "</Val>\n";
}

// The handle must not be null. Its first four bytes are the length and the characters follow
// without a terminator, so the length alone bounds the string.
std::string TextOf(DSHandle h) {
    int32_t n = 0;
    std::memcpy(&n, *h, sizeof n);
    return std::string(reinterpret_cast<char*>(*h + 4), static_cast<size_t>(n));
}

// The cases tie each error to a cause: 1103 for a tag that cannot stand there, 1104 for text that
// ends too early, 1105 for a missing element, 1106 for a kind that does not fit, 1107 for a
// differing enum choice, 1108 for a malformed number and 1109 for a type the reader does not
// cover.
TEST_F(XmlDataReaderTest, ScalarsAndErrors) {
    // Some accepted values are adjusted on the way. An enum is clamped to its choices, so 7 of 3
    // becomes 2 and -1 becomes 0. A comment inside a value is cut out, so 4 and 2 around one join
    // to 42.
    struct Case {
        char const* what;
        Bytes td;
        std::string text;
        MgErr err;
        // Compared only when err is 0; the failing cases leave it at 0 as a filler.
        int64_t value;
    } const cases[] = {
        {"plain", I32(), Element("I32", Val("-5")), 0, -5},
        {"declaration", I32(), "<?xml version=\"1.0\"?>\n" + Element("I32", Val("1")), 1103, 0},
        {"comments anywhere", I32(), "<!-- a -->" + Element("I32", "<Val>4<!-- <b> -->2</Val>\n"), 0, 42},
        {"comment without end", I32(), Element("I32", Val("1")) + "<!-- open", 1104, 0},
        {"self-closing name", I32(), "<I32>\n<Name/>\n<Val>3</Val>\n</I32>\n", 0, 3},
        {"no name element", I32(), "<I32>\n<Val>3</Val>\n</I32>\n", 1105, 0},
        {"I16 into U16", Num(0x06), Element("I16", Val("7")), 0, 7},
        {"EW into U16", Num(0x06), Element("EW", Val("9")), 0, 9},
        {"EW with choices into U16", Num(0x06), Element("EW", "<Choice>a</Choice>\n" + Val("9")), 1105, 0},
        {"U64 into I64", Num(0x04), Element("U64", Val("-9")), 0, -9},
        {"DBL into SGL", Num(0x09), Element("DBL", Val("1.00000")), 1106, 0},
        {"not a number", I32(), Element("I32", Val("x")), 1108, 0},
        {"Default element", I32(), Element("Default", ""), 1103, 0},
        {"missing end tag", I32(), "<I32>\n<Name></Name>\n<Val>1</Val>\n", 1104, 0},
        {"enum 7 of 3", Enum(0x15, {"a", "b", "c"}),
         Element("EB", "<Choice>a</Choice>\n<Choice>b</Choice>\n<Choice>c</Choice>\n" + Val("7")), 0, 2},
        {"enum -1", Enum(0x15, {"a", "b", "c"}),
         Element("EB", "<Choice>a</Choice>\n<Choice>b</Choice>\n<Choice>c</Choice>\n" + Val("-1")), 0, 0},
        {"enum choice differs", Enum(0x15, {"a&b"}), Element("EB", "<Choice>a&amp;c</Choice>\n" + Val("0")), 1107, 0},
        {"enum choice decoded", Enum(0x15, {"a&b", "c"}),
         Element("EB", "<Choice>a&amp;b</Choice>\n<Choice>c</Choice>\n" + Val("1")), 0, 1},
        {"refnum value", Refnum(0), Element("Refnum", "<RefKind>Untyped</RefKind>\n" + Val("0x0000AB12")), 0, 0xAB12},
        {"refnum without kind", Refnum(0), Element("Refnum", Val("0x10")), 0, 0x10},
        {"refnum without 0x", Refnum(0), Element("Refnum", Val("AB12")), 1108, 0},
        {"refnum kind text differs", Refnum(0), Element("Refnum", "<RefKind>TCP</RefKind>\n" + Val("0x1")), 1106, 0},
        {"uncovered type", Desc(0x60, U32(8)), Element("I32", Val("1")), 1109, 0},
    };
    for (Case const& c : cases) {
        TDR const td = TD(c.td);
        // Eight zeroed bytes hold the widest scalar in the table. Narrower types fill only the
        // first bytes, which is why they are copied out by size below.
        int64_t datum = 0;
        EXPECT_EQ(XmlRead(c.text, td, &datum), c.err) << c.what;
        if (c.err)
            continue;
        int64_t got = datum;
        // One- and two-byte results are widened without sign, which suits the cases of those
        // sizes: enums and U16. A signed case of either size would need its own branch.
        if (int32_t const size = td.DataSizeCore(0); size == 1) {
            uint8_t v = 0;
            std::memcpy(&v, &datum, 1);
            got = v;
        } else if (size == 2) {
            uint16_t v = 0;
            std::memcpy(&v, &datum, 2);
            got = v;
        } else if (size == 4) {
            int32_t v = 0;
            std::memcpy(&v, &datum, 4);
            // Only type code 0x03 keeps its sign. Other four-byte types, such as the refnum
            // 0xAB12, are widened as unsigned.
            got = td.GetTypeCode() == 0x03 ? int64_t{v} : int64_t{static_cast<uint32_t>(v)};
        }
        EXPECT_EQ(got, c.value) << c.what;
    }
}

TEST_F(XmlDataReaderTest, StringsClustersAndArrays) {
    TDR const string = TD(String());
    TDR const pair = TD(Cluster({I32(), I32()}));
    // A dimension of -1 has no fixed size, so the reader takes both sizes from the Dimsize
    // elements.
    TDR const rows = TD(Array({-1, -1}, Num(0x01)));
    // The top bit marks a dimension as fixed and the low bits give its size, here 2.
    TDR const fixed = TD(Array({static_cast<int32_t>(0x80000002)}, I32()));
    // The count is free text while the body holds two elements in every case, so a test can give a
    // count that is wrong ("3") or malformed ("+3").
    auto const cluster = [](std::string const& count) {
        return Element("Cluster", "<NumElts>" + count + "</NumElts>\n" + Element("I32", Val("1")) +
                                      Element("I32", Val("2")));
    };
    // An element with an empty value stands in the text of an empty array to show the element
    // type; it is not data.
    std::string const template8 = Element("I8", "<Val></Val>\n");
    std::string const twoInts = "<Dimsize>2</Dimsize>\n" + Element("I32", Val("5")) + Element("I32", Val("6"));
    struct Case {
        // The last two rows test the limits on sizes. 4294967296 is 2^32 and does not fit an
        // int32, so it fails as a number. 30000 x 30000 is 900,000,000, which does fit, but the
        // text has no elements to back it, and the read ends with 74.
        char const* what;
        TDR td;
        std::string text;
        uint32_t flags;
        MgErr err;
        std::function<void(void*)> check;
    } const cases[] = {
        {"one level of decoding", string, Element("String", Val("&amp;lt;")), 0, 0,
         [](void* d) { EXPECT_EQ(TextOf(*static_cast<DSHandle*>(d)), "&lt;"); }},
        {"empty string is length 0", string, Element("String", Val("")), 0, 0,
         [](void* d) {
             // A null handle is not enough here: an empty value must produce an allocated string
             // of length 0.
             ASSERT_NE(*static_cast<DSHandle*>(d), nullptr);
             EXPECT_EQ(TextOf(*static_cast<DSHandle*>(d)), "");
         }},
        {"cluster", pair, cluster("2"), 0, 0,
         [](void* d) { EXPECT_EQ(static_cast<int32_t*>(d)[1], 2); }},
        {"NumElts +3", pair, cluster("+3"), 0, 1108, nullptr},
        {"NumElts differs", pair, cluster("3"), 0, 1108, nullptr},
        {"3 x 0 as written comes back 0 x 0", rows,
         Element("Array", "<Dimsize>0</Dimsize>\n<Dimsize>0</Dimsize>\n" + template8), 0, 0,
         [](void* d) {
             DSHandle const h = *static_cast<DSHandle*>(d);
             // The sizes are 0 x 0 in the text, so the original 3 is gone. No handle at all is
             // accepted as the same empty array.
             EXPECT_TRUE(!h || (Word(h, 0) == 0 && Word(h, 1) == 0));
         }},
        {"3 x 0 by hand", rows, Element("Array", "<Dimsize>3</Dimsize>\n<Dimsize>0</Dimsize>\n"), 0, 0,
         [](void* d) {
             DSHandle const h = *static_cast<DSHandle*>(d);
             ASSERT_NE(h, nullptr);
             // Sizes written by hand are kept as they stand, even though 3 x 0 holds no elements.
             EXPECT_EQ(Word(h, 0), 3);
             EXPECT_EQ(Word(h, 1), 0);
         }},
        {"fixed array refused", fixed, Element("Array", twoInts), 0, 1, nullptr},
        {"fixed array with 0x80", fixed, Element("Array", twoInts), 0x80, 0,
         [](void* d) { EXPECT_EQ(Word(*static_cast<DSHandle*>(d), 1), 5); }},
        {"Dimsize past int32", rows,
         Element("Array", "<Dimsize>4294967296</Dimsize>\n<Dimsize>1</Dimsize>\n"), 0, 1108, nullptr},
        {"more elements than text", rows,
         Element("Array", "<Dimsize>30000</Dimsize>\n<Dimsize>30000</Dimsize>\n"), 0, 74, nullptr},
    };
    for (Case const& c : cases) {
        // The zero start matters for cleanup: a handle that was never filled is then null when the
        // datum is deflated. Sixteen bytes cover the pair of int32 as well as a single handle.
        alignas(8) uint8_t datum[16] = {};
        EXPECT_EQ(XmlRead(c.text, c.td, datum, c.flags), c.err) << c.what;
        // Error cases carry an empty function, and calling one would throw, so it is tested first.
        if (!c.err && c.check)
            c.check(datum);
        // Runs after failures too, because a read that stops midway may already have allocated
        // something.
        DeflateDataTDR(c.td, datum);
    }
}

TEST_F(XmlDataReaderTest, VariantsAreSkipped) {
    TDR const td = TD(Cluster({Desc(0x53), I32()}));
    // A variant inside a variant checks that skipping follows the nesting. Stopping at the first
    // closing ZbVariant tag would leave the I8 in the way of the I32 that comes next.
    std::string const inner = Element("ZbVariant", Element("I16", Val("1"), "x"));
    std::string const text = Element(
        "Cluster", "<NumElts>2</NumElts>\n" + Element("ZbVariant", inner + Element("I8", Val("2"))) +
                       Element("I32", Val("7")));
    // The layout mirrors the cluster: a variant is stored as a pointer, followed by the int32.
    struct {
        void* variant;
        int32_t value;
    } datum{nullptr, 0};
    EXPECT_EQ(XmlRead(text, td, &datum), mgNoErr);
    EXPECT_EQ(datum.variant, nullptr);
    EXPECT_EQ(datum.value, 7);
}

TEST_F(XmlDataReaderTest, MeasurementData) {
    TDR const stamp = TD(Timestamp());
    // The second field counts in units of 2^-64 seconds, so 1 << 63 is half a second and the stamp
    // means 1.5 s.
    int64_t fields[2] = {1, static_cast<int64_t>(1ull << 63)};
    std::string const text = XmlOf(stamp, fields);
    int64_t back[2] = {};
    EXPECT_EQ(XmlRead(text, stamp, back), mgNoErr);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(static_cast<uint64_t>(back[1]), 1ull << 63);

    std::string old = text;
    // Position 1 is just after the opening bracket, and "Timestamp" has 9 letters, so only the
    // start tag is renamed.
    old.replace(1, 9, "OldWaveform");
    EXPECT_EQ(XmlRead(old, stamp, back), 1103);

    // An old waveform: the DBL start time becomes a time stamp and the
    // "hi res t0" cluster goes.
    TDR const wave = TD(Waveform(3, Num(0x0A), {ErrorCluster(), Attributes()}));
    // The lambda is called at once for t0, and the dt element is appended to its result. Both are
    // DBL, although the type expects a time stamp for t0.
    std::string const dbl = [](char const* name, char const* v) {
        return Element("DBL", Val(v), name);
    }("t0", "2.50000") + Element("DBL", Val("0.50000"), "dt");
    std::string const y = Element("Array", "<Dimsize>1</Dimsize>\n" + Element("DBL", Val("4.00000")), "Y");
    std::string const error =
        Element("Cluster", "<NumElts>3</NumElts>\n" + Element("Boolean", Val("0"), "status") +
                               Element("I32", Val("0"), "code") + Element("String", Val(""), "source"), "error");
    std::string const hiRes = Element("Cluster", "<NumElts>2</NumElts>\n" + Element("DBL", Val("0.00000")) +
                                                    Element("DBL", Val("0.00000")), "hi res t0");
    // Six elements are announced: t0, dt, Y, error, attributes and hi res t0. The last has no
    // place in the type, yet the count is accepted here, while a plain cluster with a wrong count
    // fails with 1108.
    std::string const wdt = Element("WDT", Element("Cluster", "<NumElts>6</NumElts>\n" + dbl + y + error +
                                                                  Element("ZbVariant", "", "attributes") + hiRes));
    DefaultDataBuffer datum(wave, 0);
    ASSERT_NE(datum.GetData(), nullptr);
    EXPECT_EQ(XmlRead(wdt, wave, datum.GetData()), mgNoErr);
    auto const* p = static_cast<uint8_t const*>(datum.GetData());
    int64_t seconds = 0;
    uint64_t fraction = 0;
    double dt = 0;
    // The fields are copied out by byte offset: seconds at 0, fraction at 8, and dt at 16, right
    // after the 16-byte time stamp.
    std::memcpy(&seconds, p, 8);
    std::memcpy(&fraction, p + 8, 8);
    std::memcpy(&dt, p + 16, 8);
    // The start time 2.5 splits into 2 whole seconds and a fraction of 0.5 * 2^64 = 2^63. The
    // number is taken over with no shift of epoch.
    EXPECT_EQ(seconds, 2);
    EXPECT_EQ(fraction, 1ull << 63);
    EXPECT_EQ(dt, 0.5);
    datum.Release(1);
}

TEST_F(XmlDataReaderTest, EntryPoints) {
    TDR const string = TD(String());
    DSHandle held = NewText("abc");
    LStrHandle bad = reinterpret_cast<LStrHandle>(Keep(NewText("<I32>")));
    // The string already holds "abc" when the unfinished text is read. The failure must leave the
    // handle null and not keep the old value.
    EXPECT_EQ(UnFlattenFromXMLTDR(bad, string, &held, nullptr, 0), 1104);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(UnFlattenFromXMLTDR(nullptr, string, &held, nullptr, 0), 1102);
    LStrHandle good = reinterpret_cast<LStrHandle>(Keep(NewText(Element("String", Val("x")).c_str())));
    // A null data pointer is allowed: the call still succeeds when the caller wants no result.
    EXPECT_EQ(UnFlattenFromXMLTDR(good, string, nullptr, nullptr, 0), mgNoErr);

    // Bit 22 of the node's flags lets fixed arrays be resized.
    TDR const fixed = TD(Array({static_cast<int32_t>(0x80000001)}, I32()));
    // This entry point finds its type through a map and an index, so the array type is registered
    // as entry 0.
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(fixed, 0)), mgNoErr);
    LStrHandle one = reinterpret_cast<LStrHandle>(
        Keep(NewText(Element("Array", "<Dimsize>1</Dimsize>\n" + Element("I32", Val("3"))).c_str())));
    DSHandle array = nullptr;
    // Without the flag the fixed array is refused with error 1, as in the array cases above. The
    // handle is still null and can be used for the next call.
    EXPECT_EQ(UnFlattenInZBXML(one, &map, 0, &array, nullptr, 0), 1);
    EXPECT_EQ(UnFlattenInZBXML(one, &map, 0, &array, nullptr, 0x400000), mgNoErr);
    ASSERT_NE(array, nullptr);
    // Word 0 is the dimension size, so the first element is word 1.
    EXPECT_EQ(Word(array, 1), 3);
    DeflateDataTDR(fixed, &array);
}

}  // namespace ZB_FILE_LOCAL
