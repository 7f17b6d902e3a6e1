// Stepping over the tags of VI flex data: the size of each kind of item, the
// records of attributes and of the waveform marker in written blobs, and
// bytes that end early or hold lengths that do not fit.
#include <gtest/gtest.h>

#include "data/support/VIFlexTestSupport.h"
#include "data/variant/VIFlexFormat.h"
#include "data/viflex/VIFlexNavigation.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flextest;

using VIFlexNavigationTest = VIFlexTest;

// The result points into b without copying, from its first byte to one past its last, so b must
// outlive it.
VIFlexBytes Over(Bytes const& b) {
    return {b.data(), b.data() + b.size()};
}

// Pins down which bytes belong to an item. A record is its 2-byte tag plus a length that counts
// itself (2 + 8 = 10), an array or cluster is its whole description (2 + 2 + 6 = 10 for one
// entry), and a scalar or string is the bare tag, its value not counted.
TEST_F(VIFlexNavigationTest, ItemSizes) {
    struct Case {
        char const* what;
        Bytes bytes;
        size_t at;
        // Zero stands for an item that cannot be measured. The length 0xFFFFFFFE must end here
        // too, although adding the 2 tag bytes in 32 bits would wrap around to 0.
        uint32_t size;
        // Tells bad numbers from short data: a tag number above 8190 or an unknown kind is
        // reported, while cut-off bytes, lengths that do not fit and odd offsets give 0 silently.
        // A number above 8190 still yields its size.
        bool reported;
    } const cases[] = {
        {"a record", Cat({L16(0x4005), L32(8), L16(0x8001), L16(0x0300)}), 0, 10, false},
        {"a bare marker", L16(0x8003), 0, 2, false},
        {"a scalar type tag", Cat({L16(0x0300), L32(5)}), 0, 2, false},
        {"a string type tag", Cat({L16(0x0900), L32(0)}), 0, 2, false},
        {"an array type description", Cat({L16(0x0800), L16(1), L32(6), L16(0x0300)}), 0, 10, false},
        {"a cluster type description", Cat({L16(0x0801), L16(2), L32(6), L16(0x0300), L32(6), L16(0x0900)}), 0, 16,
         false},
        {"an empty cluster", Cat({L16(0x0801), L16(0)}), 0, 4, false},
        {"the largest tag number", L16(0x1FFE), 0, 2, false},
        {"a tag number above 8190", L16(0x1FFF), 0, 2, true},
        {"a record number above 8190", Cat({L16(0x5FFF), L32(4)}), 0, 6, true},
        {"kind 0x2000", L16(0x2001), 0, 0, true},
        {"kind 0xE000", Cat({L16(0xE002), L32(4)}), 0, 0, true},
        {"a record past the end", Cat({L16(0x4002), L32(20), L16(0)}), 0, 0, false},
        {"a record length cut short", Cat({L16(0x4002), L16(6)}), 0, 0, false},
        {"a record length below 4", Cat({L16(0x4002), L32(2)}), 0, 0, false},
        {"a record length near 4 GB", Cat({L16(0x4002), L32(0xFFFFFFFE)}), 0, 0, false},
        {"an array without its length", Cat({L16(0x0800), L16(1)}), 0, 0, false},
        {"an array block past the end", Cat({L16(0x0800), L16(1), L32(100), L16(0x0300)}), 0, 0, false},
        {"an array block length below 4", Cat({L16(0x0800), L16(1), L32(3), L16(0x0300)}), 0, 0, false},
        {"a cluster without its count", L16(0x0801), 0, 0, false},
        {"a cluster element missing", Cat({L16(0x0801), L16(2), L32(6), L16(0x0300)}), 0, 0, false},
        {"a cluster element past the end", Cat({L16(0x0801), L16(1), L32(0xFFFFFFF0), L16(0x0300)}), 0, 0, false},
        {"a cluster element length below 4", Cat({L16(0x0801), L16(1), L32(0)}), 0, 0, false},
        {"a cluster element at an odd offset", Cat({L16(0x0801), L16(2), L32(5), {0}, L32(6), L16(0x0300)}), 0, 0,
         false},
        {"a tag at an odd offset", Cat({{0}, L16(0x0300), {0}}), 1, 0, false},
        {"a tag cut short", Cat({L16(0x0300), {0x00}}), 2, 0, false},
        {"no tag at the end", L16(0x0300), 2, 0, false},
        {"a record inside the bytes", Cat({L16(0x0300), L16(0x4002), L32(4), L16(0x0300)}), 2, 6, false},
    };
    for (Case const& c : cases) {
        // Made anew for each case, so a report from one row cannot count for the next.
        CapturedReports reports;
        VIFlexBytes const bytes = Over(c.bytes);
        EXPECT_EQ(VIFlexDataItemSize(bytes, bytes.begin + c.at), c.size) << c.what;
        EXPECT_EQ(reports.count(kDWarnInternal) > 0, c.reported) << c.what;
    }
    // An empty range with null pointers is accepted as input and measures 0.
    EXPECT_EQ(VIFlexDataItemSize({nullptr, nullptr}, nullptr), 0u);
}

