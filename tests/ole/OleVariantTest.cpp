// OLE variants on a system without OLE: the 16 zero bytes of their flattened
// form (read back without losing the data after them), the variant list and
// its leak reports, and the conversion stubs behind their callback slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/DataTDServices.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "ole/OleConversions.h"
#include "ole/OleVariant.h"
#include "ole/OleVariantList.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "support/SlotExpectations.h"
#include "support/TestConfig.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

class OleVariantTest : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        RegisterTypeDescFamilies();
        // Copied before the two installs below change the table, so that TearDown can put back the
        // services as they were.
        m_saved = GetTDServices();
        InstallDataTDServices();
        InstallOleTDServices();
    }
    void TearDown() override {
        // Also covers a test that an ASSERT ended early, whose list would otherwise be carried
        // into the next test.
        OleVariantListDispose();
        GetTDServices() = m_saved;
    }
    CapturedReports m_reports;
    TestConfig m_config;

private:
    TDServices m_saved;
};

// A cluster of an OLE variant and an Int32 with the given number.
struct VariantThenNumber {
    void* variant = nullptr;
    int32_t number = 0;
};

// The elements follow the order of VariantThenNumber's fields, because the writer and the reader
// walk that struct by this type.
TDR VariantThenNumberType() {
    TDWCluster c;
    EXPECT_EQ(mgNoErr, c.AppendEltTD(TDR(TDROleVariant())));
    EXPECT_EQ(mgNoErr, c.AppendEltTD(TDR(TDRInt32())));
    return TDR(TDRCluster(c));
}

// The number after the variant is the probe: if writing or reading took any length but 16 for the
// variant, the 7 would be lost or displaced.
TEST_F(OleVariantTest, FlattenedAsSixteenZeroBytesAndReadBackPastThem) {
    TDR const type = VariantThenNumberType();
    VariantThenNumber datum;
    datum.number = 7;
    HandleOutputBuf buffer(0);
    Bytes bytes;
    int32_t size = 0;
    {
        ZBDataWriter writer(&buffer, gZBVersion, 0, kBigEndianizer);
        writer.WriteData(type, &datum, 1);
        // Sized after writing here, and it has to agree with what was written: 16 bytes for the
        // variant and 4 for the number make 20.
        size = writer.FlatSize(type, &datum);
        ASSERT_EQ(mgNoErr, writer.GetError());
        DSHandle h = buffer.GetHandle(false);
        ASSERT_NE(nullptr, h);
        bytes.assign(*h, *h + DSGetHandleSize(h));
    }
    Bytes expected(16, 0);
    // The Int32 7 in big-endian order, directly after the variant with no padding, whatever gap
    // the struct has in memory.
    expected.insert(expected.end(), {0, 0, 0, 7});
    EXPECT_EQ(expected, bytes);
    EXPECT_EQ(20, size);
    EXPECT_EQ(16, OleVariantFlatSize(nullptr)) << "also for a null datum";

    VariantThenNumber back;
    // A pattern that isn't null, so the null found after reading shows that the reader stored it.
    // The number starts at 0 for the same reason: the 7 can only come from the data.
    std::memset(&back.variant, 0x5A, sizeof back.variant);
    MemInputBuf in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TDDataReader reader(&in, gZBVersion, kBigEndianizer);
    int32_t err = mgNoErr;
    // The count returned is the bytes taken from the buffer, here all 20 of them.
    EXPECT_EQ(20, type.ReadData(&reader, &back, 1, &err));
    EXPECT_EQ(mgNoErr, err);
    EXPECT_EQ(nullptr, back.variant);
    EXPECT_EQ(7, back.number) << "the number after the variant read from its place";
}

TEST_F(OleVariantTest, TheListOffAndOn) {
    OleVariantListInit();
    // -1 means that there is no list, while 0 means a list with nothing in it.
    EXPECT_EQ(-1, OleVariantListCount()) << "off unless the setting says so";
    COleVariant* v = nullptr;
    ASSERT_EQ(mgNoErr, OleVariantNew(nullptr, &v));
    EXPECT_TRUE(OleVariantIsFree(v));
    // A new variant starts with no references: the first AddRef returns 1 and the matching Release
    // returns to 0. The pointer isn't used after that.
    EXPECT_EQ(1, OleVariantAddRef(v));
    EXPECT_EQ(0, OleVariantRelease(v));
    m_reports.clear();
    OleVariantListReport();
    OleVariantListDispose();
    EXPECT_EQ(0u, m_reports.count()) << "no list, no report";

    // The setting has to be on before OleVariantListInit runs, as that call decides whether a list
    // exists.
    m_config.SetBoolean("OleVariantList", true);
    OleVariantListInit();
    ASSERT_EQ(0, OleVariantListCount());
    COleVariant *a = nullptr, *b = nullptr;
    ASSERT_EQ(mgNoErr, OleVariantNew(nullptr, &a));
    ASSERT_EQ(mgNoErr, OleVariantNew(nullptr, &b));
    EXPECT_EQ(2, OleVariantListCount());
    // Only a is taken up to 1 and back to 0, which removes it. b has never had a reference and
    // stays listed, so it is the one variant in the report below.
    OleVariantAddRef(a);
    EXPECT_EQ(0, OleVariantRelease(a));
    EXPECT_EQ(1, OleVariantListCount()) << "released to 0: out of the list";

    m_reports.clear();
    OleVariantListReport();
    // Two digits for each byte of a pointer and the closing zero: with 8-byte pointers 16 digits
    // in 17 characters, padded with zeros on the left.
    char hex[2 * sizeof(void*) + 1];
    std::snprintf(hex, sizeof hex, "%0*llx", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(b)));
    EXPECT_EQ("VARIANT's Left Behind (1):\n Variant " + std::string(hex) + "\n", m_reports.last().text);
    // Two references leave b at 2, so disposing of the list gives the refcount warning as well as
    // the line naming b. b must not be touched afterwards.
    OleVariantAddRef(b);
    OleVariantAddRef(b);
    m_reports.clear();
    OleVariantListDispose();
    EXPECT_TRUE(m_reports.contains("VM: WARNING: Destroying Variant with non zero refcount"));
    EXPECT_TRUE(m_reports.contains("VARIANT's Left Behind : Variant " + std::string(hex)));
    EXPECT_EQ(-1, OleVariantListCount());

    // The setting is still on, so this makes a new, empty list, and disposing of it reports "No
    // Variants".
    OleVariantListInit();
    m_reports.clear();
    OleVariantListDispose();
    EXPECT_EQ("No Variants", m_reports.last().text);
    // A null result pointer is refused here with no list in place.
    EXPECT_EQ(mgArgErr, OleVariantNew(nullptr, nullptr));
}

