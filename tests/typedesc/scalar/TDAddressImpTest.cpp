// Pointer, pointer-to, C string and Pascal string descriptors: one address
// per datum.
#include <gtest/gtest.h>

#include <cstring>

#include "support/CapturedReports.h"
#include "typedesc/scalar/TDOther.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/ScalarTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TEST(TDAddressImpTest, SizesShapesAndAlignment) {
    struct Case {
        TDR td;
        // Plain pointers and pointer-to descriptors have shape 0, even when the element is a
        // string; the two string types have shape 2.
        int32_t shape;
    } const cases[] = {{TDRPtr(), 0}, {TDRCStr(), 2}, {TDRPStr(), 2}, {TDRPtrTo(), 0}, {TDRPtrTo(TDRPStr(), nullptr), 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(c.td.DataSizeCore(0), static_cast<int32_t>(sizeof(void*))) << c.td.GetTypeCode();
        // The argument does not affect the size: 0 and 5 both give one address, 8 bytes on a
        // 64-bit platform.
        EXPECT_EQ(c.td.DataSizeCore(5), static_cast<int32_t>(sizeof(void*)));
        EXPECT_EQ(c.td.GetTDImpPtr()->DataShape(0), c.shape);
        EXPECT_EQ(c.td.GetTDImpPtr()->DataShape(3), c.shape);
    }
    // Offset 1 moves up to the next address boundary, unlike offset 3 for TDRPtr below, which
    // stays at 3.
    EXPECT_EQ(TDRPStr().AlignDatumCore(1, 0), static_cast<int32_t>(sizeof(void*)));
    // A pointer is placed unaligned, and every alignment is reported.
    CapturedReports reports;
    EXPECT_EQ(TDRPtr().GetTDImpPtr()->GetAlignment(0), 0);
    EXPECT_EQ(TDRPtr().AlignDatumCore(3, 0), 3);
    // GetAlignment and AlignDatumCore add one report each. The assertion also guards the calls to
    // last() that follow.
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.last().text, "Why are we calling TargetedAlignDatum on a TDPtr?");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
}

TEST(TDAddressImpTest, ComparisonsAndInterning) {
    TDImp const* pstr = TDRPStr().GetTDImpPtr().get();
    EXPECT_EQ(pstr->CmpTD(TDRCStr().GetTDImpPtr().get(), 0), 256);
    // With flags of 0 the comparison ignores names, so a named and an unnamed descriptor give 0.
    EXPECT_EQ(pstr->CmpTD(TDRPStr(U("x")).GetTDImpPtr().get(), 0), 0);
    EXPECT_EQ(TDRPtr().GetTDImpPtr()->CmpTD(TDRPtr(U("p")).GetTDImpPtr().get(), 0), 0);
    EXPECT_EQ(FromFlat(Named(Desc(0x35), "s")), TDRPStr(U("s")));
    EXPECT_EQ(FlatOf(TDRCStr(U("c"))), Named(Desc(0x34), "c"));
}

TEST(TDAddressImpTest, ReadDataStoresNullAddresses) {
    for (TDR const& td : {TDR(TDRPtr()), TDR(TDRCStr()), TDR(TDRPStr()), TDR(TDRPtrTo(TDRInt32(), nullptr))}) {
        // Each address takes four bytes in the flat data whatever the pointer size, so three of
        // them consume 12 and the thirteenth byte is left over.
        Bytes const in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        void* slots[4];
        // The fill makes a stored null distinguishable from an untouched slot. Three addresses are
        // read, and the fourth slot shows whether the read wrote too far.
        std::memset(slots, 0xAB, sizeof slots);
        ReadResult const r = ReadAtVersion(td, in, 0, 3, slots);
        EXPECT_EQ(r.consumed, 12);
        EXPECT_EQ(r.bytesRead, 12u);
        for (int i = 0; i < 3; ++i) {
            void* p;
            std::memcpy(&p, &slots[i], sizeof p);
            EXPECT_EQ(p, nullptr);
        }
        unsigned char rest[sizeof(void*)];
        std::memcpy(rest, &slots[3], sizeof rest);
        EXPECT_EQ(rest[0], 0xAB);
    }
}

TEST(TDAddressImpTest, DataAreNeitherCopiedNorConverted) {
    // The first bytes of the two buffers differ, so a copy would show up in dst[0].
    uint8_t src[sizeof(void*)] = {1};
    uint8_t dst[sizeof(void*)] = {0xAA};
    struct Case {
        char const* what;
        TDR src;
        TDR dst;
        MgErr result;
    } const cases[] = {
        {"Pascal string to Int32", TDRPStr(), TDRInt32(), mgArgErr},
        {"C string to Pascal string", TDRCStr(), TDRPStr(), mgArgErr},
        {"pointer to Boolean", TDRPtr(), TDRBoolean(), mgArgErr},
        {"Pascal string to Pascal string", TDRPStr(), TDRPStr(U("x")), mgNoErr},
        {"pointer-to to Int32", TDRPtrTo(TDRInt32(), nullptr), TDRInt32(), mgArgErr},
        {"pointer-to to pointer", TDRPtrTo(), TDRPtr(), mgArgErr},
        {"pointer-to to pointer-to of another element", TDRPtrTo(), TDRPtrTo(TDRInt8(), nullptr), mgNoErr},
    };
    // Here c.src and c.dst are descriptors, while the bare src and dst are the buffers. The
    // capture is new for each row, so the count covers one call.
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(c.src.CopyDataConvert(c.dst, src, dst, 0), c.result) << c.what;
        // This holds for the mgNoErr rows too: matching types succeed without moving the address.
        EXPECT_EQ(dst[0], 0xAA) << c.what;
        EXPECT_EQ(reports.count(), c.result == mgNoErr ? 0u : 1u) << c.what;
        if (c.result != mgNoErr) {
            // A result of 0 from rfind with position 0 means that the text starts with this
            // prefix.
            EXPECT_EQ(reports.last().text.rfind("CopyDataConvert tcDst=0x", 0), 0u) << c.what;
        }
    }
    CapturedReports reports;
    // CopyData refuses even without a second type involved, and its report gives the type code,
    // 0x35 here and 0x83 for pointer-to.
    EXPECT_EQ(TDRPStr().CopyData(src, dst, nullptr, 0), mgArgErr);
    EXPECT_EQ(reports.last().text, "CopyData bad type=0x35");
    EXPECT_EQ(TDRPtrTo().CopyData(src, dst, nullptr, 0), mgArgErr);
    EXPECT_EQ(reports.last().text, "CopyData bad type=0x83");
    EXPECT_EQ(dst[0], 0xAA);
}

}  // namespace ZB_FILE_LOCAL
