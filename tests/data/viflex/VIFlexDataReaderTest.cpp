// The bounded VI flex-data reader: the mapping of tags, waveforms and
// records, round trips of generated data, and blobs that must fail cleanly.
#include <gtest/gtest.h>

#include "data/support/VIFlexTestSupport.h"
#include "data/variant/VIFlexFormat.h"
#include "data/viflex/VIFlexScalars.h"
#include "support/CapturedReports.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

namespace ZB_FILE_LOCAL {

using namespace flextest;

using VIFlexDataReaderTest = VIFlexTest;

TEST_F(VIFlexDataReaderTest, TagsMapToTypes) {
    struct Case {
        char const* what;
        // Begins with a 32-bit total that includes its own four bytes. The first blob is written
        // out by hand: total 8, tag 0x0102 with the low byte first, one value byte and one pad
        // byte that keeps the length even.
        Bytes blob;
        uint8_t code;
        Bytes value;  // the native datum, or empty when not compared
    } const cases[] = {
        {"Boolean true", {0x08, 0, 0, 0, 0x02, 0x01, 0xFF, 0x00}, 0x21, {1}},
        {"Boolean nonzero", {0x08, 0, 0, 0, 0x02, 0x01, 0x07, 0x00}, 0x21, {1}},
        {"16-bit Boolean", Blob(Cat({L16(0x0202), L16(1)})), 0x20, {}},
        {"Int16", Blob(Cat({L16(0x0200), L16(0xFFFE)})), 0x02, {}},
        {"empty marker at the top", Blob(Cat({L16(0x0305), L32(0)})), 0x03, {0, 0, 0, 0}},
        {"0x0306 as Int32", Blob(Cat({L16(0x0306), L32(0)})), 0x03, {0, 0, 0, 0}},
        {"0x0404 as Float64", Blob(Cat({L16(0x0404), L64(0)})), 0x0A, {}},
        {"void", Blob(L16(0x0001)), 0x00, {}},
    };
    for (Case const& c : cases) {
        MgErr err = 0;
        ZbVariantPtr const v = ReadFlex(c.blob, &err);
        // A void item carries no data, and the reader refuses it at the top level. The expected
        // code 0x00 marks this row.
        if (c.code == 0x00) {
            EXPECT_EQ(err, mgArgErr) << c.what << ": an item without data";
            continue;
        }
        ASSERT_EQ(err, mgNoErr) << c.what;
        EXPECT_EQ(v->GetType().GetTypeCode(), c.code) << c.what;
        if (!c.value.empty()) {
            // Compares just as many bytes as the table gives. For the Booleans this shows that
            // 0xFF and 0x07 are both stored as 1.
            EXPECT_EQ(std::memcmp(v->GetData(), c.value.data(), c.value.size()), 0) << c.what;
        }
    }
}

TEST_F(VIFlexDataReaderTest, TextsAndEmptyVariants) {
    MgErr err = 0;
    // Two 16-bit units. One byte of each is kept: 0x0041 gives A, and 0x0142 loses its high byte
    // and gives 0x42, B.
    ZbVariantPtr const wide = ReadFlex(Blob(Cat({L16(0x0A00), L32(2), L16(0x0041), L16(0x0142)})), &err);
    ASSERT_EQ(err, mgNoErr);
    auto const h = zb::LoadNative<LStrHandle>(wide->GetData());
    ASSERT_TRUE(h);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)), "AB");

    // This tag has a fixed size of 16 bytes, so the blob holds no count, yet the resulting string
    // needs one.
    ZbVariantPtr const s16 = ReadFlex(Blob(Cat({L16(0x0502), Text("0123456789abcdef")})), &err);
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ((*zb::LoadNative<LStrHandle>(s16->GetData()))->cnt, 16);

    // {Variant, UInt8[3], Int16}: the empty variant reads as null and the
    // odd array is followed by its pad before the Int16.
    Bytes const blob = Blob(Cat({L16(0x0801), L16(3), L32(6), L16(0x0902), L32(14), L16(0x0800), L16(1), L32(6),
                                 L16(0x0101), L32(6), L16(0x0200), L32(10), L16(0x0305), L32(0), L32(3), {1, 2, 3, 0},
                                 L16(0xFFFF)}));
    ZbVariantPtr const c = ReadFlex(blob, &err);
    ASSERT_EQ(err, mgNoErr);
    TDR const& t = c->GetType();
    ASSERT_EQ(NumElts(t), 3);
    auto const* d = static_cast<unsigned char const*>(c->GetData());
    EXPECT_EQ(zb::LoadNative<ZbVariant*>(d), nullptr);
    // The variant pointer and the array handle come first, so the Int16 starts behind two
    // pointers, at offset 16 in a 64-bit build.
    int32_t const last = EltAt(t, 2).AlignDatumCore(2 * static_cast<int32_t>(sizeof(void*)), 0);
    EXPECT_EQ(zb::LoadNative<int16_t>(d + last), -1);
}

