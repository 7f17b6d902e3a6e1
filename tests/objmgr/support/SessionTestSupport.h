// Session tests: the object managers, a host root whose driver folder holds
// the test driver, the driver's switches and counters, and long strings that
// live as long as the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/generic/OMRCGenClassMgr.h"
#include "objmgr/sessions/GenericSessionExports.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "objmgr/support/ObjMgrTestSupport.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformModules.h"
#include "support/TestConfig.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"

// The driver's counters.
enum SesDrvCounter { kDrvOpens, kDrvCloses, kDrvCopies, kDrvSaves, kDrvSaveExs, kDrvRestores, kDrvInfos };

inline constexpr char kDrvFolder[] = "drvfolder";
// The folder above plus the fixed file name that PlaceDriver gives its copies. Register hands it
// over as the library path, so the three have to change together.
inline constexpr char kDrvPath[] = "drvfolder/drv.so";

class SessionTest : public ObjMgrTest {
protected:
    void SetUp() override {
        ObjMgrTest::SetUp();
        // The process id keeps test programs running at the same time in separate trees. Tests of
        // one process reuse the name, as TearDown removes the tree.
        m_root = std::filesystem::temp_directory_path() / ("zb-sesn-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root);
        PlatformSetHostRoot(m_root.c_str());
        PlaceDriver(kDrvFolder);
        m_config.SetPath("GenericDriverDir", std::string("/") + kDrvFolder);
        m_driver = VxLoadLibraryFromPath(HostFile(kDrvFolder).c_str(), 0);
        ASSERT_NE(nullptr, m_driver);
        // Zeroes the counts, the save and throw switches and the close callback. Session
        // numbering, the last closed session and the last words keep their values, so no test may
        // count on where those start.
        Drv<void (*)()>("SesDrvReset")();
        // Without a name maker SesDrvInfo returns 1 for every index and names nothing.
        Drv<void (*)(void (*)(LStrHandle*, char const*), int32_t)>("SesDrvSetInfo")(MakeName, 0);
        // Taken after ObjMgrTest::SetUp, which fills the slot with the fixture table's look-up;
        // BuiltIn passes on to it the entries it doesn't know.
        s_builtIn = GetTDServices().builtInTD;
        GetTDServices().builtInTD = BuiltIn;
    }
    void TearDown() override {
        for (LStrHandle h : m_texts)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        // The records of the test's sessions go with it.
        RefObjUnInit();
        // The managers go while the driver is still loaded, because registered classes can refer
        // to its entry points.
        ObjMgrTest::TearDown();
        if (m_driver)
            VxFreeLibrary(m_driver, 0);
        PlatformSetHostRoot(nullptr);
        // With an error code, a failed removal doesn't throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // A folder other than kDrvFolder gives a library outside the configured driver directory, as
    // the kept-data test needs.
    void PlaceDriver(std::string const& folder) {
        std::filesystem::create_directories(m_root / folder);
        std::filesystem::copy_file(ZB_RCGEN_TEST_DRIVER, m_root / folder / "drv.so",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string HostFile(std::string const& folder) const { return (m_root / folder / "drv.so").string(); }

    // The cast checks nothing: Fn has to match the driver's declaration of the named function
    // exactly.
    template <class Fn>
    Fn Drv(char const* name) const {
        char* value = nullptr;
        EXPECT_EQ(OK, moduleSymFind(m_driver, name, &value)) << name;
        return reinterpret_cast<Fn>(value);
    }
    // The number is an index into the driver's own enum, so both enums must keep one order:
    // kDrvRestores is 5 in each.
    int32_t Count(SesDrvCounter c) const { return Drv<int32_t (*)(int32_t)>("SesDrvCount")(c); }

    // A long string of the text, freed with the test; null for null.
    LStrHandle L(char const* text) {
        if (!text)
            return nullptr;
        LStrHandle h = nullptr;
        EXPECT_EQ(mgNoErr, LStrFromPtr(&h, static_cast<int32_t>(std::strlen(text)), text));
        // TearDown disposes of what is listed here, so a caller must not free the string itself.
        if (h)
            m_texts.push_back(h);
        return h;
    }
    static std::string Text(LStrHandle h) {
        return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), (*h)->cnt) : std::string();
    }

    // A session of the driver's kind registered with every entry point.
    MgErr Register(char const* name, uint32_t session, uint32_t* refnum, char const* cls = "Scope",
                   int32_t cleanup = -1, char const* kindName = "DrvKind", int32_t kind = 21) {
        return UDRegisterSesnFlattenEvents(L(name), session, L(kindName), L(cls), kind, refnum, cleanup, L(kDrvPath),
                                           1, L("SesDrvOpen"), L("SesDrvClose"), L("SesDrvSaveEx"),
                                           L("SesDrvRestore"), nullptr, nullptr);
    }
    // The defaults here and in Id equal those of Register. A test registering another kind passes
    // the same values to both, as with "TagKind" and 29.
    static TDR Type(char const* cls = "Scope", char const* kindName = "DrvKind", int32_t kind = 21) {
        return GMMakeUDRefnumType(kind, kindName, cls);
    }
    static TDROMId Id(char const* cls = "Scope", char const* kindName = "DrvKind", int32_t kind = 21) {
        return GMMakeUDOMId(kind, kindName, cls);
    }
    // Null both when there is no class and when the class is of another type.
    static OMRCGenClass* GenClass(TDROMId const& id) {
        return dynamic_cast<OMRCGenClass*>(OMGetClass(id, nullptr, nullptr));
    }
    // An unknown refnum gives 0xFFFFFFFF rather than 0, so a session numbered 0 can still be told
    // apart.
    static uint32_t SessionOf(uint32_t refnum) {
        uint32_t session = 0;
        int32_t found = 0;
        GMCookieToSesn(refnum, &session, &found);
        return found ? session : 0xFFFFFFFFu;
    }

    std::filesystem::path m_root;
    TestConfig m_config;
    MODULE_ID m_driver = nullptr;
    std::vector<LStrHandle> m_texts;

private:
    // The driver makes its strings through this pointer, so they come from the engine's memory
    // manager.
    static void MakeName(LStrHandle* h, char const* text) {
        LStrFromPtr(h, static_cast<int32_t>(std::strlen(text)), text);
    }
    // Entries 9, 540 and 541 lie below kTypeBase, where the fixture's look-up answers with an
    // empty type. Others pass through: 1002 still gives record 2, class 71.
    static TDR BuiltIn(int32_t entry) {
        switch (entry) {
        case 9:
            return TDR(TDRInt32());
        case 540:
            return TDR(TDRCStr());
        case 541:
            return TDR(TDRPStr());
        default:
            return s_builtIn ? s_builtIn(entry) : TDR();
        }
    }
    static inline TDR (*s_builtIn)(int32_t) = nullptr;
};
