// Boolean and old Boolean descriptors: data, old flattened data, the marker
// in flat and saved forms, comparison and conversion.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/CapturedReports.h"
#include "typedesc/scalar/TDOther.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/ScalarTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Checks the Boolean descriptor in its one-byte form (type code 0x21) and in two 16-bit forms that
// share type code 0x20: a TDWBoolean with the style set, and TDRBooleanU16. The helpers set style
// and marker on a private writable handle and check it in, and the tests send the resulting
// read-only descriptors through copying, reading, flattening, saving, comparison and conversion. A
// byte counts as true when it is nonzero, a word only when its top bit is set. Most output buffers
// start as 0xAA, so a byte that was never written can be told from a stored zero.
TDR BooleanWith(int32_t u16Style, int32_t marked) {
    TDWBoolean w;
    w.SetU16Style(u16Style);
    w.SetMarked(marked);
    return w.CheckIn();
}

TDR U16StyleBoolean(int32_t marked = 0) {
    return BooleanWith(1, marked);
}

TDR MarkedBoolean() {
    return BooleanWith(0, 1);
}

TEST(TDBooleanImpTest, CopyData) {
    uint8_t const byte = 0x02;
    uint8_t out[2] = {0xAA, 0xAA};
    // With options 0 the byte goes across unchanged, 0x02 and not 1, and the second output byte
    // keeps its 0xAA because the datum is one byte wide.
    EXPECT_EQ(TDRBoolean().CopyData(&byte, out, nullptr, 0), mgNoErr);
    EXPECT_EQ(out[0], 0x02);
    EXPECT_EQ(out[1], 0xAA);
    // Option 1 makes a byte Boolean come out as a word, so 0x02 becomes 0x8000. The 16-bit
    // descriptors go the other way with options 0 and look at the top bit alone: 0x8000 gives 1,
    // while 0x7FFF gives 0 although it is nonzero.
    struct Case {
        TDR td;
        int32_t options;
        uint8_t srcByte;
        uint16_t srcWord;
        bool wordOut;
        uint16_t expected;
    } const cases[] = {
        {TDRBoolean(), 1, 0x02, 0, true, 0x8000},
        {TDRBoolean(), 1, 0x00, 0, true, 0},
        {U16StyleBoolean(), 0, 0, 0x8000, false, 1},
        {U16StyleBoolean(), 0, 0, 0x7FFF, false, 0},
        {TDRBooleanU16(), 0, 0, 0xFFFF, false, 1},
        {TDRBooleanU16(), 0, 0, 0x0001, false, 0},
    };
    for (Case const& c : cases) {
        uint8_t src[2] = {c.srcByte, 0};
        // The descriptor's own data size picks the source field: a two-byte datum overwrites the
        // buffer with srcWord, otherwise srcByte in the first position is the input.
        if (c.td.DataSizeCore(0) == 2)
            PutWord(src, c.srcWord);
        uint8_t dst[2] = {};
        EXPECT_EQ(c.td.CopyData(src, dst, nullptr, c.options), mgNoErr);
        EXPECT_EQ(c.wordOut ? Word(dst) : dst[0], c.expected) << c.td.GetTypeCode() << " " << c.srcWord;
    }
}

TEST(TDBooleanImpTest, OldFlattenedData) {
    // Data of version 0x04502003 holds two bytes per value with the high byte first, and
    // 0x04502004 holds one. Version 0 reads like the newer form, so 0x05 stays 0x05. In the row of
    // three, the words 0x8000, 0x0000 and 0x8001 give 1, 0, 1 and use up six bytes.
    struct Case {
        uint32_t version;
        Bytes in;
        int32_t count;
        Bytes expected;
        int32_t consumed;
    } const cases[] = {
        {0x04502003, {0x80, 0x00}, 1, {1}, 2},
        {0x04502003, {0x7F, 0xFF}, 1, {0}, 2},
        {0x04502003, {0xFF, 0xFF}, 1, {1}, 2},
        {0x01000000, {0x80, 0x00, 0x00, 0x00, 0x80, 0x01}, 3, {1, 0, 1}, 6},
        {0x04502004, {0x80, 0x00}, 1, {0x80}, 1},
        {0, {0x05}, 1, {0x05}, 1},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        Bytes data(c.expected.size(), 0xAA);
        ReadResult const r = ReadAtVersion(TDRBoolean(), c.in, c.version, c.count, data.data());
        EXPECT_EQ(r.consumed, c.consumed) << std::hex << c.version;
        EXPECT_EQ(r.bytesRead, static_cast<uint32_t>(c.consumed));
        EXPECT_EQ(data, c.expected) << std::hex << c.version;
        // Several old values in one call are still converted correctly, but the call leaves one
        // report. The only row with a count other than 1 uses an old version, which is why the
        // count alone can decide here.
        EXPECT_EQ(reports.count(), c.count == 1 ? 0u : 1u);
        if (c.count != 1) {
            EXPECT_EQ(reports.last().text, "should not be doing multiple old bools");
        }
    }
    // Past the end of the input: false, and nothing more is read.
    uint8_t data[3] = {0xAA, 0xAA, 0xAA};
    // Three words are asked for and only one is there. The two missing values must be stored as 0,
    // not left at 0xAA.
    ReadResult const r = ReadAtVersion(TDRBoolean(), {0x80, 0x00}, 0x04502003, 3, data);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[2], 0);
    EXPECT_EQ(r.bytesRead, 2u);
}