TEST_F(OleVariantTest, ConversionStubsAndTheirSlots) {
    // The calls run while this array is being filled, before any setter is installed below. The
    // row "667 without a setter" depends on that order.
    struct {
        char const* what;
        MgErr result;
        MgErr expected;
    } const stubs[] = {
        {"664", DBConvertVarToData(nullptr, nullptr, nullptr, nullptr), mgNotSupported},
        {"665", ConvertToOLEVariant(nullptr, nullptr, 0, nullptr, nullptr, 0, 0), mgArgErr},
        {"666", ConvertToZBDataDSTM(nullptr, nullptr, nullptr, 0, 1, nullptr), mgNotSupported},
        {"668", OleVariantCreateForAutoCall(nullptr, nullptr, 0, 0, 0), mgArgErr},
        {"to engine data", ConvertToZBData(nullptr, nullptr, nullptr, nullptr, 0, 0), mgNotSupported},
        {"667 without a setter", SetOLEVariantErrorIOClust(nullptr, 1, 2, 3, nullptr), mgNotSupported},
    };
    for (auto const& s : stubs)
        EXPECT_EQ(s.expected, s.result) << s.what;

    // Static, so that the lambda can write to them without capturing anything.
    static int32_t s_args[4];
    static void const* s_source;
    SetOleErrorIOClustSetter([](OleErrorIOClust*, int32_t status, int32_t code, int32_t kind, void const* source,
                                DSHeader* ds) -> MgErr {
        s_args[0] = status;
        s_args[1] = code;
        s_args[2] = kind;
        s_args[3] = ds ? 1 : 0;
        s_source = source;
        // A value that no other call here returns; getting 9 back below shows that the setter's
        // result is handed on unchanged.
        return 9;
    });
    OleErrorIOClust cluster{};
    // The setter only notes whether this is null, so any address serves.
    auto* ds = reinterpret_cast<DSHeader*>(&cluster);
    EXPECT_EQ(9, SetOLEVariantErrorIOClust(&cluster, 1, 5003, 77, ds));
    EXPECT_EQ(1, s_args[0]);
    EXPECT_EQ(5003, s_args[1]);
    // The 77 passed in doesn't arrive: the setter gets 52 in this place and a null source, while 1
    // and 5003 come through as given.
    EXPECT_EQ(52, s_args[2]);
    EXPECT_EQ(1, s_args[3]);
    EXPECT_EQ(nullptr, s_source);
    // Returns to having no setter, which the 667 row above needs if the test is run again in the
    // same process.
    SetOleErrorIOClustSetter(nullptr);

    // Goes through all 256 codes, so a code wrongly added is caught as well as one left out: 64
    // must be non-scalar and 65 must not.
    for (int32_t code = 0; code < 256; ++code) {
        bool const nonScalar = code == 12 || code == 13 || code == 14 || code == 51 || code == 64 || code == 79 ||
                               code == 80 || code == 83 || code == 84;
        EXPECT_EQ(nonScalar, OleVariantIsNonScalarType(code)) << code;
    }
    // In memory a variant is one pointer, as in VariantThenNumber, unlike its 16 flattened bytes.
    EXPECT_EQ(static_cast<int32_t>(sizeof(void*)), OleVariantDataSize());

    // The stubs were called directly above; this ties each slot number to its function.
    // ConvertToZBData, the row without a number, has no slot in the list.
    ASSERT_EQ(mgNoErr, InstallOleGenCallbacks());
    ExpectInstalledSlotRows({ZB_EXPECTED_SLOT(664, DBConvertVarToData), ZB_EXPECTED_SLOT(665, ConvertToOLEVariant),
                             ZB_EXPECTED_SLOT(666, ConvertToZBDataDSTM),
                             ZB_EXPECTED_SLOT(667, SetOLEVariantErrorIOClust),
                             ZB_EXPECTED_SLOT(668, OleVariantCreateForAutoCall)});
}

}  // namespace ZB_FILE_LOCAL
