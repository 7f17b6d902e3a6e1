// Function signatures: the flat form with its header flags and time stamp,
// the saved form with the thrall map at each version, the thrall editors,
// comparison, interning, the map text, and the refused data operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A private signature of the elements with their thrall entries.
TDWFunction Signature(std::vector<TDR> const& elts, std::vector<uint16_t> const& entries = {}, uint16_t flags = 0) {
    // Elements and thrall entries are parallel lists, so one entry is appended for each element. A
    // missing entry becomes 0: two elements with the entries {0x0100} get 0x0100 and 0.
    TDWFunction w;
    for (size_t i = 0; i < elts.size(); ++i) {
        // EXPECT is needed here because the ASSERT macros of gtest return without a value, which a
        // function with a result cannot do.
        EXPECT_EQ(w.AppendEltTD(elts[i]), mgNoErr);
        EXPECT_EQ(w.AppendThrallEntry(i < entries.size() ? entries[i] : 0), mgNoErr);
    }
    w.SetFlags(flags);
    return w;
}

// The text has its length in the first byte and at most 255 characters after it, hence the 256
// bytes. A null descriptor gives an empty string.
std::string MapText(TDR const& td) {
    unsigned char text[256];
    TDRFunction(td.GetTDImpPtr(), 1).GetThrallMapText(text);
    return std::string(reinterpret_cast<char const*>(text + 1), text[0]);
}