TEST(TDBooleanImpTest, MarkerAndEphemeralInTheFlatForm) {
    TDWBoolean marked;
    marked.SetMarked(1);
    Bytes const flatMarked = FlatOf(marked.CheckIn());
    EXPECT_EQ(flatMarked, Desc(0x21, {}, kFlatFlagEphemeral));
    // A set marker reads back as 2, although it was set with 1, so callers should test for nonzero
    // and not compare with 1. The narrowing to TDRBoolean is needed because FromFlat returns the
    // general handle.
    EXPECT_EQ(TDRBoolean(FromFlat(flatMarked).GetTDImpPtr(), 1).IsMarked(), 2);
    // The ephemeral flag and the marker share the flat bit when there is no
    // typedef: an unmarked ephemeral Boolean comes back marked.
    TDWBoolean ephemeral;
    ephemeral.EphemeralizeTD();
    TDRBoolean const back(FromFlat(FlatOf(ephemeral.CheckIn())).GetTDImpPtr(), 1);
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(back.IsMarked(), 2);
    // With a typedef the marker is on the outermost header, the ephemeral
    // flag on the innermost.
    TDWBoolean typed;
    typed.SetMarked(1);
    typed.SetTypedef(TDRTypedef(QualifiedNames({"lib.zblib", "b.ctl"}), 1));
    Bytes const flatTyped = FlatOf(typed.CheckIn());
    // Bytes 2 and 3, the flags and the type code of the outermost header, are indexed directly
    // below, so a short result has to stop the test here.
    ASSERT_GE(flatTyped.size(), 8u);
    EXPECT_EQ(flatTyped[3], kTypedefWrapperCode);
    EXPECT_EQ(flatTyped[2] & kFlatFlagEphemeral, kFlatFlagEphemeral);
    TDIter const inner = SkipTypedefWrappers(TDIter(const_cast<uint8_t*>(flatTyped.data()),
                                                    static_cast<uint32_t>(flatTyped.size())));
    ASSERT_TRUE(inner);
    EXPECT_EQ(FlatTDFlags(inner) & kFlatFlagEphemeral, 0);
    TDRBoolean const typedBack(FromFlat(flatTyped).GetTDImpPtr(), 1);
    // The inner header has just been shown to carry no flag, so this marker can only have been
    // read from the typedef wrapper.
    EXPECT_EQ(typedBack.IsMarked(), 2);
    EXPECT_TRUE(typedBack.HasTypedef());
}

TEST(TDBooleanImpTest, SixteenBitStyleComesBackAsTheOldBoolean) {
    TDR const style = U16StyleBoolean(1);
    EXPECT_EQ(style.GetTypeCode(), 0x20);
    EXPECT_EQ(style.DataSizeCore(0), 2);
    TDR const flatBack = FromFlat(FlatOf(style));
    // The descriptor's class does not survive flattening: code 0x20 is read back as
    // TDBooleanU16Imp, even though the source was a TDWBoolean with the style set. The saved form
    // below behaves the same way.
    EXPECT_NE(dynamic_cast<TDBooleanU16Imp const*>(flatBack.GetTDImpPtr().get()), nullptr);
    std::vector<TDR> saved;
    ASSERT_EQ(TypesOf(SavedOf({style, TDRBoolean(), MarkedBoolean()}), &saved), mgNoErr);
    // The saved types come back in the order given, 16-bit style, plain, marked, and are indexed
    // by that order.
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_NE(dynamic_cast<TDBooleanU16Imp const*>(saved[0].GetTDImpPtr().get()), nullptr);
    EXPECT_EQ(TDRBoolean(saved[1].GetTDImpPtr(), 1).IsMarked(), 0);
    EXPECT_EQ(TDRBoolean(saved[2].GetTDImpPtr(), 1).IsMarked(), 2);
    // Three different types: plain, marked, 16-bit style.
    EXPECT_NE(TDRBoolean(), MarkedBoolean());
    EXPECT_NE(TDR(TDRBoolean()), U16StyleBoolean());
}