// An array count is normally limited by the bytes that are left. Here six elements need 0 bytes,
// so that limit must not refuse them.
TEST_F(VIFlexDataReaderTest, ArraysOfValuelessElements) {
    // Six empty clusters take no bytes: the writer's blob reads back.
    Bytes const blob = Blob(Cat({L16(0x0800), L16(1), L32(8), L16(0x0801), L16(0), L32(6)}));
    MgErr err = 0;
    ZbVariantPtr const v = ReadFlex(blob, &err);
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(FlexOf(v.get()), blob);
}

// Writes a default waveform and then overwrites its flavor, so that a flavor the writer would not
// produce can be tested too.
Bytes WaveformBlob(int16_t flavor) {
    TDR const td = TD(FullWaveform(3, Num(0x0A)));
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
    EXPECT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
    ZbVariantPtr const v = VariantTaking(td, datum.data());
    Bytes blob = FlexOf(v.get());
    // The flavor is a 16-bit number with the low byte first. Its position is counted from the
    // start of the blob and holds for exactly this layout, so a change in what the writer puts
    // before it moves these two indexes.
    blob[54] = static_cast<uint8_t>(flavor);
    blob[55] = static_cast<uint8_t>(flavor >> 8);
    return blob;
}

TEST_F(VIFlexDataReaderTest, WaveformsAndTheirMarker) {
    MgErr err = 0;
    ZbVariantPtr const wave = ReadFlex(WaveformBlob(3), &err);
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(wave->GetType().GetTypeCode(), 0x54);
    // The marker record has been used to choose the waveform type and must not show up as an
    // attribute as well.
    EXPECT_EQ(wave->AttributeCount(), 0);

    CapturedReports reports;
    ZbVariantPtr const unknown = ReadFlex(WaveformBlob(4), &err);
    ASSERT_EQ(err, mgNoErr);
    // An unknown flavor is no error: the data is kept as a plain cluster, and a report says why.
    EXPECT_EQ(unknown->GetType().GetTypeCode(), 0x50);
    EXPECT_TRUE(reports.contains("Invalid flavor 4"));

    // With marker detection off the record is an ordinary attribute.
    Bytes const blob = WaveformBlob(3);
    ZbVariantPtr const target(NewZbVariant());
    for (bool keep : {false, true}) {
        // Both passes use the same target, so what the earlier pass stored has to go first.
        target->DeleteAllAttributes(0);
        // Starts behind the 32-bit total, at the first tag.
        unsigned char const* tc = blob.data() + 4;
        TDR type;
        // Two calls are needed: this one passes no data pointer and yields the type, which gives
        // the size of the buffer that the second call fills.
        ASSERT_EQ(UnFlattenFromVIFlexData(blob.data(), blob.data() + blob.size(), &tc, nullptr, target.get(), &type,
                                          nullptr, 0x2000 | 0x0080, 0, keep),
                  0);
        std::vector<uint8_t> datum(static_cast<size_t>(type.DataSizeCore(0)), 0);
        unsigned char* data = datum.data();
        // The position was passed by address and may have moved during the first call, so it is
        // set back to the first tag.
        tc = blob.data() + 4;
        ASSERT_EQ(UnFlattenFromVIFlexData(blob.data(), blob.data() + blob.size(), &tc, nullptr, target.get(), nullptr,
                                          &data, 0x2000 | 0x0080, 0, keep),
                  0);
        EXPECT_EQ(type.GetTypeCode(), 0x50);
        EXPECT_EQ(target->HasAttribute(ZBSubString("_QL_MDT")), keep);
        // Releases what the datum refers to. The vector frees just the bytes of the datum itself.
        DeflateDataTDR(type, datum.data());
    }
}

