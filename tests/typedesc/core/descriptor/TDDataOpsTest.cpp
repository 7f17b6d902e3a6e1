/*
 * Checks how a descriptor reads, copies, clears and converts the data it describes. The plain
 * tests feed byte buffers through a big-endian reader or copy between local arrays. The conversion
 * tests replace three hooks in the shared services table with static functions that record their
 * arguments, so each test can tell whether a conversion reached the layer above or was refused
 * before it. The fixture saves the table before the hooks go in and puts it back afterwards. A
 * last test covers which type codes count as real numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "manager/format/BinDataReader.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The input has 13 bytes: three int32 values take 12, and the single byte left is too short for a
// fourth.
TEST(BaseDataOpsTest, ReadDataReadsCountDataAsOneBlock) {
    Bytes const in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    BinDataReader reader(&buf, kBigEndianizer);
    // A kind that keeps the base's reading.
    TDR const i32(CheckInTD(TDImpPtr(new TestInt32Imp).get()), 1);
    uint8_t data[12] = {};
    int32_t err = 0;
    EXPECT_EQ(i32.ReadData(&reader, data, 3, &err), 12);
    EXPECT_EQ(std::memcmp(data, in.data(), 12), 0);
    // Past the end: what the reader gave, zeros in the data.
    EXPECT_EQ(i32.ReadData(&reader, data, 1, &err), 0);
    // The failed read leaves error 74 in the reader, not in the caller's err. The reader keeps
    // that error for the calls below.
    EXPECT_EQ(reader.GetError(), 74);
    err = 1;
    EXPECT_EQ(i32.ReadData(&reader, data, 1, &err), 0);
    // An empty descriptor reads nothing, and a null error pointer is accepted.
    EXPECT_EQ(TDR().ReadData(&reader, data, 1, nullptr), 0);
}

TEST(BaseDataOpsTest, TheOldBooleanIsReportedAndRead) {
    Bytes const in = {0x80, 0x00};
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    BinDataReader reader(&buf, kBigEndianizer);
    uint8_t data[2] = {};
    CapturedReports reports;
    int32_t err = 0;
    // The old boolean takes two bytes per value, so a count of 1 reads 2 bytes. It is still read
    // although a warning is reported.
    EXPECT_EQ(FromFlat(Desc(0x20)).ReadData(&reader, data, 1, &err), 2);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "Can't flatten old stlye boolean.");
    EXPECT_EQ(reports.last().level, kDWarn);
    // The word in this machine's order, as the converter gives it.
    uint16_t word = 0;
    std::memcpy(&word, data, sizeof word);
    EXPECT_EQ(word, 0x8000);
}

TEST(BaseDataOpsTest, CopyDataCopiesNumbersOnly) {
    uint8_t src[16];
    // The source bytes run from 1 to 16, so none is zero and an untouched destination byte can be
    // told from a copied one.
    for (int i = 0; i < 16; ++i)
        src[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        uint8_t code;
        uint32_t bytes;
    } const cases[] = {{0x01, 1}, {0x16, 2}, {0x03, 4}, {0x0A, 8}, {0x0B, 8}, {0x0D, 16}, {0x1E, 16}};
    for (Case const& c : cases) {
        // Codes 0x16 and 0x1E carry an attribute, so their flat form needs a body, here a count of
        // zero. The other codes are a bare header.
        Bytes flat = c.code == 0x16 ? Desc(0x16, U16(0)) : c.code == 0x1E ? Desc(0x1E, U16(0)) : Num(c.code);
        // One byte more than the widest kind: for the 16-byte codes dst[16] is still there to show
        // a copy that runs too far.
        uint8_t dst[17] = {};
        EXPECT_EQ(FromFlat(flat).CopyData(src, dst, nullptr, 0), mgNoErr) << int(c.code);
        EXPECT_EQ(std::memcmp(dst, src, c.bytes), 0) << int(c.code);
        EXPECT_EQ(dst[c.bytes], 0) << int(c.code);
    }
    CapturedReports reports;
    uint8_t dst[4] = {};
    // A block is not a number, so the copy is refused with an argument error and one warning that
    // names its code, 0x60.
    EXPECT_EQ(TDR(TDImpPtr(new TestBlockImp(4)), 1).CopyData(src, dst, nullptr, 0), mgArgErr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "CopyData bad type=0x60");
    EXPECT_EQ(reports.last().level, kDWarn);
}

TEST(BaseDataOpsTest, ResetToDefaultDataClearsTheDatum) {
    uint8_t data[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(FromFlat(I32()).ResetToDefaultData(data), mgNoErr);
    // An int32 clears four bytes; the fifth still holds 5, which shows that the reset stops at the
    // size of the datum.
    EXPECT_EQ(Bytes(data, data + 5), (Bytes{0, 0, 0, 0, 5}));
}

// Conversions through the services of the layers above.
class ConversionTest : public ::testing::Test {
protected:
    // The services table is shared by the whole process, so it is copied before the hooks are
    // installed. The probe starts at -1, a value that neither conversion below yields, so a hook
    // that did not run cannot pass for one that saw 0 or 1.
    void SetUp() override {
        m_saved = GetTDServices();
        s_calls = 0;
        s_probe = -1;
        GetTDServices().storeIntoVariant = Store;
        GetTDServices().registerUserDefinedSession = Register;
        GetTDServices().convertDynamicData = Dynamic;
    }
    // Restores the whole table, which also undoes hooks that a test set to null itself.
    void TearDown() override { GetTDServices() = m_saved; }

    static MgErr Store(void const*, TDR const& src, void*) {
        ++s_calls;
        // The flag has to be sampled inside the hook, because it is back to 0 once the conversion
        // returns. The second thread shows that the flag is kept per thread, and joining it makes
        // its result ready before the test reads it.
        s_probe = lCopyingForProbe;
        s_checkedIn = src.GetTDImpPtr() && src.GetTDImpPtr()->IsCheckedIn();
        // Another thread converts nothing for a probe meanwhile.
        std::thread([] { s_otherThreadProbe = lCopyingForProbe; }).join();
        return mgNoErr;
    }
    // Writes a recognisable refnum through dst, so the test can see that the hook was given the
    // caller's own variable.
    static MgErr Register(uint32_t value, void* dst, TDR const&) {
        ++s_calls;
        s_value = value;
        *static_cast<uint32_t*>(dst) = 0xC00C1E;
        return mgNoErr;
    }
    static MgErr Dynamic(void const*, void*, int32_t srcKind, int32_t dstKind, int32_t, TDR const&, TDR const&) {
        ++s_calls;
        s_srcKind = srcKind;
        s_dstKind = dstKind;
        return mgNoErr;
    }

    // The hooks are plain function pointers without a context argument, so what they record has to
    // live in static members.
    static int s_calls;
    static int32_t s_probe;
    static int32_t s_otherThreadProbe;
    static bool s_checkedIn;
    static uint32_t s_value;
    static int32_t s_srcKind;
    static int32_t s_dstKind;
    TDServices m_saved;
};

int ConversionTest::s_calls = 0;
int32_t ConversionTest::s_probe = 0;
int32_t ConversionTest::s_otherThreadProbe = 0;
bool ConversionTest::s_checkedIn = false;
uint32_t ConversionTest::s_value = 0;
int32_t ConversionTest::s_srcKind = 0;
int32_t ConversionTest::s_dstKind = 0;

TEST_F(ConversionTest, IntoAVariantGoesThroughTheVariantLayer) {
    int32_t value = 5;
    void* variant = nullptr;
    TDR const variantType = FromFlat(Desc(0x53));
    // Flag 0x4 marks the copy as one for a probe: the hook sees 1 during this call and 0 in the
    // later call without the flag.
    EXPECT_EQ(FromFlat(I32()).CopyDataConvert(variantType, &value, &variant, 0x4), mgNoErr);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(s_probe, 1);
    EXPECT_EQ(s_otherThreadProbe, 0);
    EXPECT_EQ(lCopyingForProbe, 0);
    EXPECT_EQ(FromFlat(I32()).CopyDataConvert(variantType, &value, &variant, 0), mgNoErr);
    EXPECT_EQ(s_probe, 0);
    // A writable source is checked in first.
    TDW const priv = Private(I32());
    EXPECT_EQ(priv.CopyDataConvert(variantType, &value, &variant, 0), mgNoErr);
    EXPECT_TRUE(s_checkedIn);
    // Variant to variant is the variant kind's own conversion: a copy by the
    // variant objects, which are not installed here.
    s_calls = 0;
    EXPECT_EQ(variantType.CopyDataConvert(variantType, &variant, &variant, 0), mgNotSupported);
    EXPECT_EQ(s_calls, 0);
    GetTDServices().storeIntoVariant = nullptr;
    // With no hook installed the conversion answers mgNotSupported and does not call through a
    // null pointer.
    EXPECT_EQ(FromFlat(I32()).CopyDataConvert(variantType, &value, &variant, 0), mgNotSupported);
}

TEST_F(ConversionTest, Int32IntoAUserDefinedRefnumRegistersASession) {
    TDR const userDefined = FromFlat(Refnum(20, {0, 0, 0, 0}));
    ASSERT_TRUE(userDefined.IsUserDefinedRef());
    int32_t const value = 1234;
    uint32_t refnum = 0;
    EXPECT_EQ(FromFlat(I32()).CopyDataConvert(userDefined, &value, &refnum, 0), mgNoErr);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(s_value, 1234u);
    EXPECT_EQ(refnum, 0xC00C1Eu);
    // Another integer is refused as a conversion into a type that is not numeric.
    int16_t const small = 7;
    refnum = 0;
    CapturedReports reports;
    // Only the int32 source registers a session. For an int16 the call count stays at 1 and the
    // refnum stays 0, so the refusal comes before the hook and before any write.
    EXPECT_EQ(FromFlat(Num(0x02)).CopyDataConvert(userDefined, &small, &refnum, 0), mgArgErr);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(refnum, 0u);
    EXPECT_EQ(reports.last().text, "CopyDataConvert tcDst=0x70, tcSrc=0x2");
}

TEST_F(ConversionTest, RealNumbersIntoDynamicData) {
    TDR const dynamic = FromFlat(MeasureData(9, Cluster({})));
    double const value = 1.5;
    uint8_t dst[8] = {};
    EXPECT_EQ(FromFlat(Num(0x0A)).CopyDataConvert(dynamic, &value, dst, 0), mgNoErr);
    // A numeric source is passed as its negated type code, here -0x0A, while the dynamic data side
    // is passed as its flavor, 9.
    EXPECT_EQ(s_srcKind, -0x0A);
    EXPECT_EQ(s_dstKind, 9);
    // A complex value does not go into dynamic data.
    s_calls = 0;
    CapturedReports reports;
    EXPECT_EQ(FromFlat(Num(0x0C)).CopyDataConvert(dynamic, &value, dst, 0), mgArgErr);
    EXPECT_EQ(s_calls, 0);
    EXPECT_EQ(reports.last().text, "CopyDataConvert tcDst=0x54, tcSrc=0xc");
}

TEST_F(ConversionTest, BadArguments) {
    int32_t value = 0;
    TDR const i32 = FromFlat(I32());
    // Null data pointers give mgArgErr, while an empty descriptor on either side gives bogusError.
    // The same holds through the read-only handle, the writable handle and the free function.
    EXPECT_EQ(i32.CopyDataConvert(i32, nullptr, &value, 0), mgArgErr);
    EXPECT_EQ(i32.CopyDataConvert(i32, &value, nullptr, 0), mgArgErr);
    EXPECT_EQ(i32.CopyDataConvert(TDR(), &value, &value, 0), bogusError);
    EXPECT_EQ(TDR().CopyDataConvert(i32, &value, &value, 0), bogusError);
    EXPECT_EQ(TDW().CopyDataConvert(i32, &value, &value, 0), bogusError);
    EXPECT_EQ(CopyDataConvertImp(nullptr, i32.GetTDImpPtr().get(), &value, &value, 0), bogusError);
}

TEST(NumericCodesTest, RealNumericTypeCodes) {
    EXPECT_TRUE(IsRealNumericTypeCode(0x01));
    EXPECT_TRUE(IsRealNumericTypeCode(0x0B));
    // 0x1A is 0x0A with the attribute bit 0x10 and still counts as real. 0x0C is complex and does
    // not count, with or without that question of attributes; 0x1E, 0x00 and 0x21 are refused too.
    EXPECT_TRUE(IsRealNumericTypeCode(0x1A));
    EXPECT_FALSE(IsRealNumericTypeCode(0x0C));
    EXPECT_FALSE(IsRealNumericTypeCode(0x1E));
    EXPECT_FALSE(IsRealNumericTypeCode(0x00));
    EXPECT_FALSE(IsRealNumericTypeCode(0x21));
}

}  // namespace ZB_FILE_LOCAL
