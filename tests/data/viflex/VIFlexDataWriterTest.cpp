// The VI flex-data writer against blobs spelled out byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "data/support/VIFlexDecoder.h"
#include "data/support/VIFlexTestSupport.h"
#include "data/viflex/VIFlexScalars.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flextest;

using VIFlexDataWriterTest = VIFlexTest;

// Body placed behind the codes 0x19 and 0x1A to build a numeric type with a unit. The golden blob
// for 0x19 holds just the tag and the float after its length, so these bytes must leave no trace
// in the output.
Bytes const kUnits = Cat({U16(1), U16(0), U16(2)});
// Two item names, each a length byte followed by its characters: 1 + 2 and 1 + 3 bytes make 7, so
// a zero byte brings the list to an even size.
Bytes const kEnumItems = Cat({U16(2), {2, 'O', 'n', 3, 'O', 'f', 'f', 0}});

// Writes each datum straight from memory and, with one exception, again out of a variant; both
// routes must give the same bytes. A blob opens with a 32-bit length, low byte first, that counts
// itself: for the Boolean, 4 + 2 for the tag + 2 for the padded value = 8. The first two rows
// spell that length out, the others leave it to Blob.
TEST_F(VIFlexDataWriterTest, GoldenBlobs) {
    // The values start 8 bytes into the handle, behind two 32-bit dimension sizes. In memory the
    // last index runs fastest, in the blob the first, so 0, 1, 2, 10, 11, 12 must come out as 0,
    // 10, 1, 11, 2, 12.
    DSHandle const grid = Keep(NewArray<int32_t>({2, 3}, {0, 1, 2, 10, 11, 12}, 8));
    DSHandle const bytes = Keep(NewArray<uint8_t>({3}, {1, 2, 3}, 4));
    // Offset of a pointer that follows an Int32 in a cluster. With 8-byte pointers this leaves a
    // 4-byte gap in the datum, which the blob does not carry.
    size_t const at = sizeof(void*);
    // Inside arrays and clusters a length counts its own 4 bytes: a bare tag gives 4 + 2 = 6, an
    // empty variant element 4 + 2 + 4 = 10. One-byte values are padded to two, so the UInt8 7 in
    // front of an Int16 becomes 7, 0. The time stamp has its halves at offsets 0 and 8, and the
    // blob puts the half at 8 first.
    struct Case {
        char const* what;
        Bytes td;
        Datum datum;
        Bytes blob;
    } const cases[] = {
        {"Boolean true", Bool(), Scalar<uint8_t>(1), {0x08, 0, 0, 0, 0x02, 0x01, 0xFF, 0x00}},
        {"empty string", String(), Scalar<DSHandle>(nullptr), {0x0A, 0, 0, 0, 0x00, 0x09, 0, 0, 0, 0}},
        {"Float32 with a unit", Desc(0x19, kUnits), Scalar<float>(1.5f), Blob(Cat({L16(0x0302), L32(0x3FC00000)}))},
        {"16-bit Boolean", Desc(0x20), Scalar<uint16_t>(0x8001), Blob(Cat({L16(0x0200), L16(0x8001)}))},
        {"enumeration", Desc(0x16, kEnumItems), Scalar<uint16_t>(1), Blob(Cat({L16(0x0201), L16(1)}))},
        {"Int64", Num(0x04), Scalar<int64_t>(-2), Blob(Cat({L16(0x0400), L64(~uint64_t{1})}))},
        {"Complex64", Num(0x0C), Datum(8).At<float>(0, 1.0f).At<float>(4, -2.0f),
         Blob(Cat({L16(0x0403), L32(0x3F800000), L32(0xC0000000)}))},
        {"FloatExt 1.0", Num(0x0B), Scalar<double>(1.0),
         Blob(Cat({L16(0x0500), {0x3F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}))},
        {"2 x 3 Int32, first index fastest", Array({-1, -1}, I32()), Scalar(grid),
         Blob(Cat({L16(0x0800), L16(2), L32(6), L16(0x0300), L32(2), L32(3), L32(0), L32(10), L32(1), L32(11),
                   L32(2), L32(12)}))},
        {"odd UInt8 array padded once", Array({-1}, Num(0x05)), Scalar(bytes),
         Blob(Cat({L16(0x0800), L16(1), L32(6), L16(0x0101), L32(3), {1, 2, 3, 0}}))},
        {"empty variant in a cluster", Cluster({I32(), Desc(0x53)}),
         Datum(2 * at).At<int32_t>(0, 5).At<ZbVariant*>(at, nullptr),
         Blob(Cat({L16(0x0801), L16(2), L32(6), L16(0x0300), L32(6), L16(0x0902), L32(5), L32(10), L16(0x0305),
                   L32(0)}))},
        {"cluster of UInt8 and Int16", Cluster({Num(0x05), Num(0x02)}),
         Datum(4).At<uint8_t>(0, 7).At<int16_t>(2, -1),
         Blob(Cat({L16(0x0801), L16(2), L32(6), L16(0x0101), L32(6), L16(0x0200), {7, 0}, L16(0xFFFF)}))},
        {"time stamp", Timestamp(), Datum(16).At<int64_t>(0, -3).At<uint64_t>(8, 0x8000000000000000ull),
         Blob(Cat({L16(0x0504), L64(0x8000000000000000ull), L64(static_cast<uint64_t>(-3))}))},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(GeneralFlexOf(TD(c.td), c.datum.Data()), c.blob) << c.what;
        if (c.td != Desc(0x20)) {  // the variant keeps a 16-bit Boolean as 0 or 1
            ZbVariantPtr const v = VariantOf(TD(c.td), c.datum.Data());
            EXPECT_EQ(FlexOf(v.get()), c.blob) << c.what;
        }
    }
}

// Feeds the writer's output to a decoder instead of comparing bytes, so a mistake in the hand-made
// blobs of GoldenBlobs does not go unnoticed here.
TEST_F(VIFlexDataWriterTest, ReadByAnIndependentDecoder) {
    DSHandle const grid = Keep(NewArray<int32_t>({2, 3}, {0, 1, 2, 10, 11, 12}, 8));
    DSHandle const bytes = Keep(NewArray<uint8_t>({3}, {1, 2, 3}, 4));
    DSHandle const text = Keep(NewText("abc"));
    int32_t const three = 3;
    // Used as a cluster field and as an array element below. Both hold just the pointer, so this
    // variant has to live until the last of those writes is done.
    ZbVariantPtr const held = VariantOf(TD(I32()), &three);
    size_t const at = sizeof(void*);
    // The expected text gives each scalar as its tag and value in hexadecimal: 300=a is the Int32
    // 10, 102=ff a true Boolean. Floats appear as raw bits, so 3f800000 is 1.0. The time stamp
    // reads 2:1 because the half at offset 8 comes first.
    struct Case {
        char const* what;
        Bytes td;
        Datum datum;
        char const* text;
    } const cases[] = {
        {"Boolean", Bool(), Scalar<uint8_t>(1), "102=ff"},
        {"string", String(), Scalar(text), "\"abc\""},
        {"2 x 3 Int32", Array({-1, -1}, I32()), Scalar(grid), "[2x3](300=0,300=a,300=1,300=b,300=2,300=c)"},
        {"odd UInt8 array", Array({-1}, Num(0x05)), Scalar(bytes), "[3](101=1,101=2,101=3)"},
        {"cluster with an empty variant", Cluster({I32(), Desc(0x53)}),
         Datum(2 * at).At<int32_t>(0, 5).At<ZbVariant*>(at, nullptr), "{300=5,var()}"},
        {"cluster with a variant", Cluster({Desc(0x53), Num(0x01)}),
         Datum(2 * at).At<ZbVariant*>(0, held.get()).At<int8_t>(at, -1), "{var(300=3),100=ff}"},
        {"Complex64", Num(0x0C), Datum(8).At<float>(0, 1.0f).At<float>(4, -2.0f), "403=3f800000,c0000000"},
        {"time stamp", Timestamp(), Datum(16).At<int64_t>(0, 1).At<uint64_t>(8, 2), "504=2:1"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(FlexDecoder(GeneralFlexOf(TD(c.td), c.datum.Data())).Describe(), c.text) << c.what;

    // Arrays of variants carry a length before each complete element.
    ZbVariant* const elements[] = {held.get(), nullptr};
    // The elements are pointers, so they start at the pointer size behind the single 32-bit
    // dimension, not directly at 4.
    DSHandle const variants = Keep(NewArray<ZbVariant*>({2}, {elements[0], elements[1]}, static_cast<int32_t>(at)));
    EXPECT_EQ(FlexDecoder(GeneralFlexOf(TD(Array({-1}, Desc(0x53))), &variants)).Describe(), "[2](300=3,var())");
    // The first slot still points to the variant that held owns. Both slots, at one and two
    // pointer sizes, are cleared so that the kept handle refers to no variant when it is let go.
    zb::StoreNative<void*>(*variants + at, nullptr);
    zb::StoreNative<void*>(*variants + 2 * at, nullptr);

    TDR const wave = TD(FullWaveform(3, Num(0x0A)));
    // The datum has to be a valid default value before a variant is made of it; zeroed bytes alone
    // are just the starting point for InflateDefDataTDR.
    std::vector<uint8_t> datum(static_cast<size_t>(wave.DataSizeCore(0)), 0);
    ASSERT_EQ(InflateDefDataTDR(wave, datum.data()), mgNoErr);
    ZbVariantPtr const v = VariantTaking(wave, datum.data());
    std::string const decoded = FlexDecoder(FlexOf(v.get())).Describe();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: the marker's name, then a cluster whose first field is a time stamp.
    EXPECT_EQ(decoded.rfind("@_QL_MDT {504=", 0), 0u) << decoded;
}

// The writer's waveform marker record, flavour appended.
Bytes Marker(int16_t flavor) {
    // The string's length counts its 7 characters but not itself, and an odd length takes one zero
    // byte of padding: 2 + 4 + 7 + 1 = 14 bytes.
    Bytes const name = Cat({L16(0x0900), L32(7), Text("_QL_MDT"), {0}});
    // A cluster of a string and an Int16: 16 bytes of description, 8 for the padded "MDT" and 2
    // for the flavour, 26 in all.
    Bytes const value = Cat({L16(0x0801), L16(2), L32(6), L16(0x0900), L32(6), L16(0x0200), L32(3), Text("MDT"),
                             {0}, L16(static_cast<uint16_t>(flavor))});
    // The inner record's length is 4 + 14 = 18. The outer one is 4 + 6 + 14 + 26 = 50, and its tag
    // brings the whole marker to 52 bytes, the last two being the flavour.
    return Cat({L16(0x4002), L32(50), L16(0x4003), L32(18), name, value});
}

// Counts the positions where needle begins, overlapping ones included.
size_t Count(Bytes const& hay, Bytes const& needle) {
    size_t n = 0;
    // Adding on the left keeps the test right for a needle longer than hay; hay.size() -
    // needle.size() would wrap around to a huge unsigned number.
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        n += std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(i)) ? 1 : 0;
    return n;
}

TEST_F(VIFlexDataWriterTest, WaveformsCarryTheMarkerOnce) {
    // Three kinds of waveform type go through the same checks, each starting from its default
    // value.
    for (Bytes const& form : {FullWaveform(3, Num(0x0A)), DynamicData(), DigitalWaveform()}) {
        TDR const td = TD(form);
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
        ASSERT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
        ZbVariantPtr const v = VariantTaking(td, datum.data());
        Bytes const blob = FlexOf(v.get());
        // The flavour is taken from the type itself, so the expected marker fits whichever form is
        // being tested.
        int16_t const flavor = static_cast<int16_t>(TDRMeasureData(td.GetTDImpPtr(), 1).GetFlavor());
        // The checks below read up to blob[57]. This has to be an ASSERT, since going on with a
        // shorter blob would read past its end.
        ASSERT_GT(blob.size(), 58u);
        // The 52 marker bytes sit directly behind the 4-byte blob length, hence 4 to 56.
        EXPECT_EQ(Bytes(blob.begin() + 4, blob.begin() + 56), Marker(flavor));
        // The shift binds tighter than the bitwise or, so this puts two bytes together, low one
        // first: the cluster's own tag must follow the marker at once.
        EXPECT_EQ(blob[56] | blob[57] << 8, 0x0801);
        Bytes const marker = Marker(flavor);
        // Leaves off the two flavour bytes, so a marker of any flavour further inside the blob
        // would be counted as well.
        Bytes const prefix(marker.begin(), marker.begin() + 50);
        EXPECT_EQ(Count(blob, prefix), 1u) << "no marker inside a marked cluster";
    }
}

// The writer's scalar rows: one for each scalar code, none for any other.
TEST_F(VIFlexDataWriterTest, ScalarRowOfEveryCode) {
    // Must stay in ascending order, because the codes found are gathered in that order and the two
    // vectors are compared element by element. The gaps, such as 0x18 and 0x1F, are codes that
    // must have no row.
    std::vector<int32_t> const scalars = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                          0x0E, 0x15, 0x16, 0x17, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x20, 0x21};
    std::vector<int32_t> found;
    // Starts below zero and runs far past the largest scalar code, so the lookup also has to
    // return null for codes outside its range.
    for (int32_t code = -2; code < 0x200; ++code) {
        if (FlexScalar const* row = FlexScalarOfCode(code)) {
            EXPECT_EQ(row->code, code);
            found.push_back(code);
        }
    }
    EXPECT_EQ(found, scalars);
    EXPECT_EQ(FlexScalarOfCode(0x1A)->tag, 0x0402);
    EXPECT_TRUE(FlexScalarOfCode(0x21)->boolean);
}

// What the general writer gives one element alone, in the given mode.
Bytes ElementFlex(TDR const& elt, unsigned char* datum, int32_t mode) {
    // The writer gets the address of this cursor and may move it, so the datum's own address stays
    // in datum for the second pass.
    unsigned char* cursor = datum;
    // First pass: without an output pointer the writer just returns the size. A null datum is
    // passed on as no data at all, which suits the type mode.
    int32_t const size = FlattenToVIFlexData(nullptr, &elt, datum ? &cursor : nullptr, nullptr, mode, 1, -1);
    // A refused write returns -1, which would become an enormous size if cast directly.
    Bytes out(static_cast<size_t>(std::max(size, 0)));
    unsigned char* o = out.data();
    // Both passes must read from the same place, otherwise the second would start where the first
    // one stopped.
    cursor = datum;
    EXPECT_EQ(FlattenToVIFlexData(nullptr, &elt, datum ? &cursor : nullptr, &o, mode, 1, -1), size);
    return out;
}

// Scalars inside a cluster are written as the general writer writes each
// alone: its entry after the entry's length, its value padded in its turn.
TEST_F(VIFlexDataWriterTest, ClusterScalarsAsEachAlone) {
    Bytes const scalars[] = {Num(0x01), Num(0x02), Num(0x03), Num(0x04), Num(0x05), Num(0x06), Num(0x07), Num(0x08),
                             Num(0x09), Num(0x0A), Num(0x0B), Num(0x0C), Num(0x0D), Num(0x0E), Bool(),
                             Desc(0x19, kUnits), Desc(0x15, kEnumItems)};
    for (Bytes const& scalar : scalars) {
        // The scalar stands once behind a UInt8 and once behind an Int16, so it is met at
        // different places in datum and blob. The String at the end makes the cluster more than a
        // plain run of scalars.
        Bytes const fields[] = {Num(0x05), scalar, Num(0x02), scalar, String()};
        TDR const td = TD(Cluster(std::vector<Bytes>(std::begin(fields), std::end(fields))));
        std::vector<unsigned char> datum(static_cast<size_t>(td.DataSizeCore(0)) + 16);
        unsigned char* const base = datum.data();
        // Gives neighbouring bytes different values (3, 32, 61, ...), so a value read at a wrong
        // offset or with a wrong width shows up in the comparison.
        for (size_t i = 0; i < datum.size(); ++i)
            base[i] = static_cast<unsigned char>(i * 29 + 3);
        std::vector<int32_t> offsets;
        // Collects the offset of each field in order; the String's is therefore the last.
        VisitElts(td, NumElts(td), false, [&](TDR const&, int32_t offset) {
            offsets.push_back(offset);
            return 0;
        });
        // The pattern bytes are no valid handle. A null one stands for the empty string and keeps
        // the writer from following a wild pointer.
        zb::StoreNative<void*>(base + offsets.back(), nullptr);
        // All descriptions come first and all values after them, so the two are gathered
        // separately and joined at the end.
        Bytes entries = Cat({L16(0x0801), L16(static_cast<uint32_t>(offsets.size()))});
        Bytes values;
        for (size_t i = 0; i < offsets.size(); ++i) {
            TDR const elt = EltAt(td, static_cast<int32_t>(i));
            // 0x8000 asks for the type and needs no datum; 0x4000 below asks for the value. The
            // other mode bits are the same in both calls.
            Bytes const entry = ElementFlex(elt, nullptr, 0x8000 | 0x2000 | 0x0100);
            // The length in front of an entry counts its own 4 bytes: an Int32, whose entry is a
            // bare 2-byte tag, gets 6.
            entries = Cat({entries, L32(static_cast<uint32_t>(4 + entry.size())), entry});
            values = Cat({values, ElementFlex(elt, base + offsets[i], 0x4000 | 0x2000 | 0x0100)});
        }
        EXPECT_EQ(GeneralFlexOf(td, base), Blob(Cat({entries, values}))) << FlatOf(td).size();
    }
}

// Clusters of scalars alone are written from rows made once per type: each
// write, the first and the later ones, gives what each element gives alone,
// also for a datum whose start is aligned for 4 bytes only.
TEST_F(VIFlexDataWriterTest, ClustersOfScalarsOnlyAsEachAlone) {
    // The first row repeats its four types, the others mix widths, Booleans, complex numbers,
    // units and enumerations. None holds a string, array or variant, so the pattern bytes need no
    // pointer cleared.
    std::vector<std::vector<Bytes>> const clusters = {
        {Num(0x03), Num(0x0A), Num(0x05), Num(0x02), Num(0x03), Num(0x0A), Num(0x05), Num(0x02)},
        {Bool(), Num(0x0B), Num(0x0C), Num(0x05), Num(0x0D), Num(0x0E), Num(0x09)},
        {Num(0x05), Desc(0x19, kUnits), Desc(0x15, kEnumItems), Num(0x01), Num(0x04)},
        {Num(0x02), Num(0x03), Num(0x01)},
    };
    for (std::vector<Bytes> const& fields : clusters) {
        TDR const td = TD(Cluster(fields));
        for (size_t const shift : {size_t{0}, size_t{4}}) {
            // The spare 32 bytes leave room for the shift and for moving the start up to the
            // type's alignment.
            std::vector<unsigned char> datum(static_cast<size_t>(td.DataSizeCore(0)) + 32);
            for (size_t i = 0; i < datum.size(); ++i)
                datum[i] = static_cast<unsigned char>(i * 29 + 3);
            unsigned char* const base = datum.data() + shift;
            // The writer is handed base, but the fields are expected at their offsets from the
            // aligned start. For a cluster with 8-byte fields and a shift of 4 the two addresses
            // can differ, so the expected values are taken from start.
            unsigned char* const start = AlignedFor(td, base);
            Bytes entries = Cat({L16(0x0801), L16(static_cast<uint32_t>(fields.size()))});
            Bytes values;
            VisitElts(td, NumElts(td), false, [&](TDR const& elt, int32_t offset) {
                Bytes const entry = ElementFlex(elt, nullptr, 0x8000 | 0x2000 | 0x0100);
                entries = Cat({entries, L32(static_cast<uint32_t>(4 + entry.size())), entry});
                values = Cat({values, ElementFlex(elt, start + offset, 0x4000 | 0x2000 | 0x0100)});
                return 0;
            });
            // The same type object is written twice against one expectation, so rows kept from the
            // first write must serve the second unchanged.
            for (int write = 0; write < 2; ++write)
                EXPECT_EQ(GeneralFlexOf(td, base), Blob(Cat({entries, values})))
                    << fields.size() << " fields, shift " << shift << ", write " << write;
        }
    }
}

TEST_F(VIFlexDataWriterTest, MarkedAgainBelowAnUnmarkedOne) {
    // A waveform at depth 0, one inside its cluster (unmarked) and one inside
    // that (marked again).
    Bytes const inner = MeasureData(5, Cluster({I32()}));
    Bytes const middle = MeasureData(3, Cluster({inner}));
    Bytes const outer = MeasureData(2, Cluster({middle}));
    TDR const td = FromFlat(outer);
    if (td.IsEmpty())
        GTEST_SKIP() << "these carrying clusters are not accepted";
    int32_t size = 0;
    TDR const* type = &td;
    // Type mode at depth 0, first for the size and then into a buffer of exactly that size; no
    // datum is needed to see the markers.
    size = FlattenToVIFlexData(nullptr, type, nullptr, nullptr, 0x8000 | 0x2000, 0, -1);
    ASSERT_GT(size, 0);
    Bytes out(static_cast<size_t>(size));
    unsigned char* o = out.data();
    ASSERT_EQ(FlattenToVIFlexData(nullptr, type, nullptr, &o, 0x8000 | 0x2000, 0, -1), size);
    Bytes const marker = Marker(2);
    // Cut before the flavour, so the 2 given to Marker plays no part and markers of all three
    // waveforms would match.
    Bytes const prefix(marker.begin(), marker.begin() + 50);
    // Outer and inner are marked, middle is not: 2 out of 3.
    EXPECT_EQ(Count(out, prefix), 2u);
}

TEST_F(VIFlexDataWriterTest, NestedVariantAttributesLastFirst) {
    int32_t const seven = 7;
    ZbVariantPtr const inner = VariantOf(TD(I32()), &seven);
    for (char const* name : {"alpha", "beta"}) {
        // The first letter serves as the value, 97 for "alpha" and 98 for "beta", which tells the
        // two records apart.
        int32_t const value = name[0];
        ASSERT_EQ(inner->SetAttribute(ZBSubString(name), &value, TD(I32()), nullptr, 0), mgNoErr);
    }
    // The attributes belong to inner. Writing outer, which holds it directly, must put them in
    // front of inner's contents.
    ZbVariant* held = inner.get();
    ZbVariantPtr const outer = VariantOf(TD(Desc(0x53)), &held);
    // Builds one attribute record: a name part, then the value item. For "alpha" the name item is
    // 2 + 4 + 5 + 1 = 12 bytes, the name part 18 with the length 16, and the record 30 with the
    // length 28. "beta" has an even length and takes no padding, which gives 28 bytes.
    auto record = [](std::string const& name, int32_t value) {
        Bytes const nameItem = Cat({L16(0x0900), L32(static_cast<uint32_t>(name.size())), Text(name),
                                    name.size() % 2 ? Bytes{0} : Bytes{}});
        Bytes const valueItem = Cat({L16(0x0300), L32(static_cast<uint32_t>(value))});
        Bytes const namePart = Cat({L16(0x4003), L32(static_cast<uint32_t>(4 + nameItem.size())), nameItem});
        return Cat({L16(0x4002), L32(static_cast<uint32_t>(4 + namePart.size() + valueItem.size())), namePart,
                    valueItem});
    };
    Bytes const expected = Blob(Cat({record("beta", 'b'), record("alpha", 'a'), L16(0x0300), L32(7)}));
    EXPECT_EQ(FlexOf(outer.get()), expected);
    MgErr err = 0;
    // Reading the same bytes back must put both attributes on the variant that holds the 7.
    ZbVariantPtr const back = ReadFlex(expected, &err);
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(back->AttributeCount(), 2);
    int32_t value = 0;
    EXPECT_EQ(back->GetAttribute(ZBSubString("beta"), &value, TD(I32()), 0), mgNoErr);
    EXPECT_EQ(value, 'b');
}

TEST_F(VIFlexDataWriterTest, MoreThan31DimensionsRefused) {
    // The type itself can be built with 32 dimensions, so the refusal below comes from the writer
    // and not from an empty type.
    TDRArray const deep(32, TD(I32()));
    ASSERT_FALSE(deep.IsEmpty());
    TDR const td = deep;
    CapturedReports reports;
    EXPECT_EQ(FlattenToVIFlexData(nullptr, &td, nullptr, nullptr, 0x8000, 0, -1), -1);
    EXPECT_TRUE(reports.contains("ZbVariantFlattenHelper: nDims too large."));
    // 31 is still accepted, which fixes the limit from both sides.
    TDRArray const most(31, TD(I32()));
    TDR const ok = most;
    EXPECT_GT(FlattenToVIFlexData(nullptr, &ok, nullptr, nullptr, 0x8000, 0, -1), 0);
}

TEST_F(VIFlexDataWriterTest, ValueWithoutDataRefused) {
    TDR const td = TD(I32());
    CapturedReports reports;
    // Value mode without a datum must fail already in the size pass, with -1 and a report.
    EXPECT_EQ(FlattenToVIFlexData(nullptr, &td, nullptr, nullptr, 0x4000, 0, -1), -1);
    EXPECT_TRUE(reports.contains("Bad params. How can we add data if no data is given?"));
    // A new variant has no contents, so there is nothing to write and the error code is checked
    // instead of bytes.
    ZbVariantPtr const empty(NewZbVariant());
    MgErr err = 0;
    FlexOf(empty.get(), &err);
    EXPECT_EQ(err, 42);
}

TEST_F(VIFlexDataWriterTest, FastRouteEqualsGeneralWriter) {
    std::vector<Bytes> types;
    for (uint8_t code : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A})
        types.push_back(Num(code));
    types.push_back(Desc(0x15, kEnumItems));
    types.push_back(Desc(0x17, kEnumItems));
    types.push_back(Desc(0x1A, kUnits));
    // Remembered before the arrays are added, since the loop below appends to the vector it reads
    // from. 13 scalar types give 13 arrays, and Boolean and String bring the list to 28.
    size_t const scalars = types.size();
    for (size_t i = 0; i < scalars; ++i)
        types.push_back(Array({-1}, types[i]));
    types.push_back(Bool());
    types.push_back(String());
    FlexGenerator gen(7);
    for (Bytes const& form : types) {
        TDR const td = TD(form);
        for (int round = 0; round < 4; ++round) {
            std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
            // Fill works on a datum that already holds valid default values, handles included.
            ASSERT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
            gen.Fill(td, datum.data(), 0);
            ZbVariantPtr const v = VariantOf(td, datum.data());
            // The datum is released before the variant is written, so the variant must not depend
            // on it any more.
            DeflateDataTDR(td, datum.data());
            Bytes const fast = FlexOf(v.get());
            // Two failed writes would both be empty and compare equal, so an empty result has to
            // fail on its own.
            EXPECT_FALSE(fast.empty());
            EXPECT_EQ(fast, GeneralFlexOf(v.get())) << std::hex << int(td.GetTypeCode());
        }
    }
}

TEST_F(VIFlexDataWriterTest, NullPathWritesTheEmptyBlock) {
    size_t const at = sizeof(void*);
    TDR const td = TD(Cluster({Desc(0x32, U32(0xFFFFFFFF)), I32()}));
    Datum const datum = Datum(2 * at).At<void*>(0, nullptr).At<int32_t>(at, 9);
    Bytes const blob = GeneralFlexOf(td, datum.Data());
    // The null path takes 4 zero bytes as its value, and the Int32 9 follows directly. With the
    // 4-byte length and 16 bytes of description the blob is 28 bytes long.
    EXPECT_EQ(blob, Blob(Cat({L16(0x0801), L16(2), L32(6), L16(0x0905), L32(6), L16(0x0300), L16(0), L16(0),
                              L32(9)})));
    MgErr err = 0;
    // The reader must accept that empty path too; just the error code is checked, not the
    // contents.
    ZbVariantPtr const back = ReadFlex(blob, &err);
    EXPECT_EQ(err, mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