TEST(TDBooleanImpTest, CompareTypes) {
    TDImp const* style = U16StyleBoolean().GetTDImpPtr().get();
    TDImp const* old = TDRBooleanU16().GetTDImpPtr().get();
    TDImp const* plain = TDRBoolean().GetTDImpPtr().get();
    // CmpTD is not symmetric, so the operand order matters in each line. The 16-bit style against
    // the old Boolean gives 256, the result also seen for an Int32, while the old Boolean against
    // the style gives 0.
    EXPECT_EQ(style->CmpTD(old, 0), 256);
    EXPECT_EQ(old->CmpTD(style, 0), 0);
    EXPECT_EQ(plain->CmpTD(style, 0), 0);
    EXPECT_EQ(plain->CmpTD(TDRInt8().GetTDImpPtr().get(), 0), 256);
    EXPECT_EQ(old->CmpTD(plain, 0), 256);
}

// An accepted conversion to a one-byte Boolean keeps the source byte as it is, so 0x05 and 0xFF
// are not reduced to 1. The 16-bit style and the old Boolean differ as destinations despite their
// common type code: a Boolean converts into the first and is refused by the second. A refused
// conversion leaves the destination untouched, hence the expected 0xAAAA.
TEST(TDBooleanImpTest, Conversions) {
    struct Case {
        char const* what;
        TDR src;
        uint16_t srcValue;
        TDR dst;
        MgErr result;
        bool wordOut;
        uint16_t expected;
    } const cases[] = {
        {"Boolean to Boolean", TDRBoolean(), 0x02, TDRBoolean(U("d")), mgNoErr, false, 0x02},
        {"Boolean byte 0x05 as it stands", TDRBoolean(), 0x05, TDRBoolean(U("d")), mgNoErr, false, 0x05},
        {"Boolean byte 0xFF as it stands", TDRBoolean(), 0xFF, MarkedBoolean(), mgNoErr, false, 0xFF},
        {"false to Boolean", TDRBoolean(), 0x00, TDRBoolean(U("d")), mgNoErr, false, 0x00},
        {"Boolean to 16-bit style", TDRBoolean(), 0x01, U16StyleBoolean(), mgNoErr, true, 0x8000},
        {"false to 16-bit style", TDRBoolean(), 0x00, U16StyleBoolean(), mgNoErr, true, 0},
        {"Boolean to old Boolean", TDRBoolean(), 0x01, TDRBooleanU16(), mgArgErr, true, 0xAAAA},
        {"Boolean to Int32", TDRBoolean(), 0x01, TDRInt32(), mgArgErr, true, 0xAAAA},
        {"old Boolean to Boolean", TDRBooleanU16(), 0x8000, TDRBoolean(), mgNoErr, false, 1},
        {"old false to Boolean", TDRBooleanU16(), 0x7FFF, TDRBoolean(), mgNoErr, false, 0},
        {"old Boolean to old Boolean", TDRBooleanU16(), 0x8000, TDRBooleanU16(), mgNoErr, true, 0x8000},
        {"old Boolean to Int32", TDRBooleanU16(), 0x8000, TDRInt32(), mgArgErr, true, 0xAAAA},
    };
    for (Case const& c : cases) {
        uint8_t src[2] = {static_cast<uint8_t>(c.srcValue), 0};
        if (c.src.DataSizeCore(0) == 2)
            PutWord(src, c.srcValue);
        uint8_t dst[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        // Declared inside the loop so that each row counts only its own reports.
        CapturedReports reports;
        EXPECT_EQ(c.src.CopyDataConvert(c.dst, src, dst, 0), c.result) << c.what;
        EXPECT_EQ(c.wordOut ? Word(dst) : dst[0], c.expected) << c.what;
        if (c.result == mgNoErr) {
            EXPECT_EQ(reports.count(), 0u) << c.what;
            continue;
        }
        ASSERT_EQ(reports.count(), 1u) << c.what;
        EXPECT_EQ(reports.last().level, kDWarn);
        EXPECT_EQ(reports.last().file, "typedesc/TDOther");
        char expected[64];
        // The text is rebuilt from the row's type codes. Boolean to old Boolean, for example,
        // gives tcDst=0x20, tcSrc=0x21.
        std::snprintf(expected, sizeof expected, "CopyDataConvert tcDst=0x%x, tcSrc=0x%x",
                      static_cast<unsigned>(c.dst.GetTypeCode()), static_cast<unsigned>(c.src.GetTypeCode()));
        EXPECT_EQ(reports.last().text, expected) << c.what;
    }
}

}  // namespace ZB_FILE_LOCAL