bool Contains(Bytes const& bytes, Bytes const& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST(TDFunctionTest, FlatForms) {
    TDRFunction const empty;
    // The 8 bytes are the size, the flag byte and the code, then a count and a flags field of 2
    // bytes each, both 0.
    EXPECT_EQ(FlatOf(empty), Cat({{0x00, 0x08, 0x00, 0xF0}, U16(0), U16(0)}));
    EXPECT_EQ(empty.GetFlatTDSize(0), 8u);

    TDR const two = TDR(Signature({TDRInt32(), TDRBoolean()}, {0x0100, 0x0401}, 0x13));
    Bytes const flat = FlatOf(two);
    // All entries stand together before the elements. The size 0x14 is 20: 4 for the header, 4 for
    // count and flags, 4 for two entries and 4 for each of the two elements.
    EXPECT_EQ(flat, Cat({{0x00, 0x14, 0x00, 0xF0}, U16(2), U16(0x13), U16(0x0100), U16(0x0401), I32(), Bool()}));
    EXPECT_EQ(FromFlat(flat), two);

    TDWFunction stamped = Signature({TDRInt32()});
    stamped.SetHasTimeStamp(1);
    stamped.SetTimeStamp(5, 250);
    Bytes const withStamp = FlatOf(TDR(stamped));
    // Byte 2 is the high half of the header flags, so having a time stamp, flag 0x0800, appears as
    // 0x08.
    EXPECT_EQ(withStamp[2], 0x08);
    // The stamp travels behind the elements as two records of code 0xF2, 8 bytes each, holding 5
    // and 250.
    EXPECT_EQ(Bytes(withStamp.end() - 16, withStamp.end()),
              Cat({{0x00, 0x08, 0x00, 0xF2}, U32(5), {0x00, 0x08, 0x00, 0xF2}, U32(250)}));
    TDRFunction const back(FromFlat(withStamp).GetTDImpPtr(), 1);
    uint32_t first = 0;
    uint32_t second = 0;
    back.GetTimeStamp(&first, &second);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(second, 250u);
    // Reading restores the flag as well as the two values; without it the result would be a
    // different type from the original.
    EXPECT_EQ(back.GetHeaderFlags(), 0x0800);
    EXPECT_EQ(TDR(back), TDR(stamped));

    // Header flag 0x200 travels in the flag byte's bit 0x02, never as the ephemeral flag.
    TDWFunction flagged = Signature({});
    flagged.SetHeaderFlag200(1);
    Bytes const flagByte = FlatOf(TDR(flagged));
    EXPECT_EQ(flagByte[2], 0x02);
    TDR const read = FromFlat(flagByte);
    // Bit 0x02 of this byte marks other types as ephemeral, so the reader has to move it to the
    // function's own flag and leave the ephemeral state unset.
    EXPECT_FALSE(read.IsEphemeral());
    EXPECT_TRUE(TDRFunction(read.GetTDImpPtr(), 1).GetHeaderFlag200());
    EXPECT_EQ(read, TDR(flagged));
}

TEST(TDFunctionTest, HeaderFlagsStayInTheirByte) {
    TDWFunction w = Signature({TDRInt32()});
    w.SetHeaderFlags(0x04FF);
    // The low byte of the argument is dropped: it is where the type code stands in the flat form,
    // so keeping 0xFF would spoil the 0xF0 checked below.
    EXPECT_EQ(w.GetHeaderFlags(), 0x0400);
    Bytes const flat = FlatOf(TDR(w));
    EXPECT_EQ(flat[2], 0x04);
    EXPECT_EQ(flat[3], 0xF0);
    // A named signature reads back as itself: the name flag is no header flag.
    TDWFunction named = Signature({TDRInt32()});
    // The name is set before the check-in, since the interned descriptor must not change any more.
    named.GetTDImpPtr()->SetName("f");
    TDR const interned(named);
    TDR const back = FromFlat(FlatOf(interned));
    EXPECT_EQ(TDRFunction(back.GetTDImpPtr(), 1).GetHeaderFlags(), 0);
    EXPECT_EQ(back, interned);
}

TEST(TDFunctionTest, SavedThrallMaps) {
    TDWFunction w = Signature({TDRInt32(), TDRBoolean()});
    ASSERT_EQ(w.AddThrall(0, 3), mgNoErr);
    TDR const fn(w);
    Bytes const saved = SavedOf({fn});
    // Header flags, flags, two entries, the total, then 3 + 1 and the two ends.
    EXPECT_TRUE(Contains(saved, Cat({U16(0), U16(0), U16(0), U16(0), U16(3), {0x04, 0x00, 0x00}})));
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
    // The signature comes last in the list, after the elements it refers to.
    EXPECT_EQ(back.back(), fn);
    // The text gives the element's index and its values in brackets, a space after each. Element 1
    // has no values and is left out.
    EXPECT_EQ(MapText(back.back()), "0[3 ]");
}

// Saved for a version and read back at it: the thrall section is written only
// where the reader looks for it, its values plus one only where it takes them so.
TEST(TDFunctionTest, SavedThrallMapsReadBackAtEachVersion) {
    TDWFunction w = Signature({TDRInt32(), TDRBoolean()});
    ASSERT_EQ(w.AddThrall(0, 3), mgNoErr);
    TDR const fn(w);
    // The versions stand in pairs around two boundaries: the section begins at 0x08006015, and its
    // values are raised by one from 0x08206010 on.
    struct Case {
        uint32_t version;
        char const* text;
    } const cases[] = {
        {0x08002184, ""}, {0x08006014, ""}, {0x08006015, "0[3 ]"}, {0x0820600F, "0[3 ]"},
        {0x08206010, "0[3 ]"}, {kFlatTDCurrentVersion, "0[3 ]"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version);
        TMTypeList list;
        list.AppendType(fn.GetTDImpPtr());
        DSHandle saved = nullptr;
        ASSERT_EQ(FlattenListOfTypes(&list, nullptr, c.version, &saved, nullptr, 0), mgNoErr);
        TMTypeList back;
        // EXPECT lets the test go on after a failure, so the handle below is disposed of before an
        // assertion can leave the function.
        EXPECT_EQ(UnFlattenListOfTypes(c.version, nullptr, saved, &back, nullptr, nullptr), mgNoErr);
        DSDisposeHandle(saved);
        ASSERT_GT(back.GetCount(), 0);
        TDR const read(back.GetType(static_cast<uint32_t>(back.GetCount() - 1)), 1);
        EXPECT_EQ(MapText(read), c.text);
        // Where the version has no section the map is lost, and the signature read back is another
        // type than fn; equality is asked only where the map survives.
        if (*c.text) {
            EXPECT_EQ(read, fn);
        }
    }
}

// A saved list of an Int32 and a signature of it whose record ends with
// the thrall section given.
Bytes SavedSignature(Bytes const& section) {
    // After the code come the element count, the element's index in the list, the header flags,
    // the flags and the one entry, 0x0200.
    Bytes const record = Cat({U16(0xF0), U16(1), U16(0), U16(0), U16(0), U16(0x0200), section});
    // The size field counts itself: the record is 12 bytes without a section, giving 14, and a
    // section of 4 bytes makes it 18.
    return Cat({U32(2), {0x00, 0x04, 0x00, 0x03}, U16(static_cast<uint32_t>(2 + record.size())), record, U16(1),
                U16(1)});
}

TEST(TDFunctionTest, TheThrallSectionByVersion) {
    struct Case {
        char const* what;
        uint32_t version;
        Bytes section;
        char const* text;
        // Whether the reader reports that the stored total does not match the bytes it consumed.
        bool warned;
    } const cases[] = {
        {"no section", 0x08006014, {}, "", false},
        {"raw values, count unchecked", 0x08006015, Cat({U16(9), {0x03, 0x00}}), "0[3 ]", false},
        {"raw values up to", 0x0820600F, Cat({U16(2), {0x03, 0x00}}), "0[3 ]", false},
        {"values plus one", 0x08206010, Cat({U16(2), {0x04, 0x00}}), "0[3 ]", false},
        {"a count that disagrees", kFlatTDCurrentVersion, Cat({U16(9), {0x04, 0x00}}), "0[3 ]", true},
        {"an empty map", kFlatTDCurrentVersion, U16(0), "", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        std::vector<TDR> back;
        // A wrong total is no failure: the 0 at the end of each list decides where reading stops,
        // so a total of 9 over 2 bytes still yields the map.
        ASSERT_EQ(TypesOf(SavedSignature(c.section), &back, nullptr, c.version), mgNoErr);
        TDRFunction const fn(back.back().GetTDImpPtr(), 1);
        ASSERT_FALSE(fn.IsEmpty());
        // The entries lie outside the thrall section and are read at every version in the table,
        // even where there is no section.
        EXPECT_EQ(fn.GetThrallEntry(0), 0x0200);
        EXPECT_EQ(MapText(fn), c.text);
        EXPECT_EQ(reports.contains("How could we have read more bytes than the size of the thrall map?"), c.warned);
    }
    // A raw 255 of an old record cannot be kept.
    CapturedReports reports;
    std::vector<TDR> back;
    // This version lies in the range of raw values. Held plus one in a byte, 255 would wrap to 0
    // and read as the end of its list, so the whole read fails.
    EXPECT_NE(TypesOf(SavedSignature(Cat({U16(2), {0xFF, 0x00}})), &back, nullptr, 0x08100000), mgNoErr);
}

TEST(TDFunctionTest, ThrallEditors) {
    TDWFunction w = Signature({TDRInt32(), TDRInt32()});
    EXPECT_EQ(w.AddThrall(1, 7), mgNoErr);
    // Adding a value again succeeds but stores nothing, as the list {7, 2} below shows; values
    // keep the order in which they were added.
    EXPECT_EQ(w.AddThrall(1, 7), mgNoErr);
    EXPECT_EQ(w.AddThrall(1, 2), mgNoErr);
    uint16_t const* begin = nullptr;
    uint16_t const* end = nullptr;
    w.GetThralls(1, &begin, &end);
    EXPECT_EQ(std::vector<uint16_t>(begin, end), (std::vector<uint16_t>{7, 2}));
    // An element without thralls gives two null pointers, which still form a valid empty range.
    w.GetThralls(0, &begin, &end);
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(end, nullptr);
    // 255 would be written as the end of the list, 256 as 0.
    EXPECT_EQ(w.AddThrall(0, 255), mgArgErr);
    EXPECT_EQ(w.AddThrall(0, 256), mgArgErr);
    // The size counts the elements that have a list, not the values: element 1 has two values and
    // counts once, and the refused additions left no list for element 0.
    EXPECT_EQ(w.GetThrallMapSize(), 1u);

    // The value comes first and the index second. Index 2 equals the count and appends; index 4 is
    // then past the count of 3 and is refused.
    EXPECT_EQ(w.InsertThrallEntry(9, 2), mgNoErr);
    EXPECT_EQ(w.GetNumThrallEntries(), 3u);
    EXPECT_EQ(w.InsertThrallEntry(9, 4), mgArgErr);
    EXPECT_EQ(w.SetThrallEntry(5, 3), mgArgErr);
    EXPECT_EQ(w.RemoveThrallEntry(2), mgNoErr);
    // A read out of range answers 0, which cannot be told from an entry that is 0.
    EXPECT_EQ(w.GetThrallEntry(7), 0);

    TDWFunction copy = Signature({TDRInt32(), TDRInt32()});
    EXPECT_EQ(copy.CopyThrallMap(TDR(w)), mgNoErr);
    EXPECT_EQ(MapText(TDR(copy)), "1[7 2 ]");
    copy.ClearThrallMap();
    EXPECT_EQ(MapText(TDR(copy)), "");

    TDWFunction none(TDImpPtr(), 1);
    EXPECT_EQ(none.AddThrall(0, 1), bogusError);
    EXPECT_EQ(none.AppendThrallEntry(1), bogusError);
    EXPECT_EQ(TDRFunction(TDImpPtr(), 1).GetNumThrallEntries(), 0u);
}

TEST(TDFunctionTest, AMapTooLargeToSaveIsRefused) {
    // Each list holds at most the 255 values 0 to 254; the saved total must fit 16 bits.
    TDWFunction w;
    // Each element costs one byte for the end of its list, so 300 of the 65535 bytes are taken
    // before any value is added.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(w.AppendEltTD(TDRInt8()), mgNoErr);
        ASSERT_EQ(w.AppendThrallEntry(0), mgNoErr);
    }
    MgErr last = mgNoErr;
    uint32_t added = 0;
    // Both loops test the last result, so it keeps the first refusal. The 76500 possible values
    // exceed the limit, which makes sure that one comes.
    for (uint16_t i = 0; i < 300 && last == mgNoErr; ++i) {
        for (uint16_t v = 0; v < 255 && last == mgNoErr; ++v) {
            last = w.AddThrall(i, v);
            added += last == mgNoErr;
        }
    }
    EXPECT_EQ(last, mgArgErr);
    // 65235 values fit: 255 full lists make 65025, and the next takes 210 more. The refusal comes
    // from AddThrall itself, long before anything is saved.
    EXPECT_EQ(300 + added, 0xFFFFu);
    std::vector<TDR> back;
    // The map stands exactly at the limit here and must still survive saving and reading.
    ASSERT_EQ(TypesOf(SavedOf({TDR(w)}), &back), mgNoErr);
    EXPECT_EQ(back.back(), TDR(w));
}

TEST(TDFunctionTest, Comparison) {
    TDR const fn = TDR(Signature({TDRInt32(), TDRBoolean()}, {0x0100, 0x0001}));
    TDImp const* const f = fn.GetTDImpPtr().get();
    EXPECT_EQ(f->CmpTD(ClusterOf({TDRInt32(), TDRBoolean()}).GetTDImpPtr().get(), 0), 0x100);
    EXPECT_EQ(f->CmpTD(TDR(Signature({TDRInt32(), TDRBoolean(), TDRInt8()})).GetTDImpPtr().get(), 0), 0x1000);
    TDR const paired = TDR(Signature({TDRInt32(), TDRBoolean()}, {0x0500, 0x0001}));
    // The entries 0x0100 and 0x0500 differ in bit 0x0400. That alone gives 0x2000, and option 0x20
    // makes the comparison overlook it.
    EXPECT_EQ(f->CmpTD(paired.GetTDImpPtr().get(), 0), 0x2000);
    EXPECT_EQ(f->CmpTD(paired.GetTDImpPtr().get(), 0x20), 0);
    TDWFunction stamped = Signature({TDRInt32(), TDRBoolean()}, {0x0100, 0x0001});
    stamped.SetHasTimeStamp(1);
    // A difference in the header flags counts as another type altogether, and option 0x20 does not
    // excuse it.
    EXPECT_EQ(f->CmpTD(TDR(stamped).GetTDImpPtr().get(), 0x20), 0x100);
    // The map and the time stamp take no part; identity keeps them apart.
    TDWFunction mapped = Signature({TDRInt32(), TDRBoolean()}, {0x0100, 0x0001});
    mapped.AddThrall(0, 1);
    TDR const other(mapped);
    // A result of 0 from CmpTD therefore does not mean the same interned object; the inequality
    // below shows that.
    EXPECT_EQ(f->CmpTD(other.GetTDImpPtr().get(), 0), 0);
    EXPECT_NE(other, fn);
    // The order must tell entries 1 and 2 apart, or interning would merge the two signatures. The
    // sign is left open.
    EXPECT_NE(f->CompareForSorting(TDR(Signature({TDRInt32(), TDRBoolean()}, {0x0100, 0x0002})).GetTDImpPtr().get()),
              0);
}

TEST(TDFunctionTest, InterningKeepsEveryField) {
    TDWFunction w = Signature({TDRInt32()}, {0x0100}, 0x25);
    w.SetHasTimeStamp(1);
    w.SetTimeStamp(7, 8);
    w.AddThrall(0, 4);
    TDRFunction const a = w.CheckIn();
    // Checking in leaves w private, so it can be checked in again and has to lead to the same
    // object.
    TDRFunction const b = w.CheckIn();
    EXPECT_EQ(TDR(a), TDR(b));
    uint32_t first = 0;
    uint32_t second = 0;
    a.GetTimeStamp(&first, &second);
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(second, 8u);
    EXPECT_EQ(a.GetFlags(), 0x25);
    EXPECT_EQ(MapText(a), "0[4 ]");
    TDWFunction const clone = a.Clone();
    EXPECT_EQ(clone.GetThrallEntry(0), 0x0100);
    // This covers the fields not read one by one: had the clone lost the stamp, the flags or the
    // map, its check-in would give another object.
    EXPECT_EQ(TDR(clone.CheckIn()), TDR(a));
}

TEST(TDFunctionTest, TheMapText) {
    TDWFunction w = Signature({TDRInt32(), TDRInt32(), TDRInt32(), TDRInt32()});
    w.AddThrall(0, 1);
    w.AddThrall(0, 2);
    w.AddThrall(3, 4);
    EXPECT_EQ(MapText(TDR(w)), "0[1 2 ]3[4 ]");
    EXPECT_EQ(MapText(TDRFunction()), "");
    EXPECT_EQ(MapText(TDR()), "");
    // The text stops at 255 characters.
    TDWFunction full = Signature({TDRInt32()});
    // A hundred values of three digits and a space need 400 characters after "0[". The limit
    // leaves 253, that is 63 whole values and one more character.
    for (uint16_t v = 100; v < 200; ++v)
        full.AddThrall(0, v);
    std::string const text = MapText(TDR(full));
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 10), "0[100 101 ");
}