// A blob of the Int32 5 carrying the attributes "alpha" = 1 and "beta" = 2.
Bytes AttributedBlob() {
    int32_t const five = 5;
    ZbVariantPtr const inner = VariantOf(TD(I32()), &five);
    // "alpha" is set first and "beta" last. The writer puts the last attribute first, so "beta"
    // leads in the blob.
    for (auto const& [name, value] : {std::pair{"alpha", 1}, std::pair{"beta", 2}})
        EXPECT_EQ(inner->SetAttribute(ZBSubString(name), &value, TD(I32()), nullptr, 0), mgNoErr);
    // Wrapping the variant in another one is what brings its attributes into the blob as records.
    ZbVariant* held = inner.get();
    ZbVariantPtr const outer = VariantOf(TD(Desc(0x53)), &held);
    return FlexOf(outer.get());
}

// The text of the string item at p.
std::string StringAt(unsigned char const* p) {
    // p must point to a complete string item, as no end is checked here: 2 bytes of tag, 4 of
    // length, then the text at 6. The length leaves out padding, so none ends up in the result.
    EXPECT_EQ(viflex::LoadU16(p), viflex::kStringTag);
    return std::string(reinterpret_cast<char const*>(p + 6), viflex::LoadU32(p + 2));
}

// Walks a blob of 68 bytes: the length at 0, the "beta" record at 4 (28 bytes), the "alpha" record
// at 32 (30 bytes), the Int32 tag at 62 and its value at 64.
TEST_F(VIFlexNavigationTest, AttributeRecordsOfAWrittenBlob) {
    Bytes const blob = AttributedBlob();
    ASSERT_FALSE(blob.empty());
    VIFlexBytes const bytes = Over(blob);
    unsigned char const* const item = bytes.begin + 4;

    // Last attribute first, then the other, then the contents' type.
    unsigned char const* const first = VIFlexDataFindRecord(bytes, item, 2);
    // A search that starts on a matching record returns that record and does not move on to the
    // next.
    ASSERT_EQ(first, item);
    uint16_t tag = 0;
    // Moves over the whole record, nested name part included, and hands back the tag found behind
    // it.
    unsigned char const* const second = VIFlexDataNextTag(bytes, first, &tag);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tag, viflex::kAttrRecordTag);
    EXPECT_EQ(VIFlexDataFindRecord(bytes, second, 2), second);
    unsigned char const* const type = VIFlexDataNextTag(bytes, second, &tag);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(tag, viflex::kInt32Tag);
    EXPECT_EQ(viflex::LoadU32(type + 2), 5u);
    // Tag and value take 6 bytes, so nothing may be left over after the contents.
    EXPECT_EQ(type + 6, bytes.end);

    // Each record: its name part, then its value item.
    struct Expected {
        unsigned char const* record;
        char const* name;
        uint32_t value;
    } const records[] = {{first, "beta", 2}, {second, "alpha", 1}};
    for (Expected const& r : records) {
        // A body starts at the record's length field, 2 bytes behind its tag, and not behind the
        // length.
        unsigned char const* const body = VIFlexDataFindRecordBody(bytes, r.record, 2);
        ASSERT_EQ(body, r.record + 2) << r.name;
        // The name part is a record of its own inside the outer one. It begins after the outer
        // length, at body + 4, so its body lies at body + 6.
        unsigned char const* const namePart = VIFlexDataFindRecordBody(bytes, body + 4, 3);
        ASSERT_EQ(namePart, body + 6) << r.name;
        EXPECT_EQ(StringAt(namePart + 4), r.name);
        // Takes the length field of the record and steps over the records inside it up to the
        // first type tag, here the value's. For "beta" that is offset 26, and 26 + 6 = 32 is where
        // "alpha" begins.
        unsigned char const* const value = VIFlexDataSkipRecords(bytes, body);
        ASSERT_NE(value, nullptr) << r.name;
        EXPECT_EQ(viflex::LoadU16(value), viflex::kInt32Tag) << r.name;
        EXPECT_EQ(viflex::LoadU32(value + 2), r.value) << r.name;
        EXPECT_EQ(value + 6, r.record + VIFlexDataItemSize(bytes, r.record)) << r.name << ": the record's end";
    }

    // Records of other numbers are stepped over up to the type tag.
    EXPECT_EQ(VIFlexDataFindRecord(bytes, item, 3), nullptr);
    EXPECT_EQ(VIFlexDataFindRecordBody(bytes, item, 7), nullptr);
    EXPECT_EQ(VIFlexDataFindRecord(bytes, type, 2), nullptr) << "the type tag comes first";
}