TEST_F(VIFlexDataReaderTest, RecordsKeptOnlyWhenAsked) {
    Bytes const name = Cat({L16(0x0900), L32(1), Text("k"), {0}});
    Bytes const value = Cat({L16(0x0300), L32(42)});
    // Each length includes its own four bytes. The name item takes 8 bytes and the value 6, so the
    // inner length is 4 + 8 = 12 and the outer one 4 + 6 + 8 + 6 = 24, where the 6 in the middle
    // is the inner tag and length.
    Bytes const record = Cat({L16(0x4002), L32(static_cast<uint32_t>(4 + 6 + name.size() + value.size())),
                              L16(0x4003), L32(static_cast<uint32_t>(4 + name.size())), name, value});
    Bytes const blob = Blob(Cat({record, L16(0x0300), L32(5)}));
    for (bool keep : {false, true}) {
        MgErr err = 0;
        ZbVariantPtr const v = ReadFlex(blob, &err, keep);
        ASSERT_EQ(err, mgNoErr);
        // The 5 stands behind the record, so it is found only if the reader steps over the record
        // correctly, whether or not it keeps it.
        EXPECT_EQ(zb::LoadNative<int32_t>(v->GetData()), 5);
        ASSERT_EQ(v->HasAttribute(ZBSubString("k")), keep);
        if (keep) {
            int32_t got = 0;
            EXPECT_EQ(v->GetAttribute(ZBSubString("k"), &got, TD(I32()), 0), mgNoErr);
            EXPECT_EQ(got, 42);
        }
    }
}

TEST_F(VIFlexDataReaderTest, GeneratedRoundTrips) {
    // A fixed seed, so a failing round comes up again with the same type and data.
    FlexGenerator gen(56);
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        TDR const td = FromFlat(gen.Type(0));
        ASSERT_FALSE(td.IsEmpty());
        // The 8 extra bytes keep the vector from being empty for a type of size 0, when data()
        // could be null.
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
        ASSERT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
        gen.Fill(td, datum.data(), 0);
        Bytes const blob = GeneralFlexOf(td, datum.data());
        ASSERT_FALSE(blob.empty()) << round;
        MgErr err = 0;
        ZbVariantPtr const back = ReadFlex(blob, &err);
        ASSERT_EQ(err, mgNoErr) << round << " " << ::testing::PrintToString(blob);
        // Compares the written bytes and not the data in memory, which hold handles that differ
        // between two copies.
        EXPECT_EQ(GeneralFlexOf(back.get()), blob) << round;
        DeflateDataTDR(td, datum.data());
        ++written;
    }
    EXPECT_EQ(written, 300);
}

