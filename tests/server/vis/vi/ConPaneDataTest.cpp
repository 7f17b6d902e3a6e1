// The connector-pane data of property 565: the datum's flattened bytes for a
// fixture pane (the same on either byte order), and the panes refused.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/flatten/FlattenEntryPoints.h"
#include "data/variant/VariantTDRLists.h"
#include "data/variant/ZbVariant.h"
#include "editor/base/MainEventServices.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/values/TypeSignature.h"
#include "server/vis/vi/ConPaneData.h"
#include "server/vis/vi/VIProperties.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

// Checks what a VI's attributes report about its connector pane: type signatures, the pane datum,
// a type variant and the flat bytes. The fixture holds one VI, a reference to it and a zeroed
// datum of the built-in pane type. A test puts a pane on the VI with SetConPaneTD and reads it
// back through VIGetAttribute; Flattened turns the datum into bytes that can be compared. TearDown
// puts back the service tables copied at construction.
class ConPaneDataTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        InstallVIServerServices();
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        // Has to come before the datum is sized below, which asks Type() for a built-in type.
        ASSERT_EQ(InitTDTable(), mgNoErr);
        // The literal is split after the length byte because "\x04c" would be read as the single
        // character 0x4C.
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "c.vi"), m_chain->context);
        m_vi->PurgeProtection().store(1);
        ASSERT_EQ(NewVIRef(m_vi.get(), m_chain->context->App().SelfRef(), &m_ref, 0), mgNoErr);
        // Zero-filled because TearDown deflates the datum after every test, including those that
        // do not fill it.
        m_datum.assign(static_cast<size_t>(Type().DataSizeCore(0)), 0);
    }
    void TearDown() override {
        // Releases what the datum refers to, which the vector's own destructor would not do. It
        // needs the type, so it runs before the table is disposed.
        Type().DeflateData(m_datum.data(), 0);
        VIReleaseReferencesCore(m_vi.get());
        m_vi->PurgeProtection().store(0);
        m_vi.reset();
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
        GetMainEventServices() = m_events;
        VisTest::TearDown();
    }
    static TDR const& Type() { return GetBuiltInTD(kConPaneDataType); }
    std::vector<uint8_t> Flattened() const {
        // The flat size is asked for first, so the buffer has exactly the length that the
        // flattening is given.
        std::vector<uint8_t> out(static_cast<size_t>(FlatSizeTDR(Type(), m_datum.data(), 0)));
        FlattenDataTDR(out.data(), static_cast<uint32_t>(out.size()), Type(), m_datum.data(), 0, nullptr);
        return out;
    }

    // Members are constructed in declaration order, so these three copies are taken before
    // m_services exists and before SetUp installs anything.
    MainEventServices const m_events = GetMainEventServices();
    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
    EngineTDServices m_services;
    std::unique_ptr<VirtualInstrument> m_vi;
    // Not owned here: VIReleaseReferencesCore destroys the record in TearDown.
    VIRef* m_ref = nullptr;
    std::vector<uint8_t> m_datum;
    CapturedReports m_reports;
};

// A pane of pattern field 0x0129: an int32 named "n" with connector flags
// 0x0201 and an unnamed Boolean without flags.
Bytes FixturePane() {
    Bytes pane = flat::Function({flat::Named(flat::I32(), "n"), flat::Bool()}, 0x0129);
    // Overwrites the 16-bit word at byte 8, the first terminal's connector flags. It comes back as
    // 02 01 in the golden bytes.
    flat::PutU16(pane, 8, 0x0201);
    return pane;
}

// 614 and 639: the connector pane's type signature in the current and the
// older form; a VI without a pane has none.
TEST_F(ConPaneDataTest, SignaturesOfThePane) {
    uint32_t crc = 7;
    // Seeded with 7 to show that the failing read writes 0.
    EXPECT_EQ(VIGetAttribute(m_ref, 614, &crc, nullptr), mgArgErr);
    EXPECT_EQ(crc, 0u);
    m_vi->SetConPaneTD(FromFlat(FixturePane()));
    for (int32_t oldForm : {0, 1}) {
        uint32_t expected = 0;
        ASSERT_EQ(CalcTypeSignature(m_vi->GetConPaneTD(), &expected, oldForm), mgNoErr);
        // Keeps the comparison below from passing merely because both signatures are 0.
        EXPECT_NE(expected, 0u);
        EXPECT_EQ(VIGetAttribute(m_ref, oldForm ? 639 : 614, &crc, nullptr), mgNoErr);
        EXPECT_EQ(crc, expected) << oldForm;
    }
    EXPECT_EQ(VISetAttribute(m_ref, 639, &crc, nullptr, nullptr), 1029);
}