TEST_F(VIFlexNavigationTest, TheWaveformMarker) {
    TDR const wave = MDTTDRFromFlavor(3);
    ASSERT_FALSE(wave.IsEmpty());
    std::vector<uint8_t> datum(static_cast<size_t>(wave.DataSizeCore(0)) + 8, 0);
    ASSERT_EQ(InflateDefDataTDR(wave, datum.data()), mgNoErr);
    Bytes const blob = GeneralFlexOf(wave, datum.data());
    DeflateDataTDR(wave, datum.data());
    // Makes sure there is something behind the marker, since the last check reads the tag that
    // follows it.
    ASSERT_GT(blob.size(), 4u + viflex::kMDTMarkerSize);
    VIFlexBytes const bytes = Over(blob);
    unsigned char const* const marker = bytes.begin + 4;

    // The length 50 in the marker plus its 2-byte tag must agree with the constant.
    EXPECT_EQ(VIFlexDataItemSize(bytes, marker), static_cast<uint32_t>(viflex::kMDTMarkerSize));
    EXPECT_EQ(VIFlexDataFindRecord(bytes, marker, 2), marker);
    // The marker's value: the cluster of "MDT" and the flavour, at 26.
    EXPECT_EQ(VIFlexDataSkipRecords(bytes, marker + 2), marker + 26);
    // Just the description is measured: 4 bytes of tag and count and two entries of 6. The text
    // and the flavour behind it are not part of the item.
    EXPECT_EQ(VIFlexDataItemSize(bytes, marker + 26), 16u);
    // Its name part holds "_QL_MDT".
    EXPECT_EQ(StringAt(VIFlexDataFindRecordBody(bytes, marker + 6, 3) + 4), viflex::kMDTName);
    uint16_t tag = 0;
    unsigned char const* const cluster = VIFlexDataNextTag(bytes, marker, &tag);
    EXPECT_EQ(cluster, marker + viflex::kMDTMarkerSize);
    EXPECT_EQ(tag, viflex::kClusterTag);
}