// A cluster of scalars read again, also after its descriptor was purged,
// and one with the same bytes at an odd place or truncated: the reader gives
// each the type and data the bytes say, the same as at the first reading.
TEST_F(VIFlexDataReaderTest, ClustersOfScalarsReadAgainAlike) {
    // Three entries of 6 bytes each, a length and a tag, are followed by the values: Int32 7,
    // Float64 2.0, and UInt8 9 with its pad byte.
    Bytes const item = Cat({L16(0x0801), L16(3), L32(6), L16(0x0300), L32(6), L16(0x0402), L32(6), L16(0x0101),
                            L32(7), L64(0x4000000000000000ull), {9, 0}});
    Bytes const blob = Blob(item);
    MgErr err = 0;
    ZbVariantPtr first = ReadFlex(blob, &err);
    ASSERT_EQ(err, mgNoErr);
    Bytes const written = GeneralFlexOf(first.get());
    EXPECT_EQ(written, blob);
    for (int round = 0; round < 3; ++round) {
        if (round == 2) {
            // The first variant holds on to the type, so it has to go before the purge. The last
            // round then reads with the descriptor built anew.
            first.reset();
            gTDDictionary.Purge();
            gTDDictionary.Purge();
        }
        ZbVariantPtr const again = ReadFlex(blob, &err);
        ASSERT_EQ(err, mgNoErr) << round;
        EXPECT_EQ(again->GetType().GetTypeCode(), 0x50);
        EXPECT_EQ(NumElts(again->GetType()), 3);
        EXPECT_TRUE(again->GetType().GetTDImpPtr()->IsCheckedIn());
        EXPECT_EQ(GeneralFlexOf(again.get()), blob) << round;
    }
    // The same bytes cut short in the values, and with the last entry an Int16.
    Bytes cut(blob.begin(), blob.end() - 4);
    // The total is corrected to the shorter size, 36 instead of 40, so the reader has to notice
    // the missing values and not a wrong total.
    cut[0] = static_cast<uint8_t>(cut.size());
    ReadFlex(cut, &err);
    EXPECT_NE(err, mgNoErr);
    Bytes other = blob;
    // Skips the total (4), the tag and element count (4), two entries of 6 and the length of the
    // third entry (4), which gives 24.
    size_t const lastTag = 4 + 4 + 2 * 6 + 4;
    // Turns UInt8 into Int16, 0x0200 with the low byte first. An Int16 takes as many bytes as the
    // UInt8 with its pad, so the rest of the blob stays valid.
    other[lastTag] = 0x00;
    other[lastTag + 1] = 0x02;
    ZbVariantPtr const changed = ReadFlex(other, &err);
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(EltAt(changed->GetType(), 2).GetTypeCode(), 0x02);
    EXPECT_EQ(GeneralFlexOf(changed.get()), other);
}

// The same cluster with each element entry two bytes longer: the reader
// takes it element by element.
Bytes WithLongEntries(std::vector<uint16_t> const& tags) {
    Bytes type = Cat({L16(0x0801), L16(static_cast<uint32_t>(tags.size()))});
    for (uint16_t tag : tags)
        type = Cat({type, L32(8), L16(tag), L16(0)});
    return type;
}

// Writes the usual entry of 6 bytes, the length and the tag, so that the type differs from the one
// of WithLongEntries just in the entry size.
Bytes WithShortEntries(std::vector<uint16_t> const& tags) {
    Bytes type = Cat({L16(0x0801), L16(static_cast<uint32_t>(tags.size()))});
    for (uint16_t tag : tags)
        type = Cat({type, L32(6), L16(tag)});
    return type;
}

// The bytes of a variant's datum, or of the block of the array it holds.
Bytes DatumBytes(ZbVariant const* v, bool array) {
    // For an array the datum is just a handle, and two equal arrays have different ones, so the
    // block behind it is compared instead.
    auto const* data = static_cast<uint8_t const*>(v->GetData());
    if (!array)
        return Bytes(data, data + v->GetType().DataSizeCore(0));
    auto const h = zb::LoadNative<DSHandle>(data);
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
}