TEST_F(ConPaneDataTest, GoldenBytesOfAFixturePane) {
    m_vi->SetConPaneTD(FromFlat(FixturePane()));
    ASSERT_EQ(VIGetAttribute(m_ref, 565, m_datum.data(), nullptr), mgNoErr);
    // Worked through: 0x129 is 297, 297 >> 3 is 37, and 4800 + 37 = 4837 = 0x12E5. Each descriptor
    // follows a 32-bit count of its words and starts with its length in bytes, so 3 words go with
    // length 6 and 2 with 4. The separate name has a 32-bit length: 1 and "n", or 0 and nothing.
    const std::vector<uint8_t> golden = {
        0x12, 0xE5,              // 4800 + (0x129 >> 3)
        0x00, 0x01,              // 0x129 & 3
        0x00, 0x00, 0x01, 0x29,  // the flags word
        0x00, 0x00, 0x00, 0x02,  // two terminals
        // int32 "n": flags, the descriptor as three 16-bit words, the name
        0x02, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x06, 0x40, 0x03, 0x01, 0x6E,
        0x00, 0x00, 0x00, 0x01, 0x6E,
        // Boolean: no flags, a descriptor of two words, no name
        0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(Flattened(), golden);
}

TEST_F(ConPaneDataTest, NegativePatternsKeepTheirSign) {
    // Read as a signed 16-bit value, 0xFFF8 is -8, and -8 >> 3 is -1, which gives 4799 = 0x12BF.
    // An unsigned shift would add 8191 instead. The flags word itself is not sign-extended.
    m_vi->SetConPaneTD(FromFlat(flat::Function({flat::I32()}, 0xFFF8)));
    ASSERT_EQ(VIGetAttribute(m_ref, 565, m_datum.data(), nullptr), mgNoErr);
    std::vector<uint8_t> const bytes = Flattened();
    // Guards the begin() + 8 below, which must not run past the end.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x12, 0xBF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xF8}));  // 4800 - 1
}

TEST_F(ConPaneDataTest, RefusedPanes) {
    EXPECT_EQ(VIGetAttribute(m_ref, 565, m_datum.data(), nullptr), 42) << "no connector pane";
    m_vi->SetConPaneTD(FromFlat(flat::Function({})));
    EXPECT_EQ(VIGetAttribute(m_ref, 565, m_datum.data(), nullptr), 42) << "no terminals";
    // The refusals share error 42, so the captured report is what tells their causes apart.
    EXPECT_TRUE(m_reports.contains("GetConPaneDataFromCPTM: Zero or Negative Param Type Descriptor."));
    m_vi->SetConPaneTD(FromFlat(FixturePane()));
    // The pane is valid by now; the VI type alone causes this refusal.
    m_vi->SetVIType(11);
    EXPECT_EQ(VIGetAttribute(m_ref, 565, m_datum.data(), nullptr), 42);
    EXPECT_TRUE(m_reports.contains("GetConPaneData : PolyVI should not be loaded in AppLibs"));
    uint8_t dummy = 0;
    EXPECT_EQ(VISetAttribute(m_ref, 565, &dummy, nullptr, nullptr), kVIPropReadOnlyErr);
}

// 637: the pane's type as a variant; 569: its flat form as bytes.
TEST_F(ConPaneDataTest, ThePaneAsAVariantAndAsBytes) {
    ZbVariant* variant = nullptr;
    // Without a pane this read succeeds with a null variant, whereas 565 and 614 return errors.
    EXPECT_EQ(VIGetAttribute(m_ref, 637, &variant, nullptr), mgNoErr);
    EXPECT_EQ(variant, nullptr) << "no pane: the void variant";
    m_vi->SetConPaneTD(FromFlat(FixturePane()));
    ASSERT_EQ(VIGetAttribute(m_ref, 637, &variant, nullptr), mgNoErr);
    ASSERT_NE(variant, nullptr);
    uint32_t got = 0, expected = 0;
    // The types are compared by signature, so the variant need not hold the same descriptor object
    // as the VI.
    ASSERT_EQ(CalcTypeSignature(TypeOfTypeVariant(variant), &got, 0), mgNoErr);
    ASSERT_EQ(CalcTypeSignature(m_vi->GetConPaneTD(), &expected, 0), mgNoErr);
    EXPECT_EQ(got, expected);
    // The caller owns the variant it receives, and likewise the string handle disposed at the end
    // of the test.
    ZbVariantDestroy(variant);
    LStrHandle bytes = nullptr;
    ASSERT_EQ(VIGetAttribute(m_ref, 569, &bytes, nullptr), mgNoErr);
    UHandle const flat = m_vi->GetCPTM();
    ASSERT_NE(flat, nullptr);
    // The string keeps its length in cnt while the VI's flat pane has the size of its handle, so
    // the string's payload is compared with the whole handle.
    EXPECT_EQ(std::vector<uint8_t>((*bytes)->str, (*bytes)->str + (*bytes)->cnt),
              std::vector<uint8_t>(*flat, *flat + DSGetHandleSize(flat)));
    DSDisposeHandle(reinterpret_cast<UHandle>(bytes));
}

}  // namespace ZB_FILE_LOCAL