TEST_F(VIFlexNavigationTest, TypeDescriptionsMeasureAsWritten) {
    // For every generated type, the records and the type description in
    // front of the value take what the writer's type pass writes.
    FlexGenerator gen(112);
    // Counts the rounds that got as far as the comparison, as some are skipped.
    int measured = 0;
    for (int round = 0; round < 300; ++round) {
        TDR const td = FromFlat(gen.Type(0));
        ASSERT_FALSE(td.IsEmpty());
        // A variant held directly is written as its own contents, so the blob does not begin with
        // a description that follows from td alone.
        if (td.GetTypeCode() == 0x53)
            continue;
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
        ASSERT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
        gen.Fill(td, datum.data(), 0);
        Bytes const blob = GeneralFlexOf(td, datum.data());
        DeflateDataTDR(td, datum.data());
        ASSERT_FALSE(blob.empty()) << round;
        // The size pass in type mode gives the number to compare with; it covers a waveform's
        // marker as well as the description.
        int32_t const typeBytes = FlattenToVIFlexData(nullptr, &td, nullptr, nullptr, viflex::kTypeMode, 0, -1);
        ASSERT_GT(typeBytes, 0) << round;
        VIFlexBytes const bytes = Over(blob);
        unsigned char const* p = bytes.begin + 4;
        uint16_t tag = viflex::LoadU16(p);
        // Type tags have none of the kind bits set, so the loop steps over records and markers and
        // leaves p on the description itself.
        while ((tag & viflex::kKindMask) != 0) {
            p = VIFlexDataNextTag(bytes, p, &tag);
            ASSERT_NE(p, nullptr) << round;
        }
        uint32_t const size = VIFlexDataItemSize(bytes, p);
        // Distance walked plus description: an Int32 gives 0 + 2, a waveform has the 52 marker
        // bytes in front of its cluster.
        EXPECT_EQ(static_cast<int32_t>(p + size - (bytes.begin + 4)), typeBytes)
            << round << " " << ::testing::PrintToString(blob);
        ++measured;
    }
    // Keeps the test from passing with hardly anything compared, should the generator produce
    // mostly variants.
    EXPECT_GT(measured, 200);
}

TEST_F(VIFlexNavigationTest, RecordsAndMarkersStepped) {
    Bytes const name = Cat({L16(0x0900), L32(1), Text("k"), {0}});
    Bytes const value = Cat({L16(0x0300), L32(42)});
    // The lengths are 4 + 6 + 8 + 6 = 24 outside and 4 + 8 = 12 inside, which makes the record 26
    // bytes long.
    Bytes const attribute = Cat({L16(0x4002), L32(static_cast<uint32_t>(4 + 6 + name.size() + value.size())),
                                 L16(0x4003), L32(static_cast<uint32_t>(4 + name.size())), name, value});
    Bytes const other = Cat({L16(0x4009), L32(6), L16(0x8000)});
    // Layout: a marker at 0, record 9 at 2, a marker at 10, the attribute at 12 and the type tag
    // at 38. The second marker carries the number 2 as well, so a search for record 2 must look at
    // the kind and not stop at 10.
    Bytes const blob = Cat({L16(0x8001), other, L16(0x8002), attribute, L16(0x0300), L32(5)});
    VIFlexBytes const bytes = Over(blob);
    struct Case {
        char const* what;
        int32_t number;
        ptrdiff_t found;  // -1: none
    } const cases[] = {
        {"the attribute, past markers and another record", 2, 2 + 8 + 2},
        {"the other record, past a marker", 9, 2},
        {"a number that is not there", 3, -1},
        {"record number 0", 0, -1},
        {"the largest record number", 8191, -1},
    };
    for (Case const& c : cases) {
        unsigned char const* const found = VIFlexDataFindRecord(bytes, bytes.begin, c.number);
        EXPECT_EQ(found ? found - bytes.begin : -1, c.found) << c.what;
        unsigned char const* const body = VIFlexDataFindRecordBody(bytes, bytes.begin, c.number);
        // The body search must agree with the record search and point 2 bytes further, at the
        // length field.
        EXPECT_EQ(body ? body - bytes.begin : -1, c.found < 0 ? -1 : c.found + 2) << c.what;
    }
    // The record 9 holds only a marker: no type tag inside it.
    EXPECT_EQ(VIFlexDataSkipRecords(bytes, bytes.begin + 4), nullptr);
    // The attribute holds its name part and then the value.
    EXPECT_EQ(VIFlexDataSkipRecords(bytes, bytes.begin + 14), bytes.begin + 12 + attribute.size() - value.size());
    // A number has to fit below the kind bits, so 8191 is still searched for silently. 8192
    // reaches into those bits, and 0x4002 is a whole tag where a number is expected; each gives
    // null and exactly one report.
    for (int32_t number : {-1, 8192, 0x4002}) {
        CapturedReports reports;
        EXPECT_EQ(VIFlexDataFindRecord(bytes, bytes.begin, number), nullptr) << number;
        EXPECT_EQ(reports.count(kDWarnInternal), 1u) << number;
    }
}