// Every scalar tag in clusters of mixed neighbours, alone and as the
// elements of an array, read from short entries (the cluster's plan) and
// from long ones (element by element): the same type and the same datum,
// and both refuse values cut short.
TEST_F(VIFlexDataReaderTest, ClustersOfScalarsAsElementByElement) {
    std::vector<uint16_t> scalars;
    // Asks the reader's own table which tags are scalars, so a scalar added in this range is
    // tested without a change here.
    for (uint32_t tag = 0x0100; tag < 0x0700; ++tag)
        if (FlexScalarOfTag(static_cast<uint16_t>(tag)))
            scalars.push_back(static_cast<uint16_t>(tag));
    ASSERT_GT(scalars.size(), 20u);
    std::mt19937 random(129);
    for (size_t round = 0; round < 4 * scalars.size(); ++round) {
        std::vector<uint16_t> tags;
        Bytes values;
        size_t const count = 1 + round % 6;
        for (size_t i = 0; i < count; ++i) {
            // The first element goes through the tags in turn, so each one leads a cluster four
            // times over the loop. The other elements are drawn at random with a fixed seed.
            uint16_t const tag = i == 0 ? scalars[round % scalars.size()] : scalars[random() % scalars.size()];
            FlexScalar const& f = *FlexScalarOfTag(tag);
            tags.push_back(tag);
            // A scalar of single bytes is followed by one pad byte: one part of 1 byte takes 2
            // bytes, while one part of 4 bytes takes 4.
            size_t const bytes = size_t{f.parts} * f.flatBytes + (f.flatBytes == 1 ? 1 : 0);
            for (size_t b = 0; b < bytes; ++b)
                values.push_back(static_cast<uint8_t>(random()));
        }
        bool const inArray = round % 3 == 0;
        uint32_t const n = inArray ? 3 : 1;
        Bytes allValues;
        for (uint32_t k = 0; k < n; ++k)
            allValues = Cat({allValues, values});
        // Captures allValues by reference, so the calls after the values are cut short build their
        // blobs from the shortened bytes.
        auto const item = [&](Bytes const& clusterType) {
            if (!inArray)
                return Cat({clusterType, allValues});
            return Cat({L16(0x0800), L16(1), L32(static_cast<uint32_t>(4 + clusterType.size())), clusterType, L32(n),
                        allValues});
        };
        std::string const what = ::testing::PrintToString(tags) + (inArray ? " in an array" : "");
        MgErr planErr = 0, eltErr = 0;
        ZbVariantPtr const plan = ReadFlex(Blob(item(WithShortEntries(tags))), &planErr);
        ZbVariantPtr const byElt = ReadFlex(Blob(item(WithLongEntries(tags))), &eltErr);
        ASSERT_EQ(planErr, mgNoErr) << what;
        ASSERT_EQ(eltErr, mgNoErr) << what;
        TDR const& type = plan->GetType();
        // Checked before the bytes, because their number and meaning depend on the type.
        ASSERT_EQ(type.CmpTD(byElt->GetType(), 0), 0) << what;
        EXPECT_EQ(DatumBytes(plan.get(), inArray), DatumBytes(byElt.get(), inArray)) << what;
        if (values.empty())
            continue;
        // Two bytes are removed so that the total stays even. An odd total is refused for its own
        // reason and would hide the check of the values.
        allValues.pop_back();
        allValues.pop_back();
        ReadFlex(Blob(item(WithShortEntries(tags))), &planErr);
        ReadFlex(Blob(item(WithLongEntries(tags))), &eltErr);
        EXPECT_NE(planErr, mgNoErr) << what;
        // Both ways of reading must fail with the same code, so a caller cannot tell which one was
        // taken.
        EXPECT_EQ(planErr, eltErr) << what;
    }
}

// Nested variants, the innermost holding an Int32.
Bytes NestedVariants(uint32_t n) {
    Bytes item = Cat({L16(0x0300), L32(1)});
    for (uint32_t i = 0; i < n; ++i)
        item = Cat({L16(0x0902), L32(static_cast<uint32_t>(4 + item.size())), item});
    return Blob(item);
}

