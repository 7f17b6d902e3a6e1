// The switch of an IVI refnum to the specific driver's session and back,
// with the class driver simulator behind an object-manager class whose
// driver path names it.
#include <gtest/gtest.h>

#include "IO/instruments/IviDriver.h"
#include "IO/instruments/IviSessions.h"
#include "IO/instruments/VisaTestSupport.h"
#include "manager/path/PathText.h"
#include "objmgr/core/OMDriverClasses.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/core/OMRCClass.h"
#include "objmgr/core/ObjManagers.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

// Type-map entries in the order SetUp appends them: SIMCLS is 2, simDMM is 3 and OTHER is 4.
// Reordering the names in that loop changes what these numbers mean.
constexpr int32_t kClassEntry = 2;
constexpr int32_t kSpecificEntry = 3;
constexpr int32_t kOtherEntry = 4;
constexpr ViSession kSession = 0x500;

// Three IVI classes stand behind the map entries, and SIMCLS alone gets a driver library. A switch
// therefore has to go through that library to find out which specific class belongs to the
// session.
class IviSessionsTest : public VisaTest {
protected:
    void SetUp() override {
        VisaTest::SetUp();
        ASSERT_EQ(OMInitObjManagers(), mgNoErr);
        // The simulator is placed under the file name simcls.out, the name the first test expects
        // at the end of the class's driver path.
        m_driver.emplace(ZB_SIM_IVI_CLASS, "simcls.out");
        ASSERT_TRUE(m_driver->Placed());
        AddClass("SIMCLS", m_driver->File());
        AddClass("SIMDMM", "");
        AddClass("OTHER", "");
        // The map spells simDMM differently from the class added as SIMDMM, so a match that
        // compared letter case would make the first test fail.
        for (char const* name : {"SIMCLS", "simDMM", "OTHER"})
            ASSERT_EQ(m_map.AppendEntry(DSTMEntry(TDRIVIRefnum(name), 0)), mgNoErr);
    }
    void TearDown() override {
        // Sessions close while the classes still exist, and the driver copy goes after both,
        // because the path held by SIMCLS names its file.
        VisaUninit();
        OMDisposeObjManagers();
        m_driver.reset();
        VisaTest::TearDown();
    }
    static TDROMId IdOf(char const* name) { return TDROMId(TDRIVIRefnum(name).GetRIDo()); }
    // The IVI class of the name, its driver library at the path (none: "").
    static void AddClass(char const* name, std::string const& path) {
        auto const* const text = reinterpret_cast<unsigned char const*>(name);
        ASSERT_EQ(OMAddClass(IdOf(name), text, text, text), mgNoErr);
        auto* const cls = dynamic_cast<OMRCClass*>(OMFindClassForId(IdOf(name)));
        ASSERT_NE(cls, nullptr);
        // A class without a path stays registered, so SIMDMM and OTHER can be looked up but have
        // no driver to load.
        if (path.empty())
            return;
        Path_t** made = nullptr;
        ASSERT_EQ(FTextToPath(path.c_str(), static_cast<int32_t>(path.size()), &made), mgNoErr);
        cls->Functions().SetPath(made);
    }
    // Makes a refnum typed by the plain IVI entry that carries session 0x500. The tests count the
    // switched session from that value.
    uint32_t Session() {
        uint32_t refnum = 0;
        EXPECT_EQ(VNewSesn(L("DMM1"), kSession, &refnum, &m_map, kIVIEntry), kViSuccess);
        return refnum;
    }

    std::optional<rtlib::ResourceFolderCopy> m_driver;
};

TEST_F(IviSessionsTest, TheClassDriversPrefixNamesTheSpecificClassInAnyLetterCase) {
    EXPECT_EQ(PathTextString(OMClassDriverPath(OMFindClassForId(IdOf("SIMCLS")))), "simcls.out");
    uint32_t const refnum = Session();
    // The specific entry comes before the class entry in the arguments. After the switch the same
    // refnum gives 0x600, the simulator's specific session for 0x500, so callers keep their
    // refnum.
    EXPECT_EQ(IVISetToSpecificSesn(refnum, &m_map, kSpecificEntry, kClassEntry), kViSuccess);
    EXPECT_EQ(Record(refnum).useSpecific, 1);
    EXPECT_EQ(Record(refnum).specificSession, kSession + 0x100);
    ViSession session = 0;
    EXPECT_EQ(VCookieToSesn(refnum, &session), kViSuccess);
    EXPECT_EQ(session, kSession + 0x100);
    EXPECT_NE(Record(refnum).iviDriver->fns.getSpecificHandle, nullptr);

    // Switching back needs no map entries, and the refnum gives 0x500 again.
    EXPECT_EQ(IVISetToClassSesn(refnum), kViSuccess);
    EXPECT_EQ(VCookieToSesn(refnum, &session), kViSuccess);
    EXPECT_EQ(session, kSession);
}

TEST_F(IviSessionsTest, AnotherSpecificClassOrNoClassIsRefused) {
    uint32_t const refnum = Session();
    EXPECT_EQ(IVISetToSpecificSesn(refnum, &m_map, kOtherEntry, kClassEntry), kIviSpecificMismatch);
    // The plain IVI entry names no class. In the specific place that is a mismatch, while in the
    // class place it leaves no session to switch, the same answer as refnum 0 gets.
    EXPECT_EQ(IVISetToSpecificSesn(refnum, &m_map, kIVIEntry, kClassEntry), kIviSpecificMismatch);
    EXPECT_EQ(IVISetToSpecificSesn(refnum, &m_map, kSpecificEntry, kIVIEntry), kIviNoSessionToSwitch);
    EXPECT_EQ(IVISetToSpecificSesn(0, &m_map, kSpecificEntry, kClassEntry), kIviNoSessionToSwitch);
    EXPECT_EQ(IVISetToSpecificSesn(Ref("DMM2", true), &m_map, kSpecificEntry, kClassEntry), kViErrorInvObject);
    // After all these refusals the record still stands on its class session, so a failed switch
    // changes nothing here.
    EXPECT_EQ(Record(refnum).useSpecific, 0);
}

}  // namespace ZB_FILE_LOCAL