TEST_F(VIFlexNavigationTest, BytesThatEndEarly) {
    Bytes const name = Cat({L16(0x0900), L32(1), Text("k"), {0}});
    Bytes const attribute =
        Cat({L16(0x4002), L32(static_cast<uint32_t>(4 + 6 + name.size() + 6)), L16(0x4003),
             L32(static_cast<uint32_t>(4 + name.size())), name, L16(0x0300), L32(42)});
    // The attribute takes 26 bytes and the Int32 item 6, so whole is 32 bytes long and the cuts
    // run from 2 to 31.
    Bytes const whole = Cat({attribute, L16(0x0300), L32(5)});
    // Every cut of the bytes, in a copy of exactly that length: nothing is
    // found past the cut, and nothing is read there.
    for (size_t cut = 2; cut < whole.size(); ++cut) {
        // With no spare bytes behind the cut, a read past it leaves the vector's elements, where a
        // memory checker can notice it.
        Bytes const part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
        VIFlexBytes const bytes = Over(part);
        bool const recordWhole = cut >= attribute.size();
        // Stepping to the next tag needs the 26 bytes of the record and the 2 of that tag; the
        // value behind it may be missing.
        bool const typeTagThere = cut >= attribute.size() + 2;
        EXPECT_EQ(VIFlexDataItemSize(bytes, bytes.begin) != 0, recordWhole) << cut;
        EXPECT_EQ(VIFlexDataNextTag(bytes, bytes.begin, nullptr) != nullptr, typeTagThere) << cut;
        // Finding a record takes no more than its tag, so this holds from the first cut on, even
        // where the record's length is cut off.
        EXPECT_EQ(VIFlexDataFindRecord(bytes, bytes.begin, 2) != nullptr, cut >= 2) << cut;
        EXPECT_EQ(VIFlexDataFindRecord(bytes, bytes.begin, 5) != nullptr, false) << cut;
        // The value's tag lies at 20, yet it is not given out before all 26 bytes are there: a
        // record that does not fit is refused as a whole.
        EXPECT_EQ(VIFlexDataSkipRecords(bytes, bytes.begin + 2) != nullptr, recordWhole) << cut;
    }
    // A length field that points outside the bytes, or lies at an odd offset.
    VIFlexBytes const bytes = Over(whole);
    // Two bytes before the end there is no room for a 4-byte length.
    EXPECT_EQ(VIFlexDataSkipRecords(bytes, bytes.end - 2), nullptr);
    EXPECT_EQ(VIFlexDataSkipRecords(bytes, bytes.begin + 3), nullptr);
    EXPECT_EQ(VIFlexDataSkipRecords(bytes, nullptr), nullptr);
    EXPECT_EQ(VIFlexDataNextTag(bytes, bytes.begin + 1, nullptr), nullptr);
    // The end is a valid position but holds no tag, so the search gives null there.
    EXPECT_EQ(VIFlexDataFindRecord(bytes, bytes.end, 2), nullptr);
}

}  // namespace ZB_FILE_LOCAL