TEST_F(VIFlexDataReaderTest, BadBlobsFailCleanly) {
    Bytes const good = Blob(Cat({L16(0x0801), L16(2), L32(6), L16(0x0900), L32(6), L16(0x0300), L32(3), Text("abc"),
                                 {0}, L32(7)}));
    struct Case {
        char const* what;
        Bytes blob;
    };
    // Some counts are chosen to wrap in 32 bits: 0x10000 times 0x10000 gives 0, and 0x80000001
    // units of two bytes give 2. A check that multiplies in 32 bits would let them pass, so sizes
    // have to be compared in a wider type or by division.
    std::vector<Case> cases = {
        {"total beyond the buffer", Cat({L32(64), L16(0x0300), L32(1)})},
        {"total below a tag", {4, 0, 0, 0}},
        {"odd total", Cat({L32(7), L16(0x0100), {1}})},
        {"0x0103", Blob(Cat({L16(0x0103), L32(0)}))},
        {"0x0307", Blob(Cat({L16(0x0307), L32(0)}))},
        {"0x0A01", Blob(Cat({L16(0x0A01), L32(0)}))},
        {"0x0503", Blob(Cat({L16(0x0503), L64(0), L64(0)}))},
        {"0x0803", Blob(Cat({L16(0x0803), L32(0)}))},
        {"a kind that is not valid", Blob(Cat({L16(0x2300), L32(0)}))},
        {"string count beyond the end", Blob(Cat({L16(0x0900), L32(100), Text("ab")}))},
        {"string count near 4 GB", Blob(Cat({L16(0x0900), L32(0xFFFFFFF0), Text("ab")}))},
        {"wide units beyond the end", Blob(Cat({L16(0x0A00), L32(0x80000001), L16(0x41)}))},
        {"dimension product beyond the bytes left",
         Blob(Cat({L16(0x0800), L16(2), L32(6), L16(0x0402), L32(0x10000), L32(0x10000), L64(0)}))},
        {"dimensions past 30 bits", Blob(Cat({L16(0x0800), L16(1), L32(6), L16(0x0001), L32(0x40000000)}))},
        {"32 dimensions", Blob(Cat({L16(0x0800), L16(32), L32(6), L16(0x0300)}))},
        {"no dimensions", Blob(Cat({L16(0x0800), L16(0), L32(6), L16(0x0300)}))},
        {"element type longer than its block", Blob(Cat({L16(0x0800), L16(1), L32(400), L16(0x0300), L32(0)}))},
        {"cluster element at an odd offset",
         Blob(Cat({L16(0x0801), L16(2), L32(5), {0}, L16(0x0300), L32(6), L16(0x0300), L32(1), L32(2)}))},
        {"record length beyond the end", Blob(Cat({L16(0x4002), L32(900), L16(0x0300), L32(1)}))},
        {"record length below its field", Blob(Cat({L16(0x4002), L32(2), L16(0x0300), L32(1)}))},
        {"variant length beyond the end", Blob(Cat({L16(0x0902), L32(99), L16(0x0300), L32(1)}))},
        {"path components beyond the end", Blob(Cat({L16(0x0905), L16(0), L16(3), {2, 'a'}}))},
        {"nesting past the limit", NestedVariants(kMaxNestingDepth + 1)},
    };
    // Cuts the good blob at each even length from the bare total up to two bytes before its end,
    // so it ends in turn within the type, the string and the last number.
    for (size_t cut = 4; cut < good.size(); cut += 2) {
        Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        // The blob is shorter than 256 bytes, so changing the low byte is enough to make the total
        // match the cut.
        truncated[0] = static_cast<uint8_t>(cut);
        cases.push_back({"truncated", truncated});
    }
    for (Case const& c : cases) {
        // An exact-size copy, so that a read past the end is caught.
        auto const copy = std::make_unique<uint8_t[]>(c.blob.size());
        std::memcpy(copy.get(), c.blob.data(), c.blob.size());
        ZbVariantPtr const v(NewZbVariant());
        CapturedReports quiet;
        MgErr const err = ReadVIFlexDataIntoZbVariant(v.get(), copy.get(), c.blob.size(), true);
        EXPECT_NE(err, mgNoErr) << c.what << " " << c.blob.size();
        // After a failure the variant must not keep a partly read value: its type is either empty
        // or still void.
        EXPECT_TRUE(v->GetType().IsEmpty() || v->GetType().GetTypeCode() == 0x00) << c.what;
    }
    MgErr err = 0;
    // The table has one level more than the limit, which must fail. Exactly the limit must still
    // be read, so the two together fix the boundary.
    EXPECT_EQ((ReadFlex(NestedVariants(kMaxNestingDepth), &err), err), mgNoErr);
    ZbVariantPtr const v(NewZbVariant());
    EXPECT_EQ(ReadVIFlexDataIntoZbVariant(v.get(), nullptr, 8, true), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