TEST(TDFunctionTest, DataOperationsAreRefused) {
    TDR const fn = TDRFunction();
    TDImp const* const f = fn.GetTDImpPtr().get();
    uint8_t data[8] = {};
    int32_t err = 0;
    struct Case {
        char const* text;
        MgErr result;
        // One signature for all cases lets calls with different parameters share the table.
        // Results that are no error codes are cast, so mgNoErr there stands for a returned 0.
        MgErr (*run)(TDImp const*, uint8_t*, int32_t*);
    } const cases[] = {
        {"CopyData makes no sense on a function TD!", mgArgErr,
         [](TDImp const* t, uint8_t* d, int32_t*) { return t->CopyData(d, d, 0, nullptr); }},
        {"CopyDataConvert makes no sense on a function TD!", mgArgErr,
         [](TDImp const* t, uint8_t* d, int32_t*) { return t->CopyDataConvertCore(t, d, d, 0); }},
        {"InflateDefData makes no sense on a function TD!", mgArgErr,
         [](TDImp const* t, uint8_t* d, int32_t*) { return t->InflateDefData(d, 0); }},
        {"ResetToDefaultData makes no sense on a function TD!", mgArgErr,
         [](TDImp const* t, uint8_t* d, int32_t*) { return t->ResetToDefaultData(d); }},
        {"DeflateData makes no sense on a function TD!", mgNoErr,
         [](TDImp const* t, uint8_t* d, int32_t*) { return static_cast<MgErr>(t->DeflateData(d, d + 8, 0)); }},
        {"ShrinkData makes no sense on a function TD!", mgNoErr,
         [](TDImp const* t, uint8_t* d, int32_t*) { return static_cast<MgErr>(t->ShrinkData(d, d, 0)); }},
        {"ReadData makes no sense on a functions TD!", mgNoErr,
         [](TDImp const* t, uint8_t* d, int32_t* e) { return static_cast<MgErr>(t->ReadData(nullptr, d, 1, e)); }},
        {"What's the caller doing?", mgNoErr,
         [](TDImp const* t, uint8_t*, int32_t*) { return static_cast<MgErr>(t->GetAlignment(0)); }},
    };
    for (Case const& c : cases) {
        // A new capture for each case, so that the count of one report belongs to this call alone.
        CapturedReports reports;
        EXPECT_EQ(c.run(f, data, &err), c.result) << c.text;
        ASSERT_EQ(reports.count(), 1u) << c.text;
        EXPECT_EQ(reports.last().text, c.text);
        EXPECT_EQ(reports.last().file, "typedesc/TDFunction");
        EXPECT_EQ(reports.last().level, kDWarn);
    }
    // ReadData returns 0 and gives its error through the pointer. No other case writes to err, so
    // the value seen after the loop is its own.
    EXPECT_EQ(err, mgArgErr);
    CapturedReports reports;
    // Unlike the calls above, asking for the data size is answered quietly with 0 and files no
    // report.
    EXPECT_EQ(f->DataSizeCore(0), 0);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(fn.DefinedType(0), 1);
}

}  // namespace ZB_FILE_LOCAL
