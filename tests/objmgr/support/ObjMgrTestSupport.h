// Object-manager tests: the memory zone, the descriptor families, the
// engine's resource file and a small object class table laid out as the
// engine's (word 0 the built-in type index, word 7 the parent record, parents
// before children), over which each test starts the seven managers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/core/RIDoClassRelations.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "support/RsrcTestSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDEventRefnumKinds.h"
#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/refnum/TDZBObjRIDo.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

// The fixture table: class ids and parent records. Records 0, 2, 3, 4 and 5
// are a five-level line; record 6 is hidden on this target; record 7's type
// carries no object id.
struct FixtureRecord {
    uint16_t classId;
    int32_t parent;
};
inline constexpr FixtureRecord kFixtureTable[] = {
    {30, -1}, {2, 0}, {71, 0}, {72, 2}, {73, 3}, {123, 4}, {500, 0}, {0, -1},
};
inline constexpr int32_t kFixtureRecords = sizeof kFixtureTable / sizeof kFixtureTable[0];
inline constexpr int32_t kTypeBase = 1000;
// The built-in entry of the event-registration refnum type.
inline constexpr int32_t kEventRegTypeEntry = 349;
inline constexpr uint16_t kHiddenClass = 500;

inline TDROMId ZBId(uint16_t classId, TDR const& strict = TDR()) {
    return TDROMId(TDRZBObjRIDo(classId, strict));
}
inline TDROMId VisaId(char const* cls) {
    return TDROMId(TDRIOOMId(14, cls));
}
inline std::string PText(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : "<null>";
}
inline std::vector<unsigned char> PStrOf(std::string const& s) {
    std::vector<unsigned char> p(s.size() + 1);
    p[0] = static_cast<unsigned char>(s.size());
    std::copy(s.begin(), s.end(), p.begin() + 1);
    return p;
}
inline unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

// An event of the code.
class CodeEvent final : public OMEvent {
public:
    explicit CodeEvent(int32_t code) { SetCode(code); }
};

// A manager of user-defined kind 21 that builds a class for every id on its
// first lookup, named after the id's class name, with event 1 when asked.
class BuildingUDClassMgr final : public OMClassMgr {
public:
    explicit BuildingUDClassMgr(bool withEvent = false) : m_withEvent(withEvent) {}
    MgErr Init() override { return SetName(99); }
    bool EqualsKind(short kind) override { return kind == 21; }
    bool ProviderExists(TDROMId const&) override { return true; }
    bool LinkerMgrExists() override { return false; }
    MgErr AddClass(TDROMId const& id, unsigned char const*, unsigned char const*, unsigned char const*) override {
        OMRefHolder<OMClass> const cls(new OMClass);
        cls->SetInfo(id, "", "", TDRIOBaseRIDo(id.GetTDOMIdImpPtr()).GetIOClass());
        if (m_withEvent) {
            OMRefHolder<OMEvent> const ev(new CodeEvent(1));
            cls->AddEvent(ev.get());
        }
        return AddClassObject(cls.get());
    }
    MgErr CreateCacheForId(TDROMId const& id) override {
        builds.fetch_add(1);
        return AddClass(id, nullptr, nullptr, nullptr);
    }
    std::atomic<int> builds{0};

private:
    bool m_withEvent;
};

class ObjMgrTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        RegisterTypeDescFamilies();
        m_savedTD = GetTDServices();
        m_savedOM = GetObjMgrServices();
        ImageSpec spec;
        spec.res = EngineStringLists();
        ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &s_appResFile, nullptr, nullptr, HandleOf(spec.Build().bytes)),
                  mgNoErr);
        TDServices& td = GetTDServices();
        td.builtInTD = [](int32_t entry) {
            if (entry == kEventRegTypeEntry)
                return TDR(TDREventRegRefnum(nullptr));
            int32_t const record = entry - kTypeBase;
            if (record < 0 || record >= kFixtureRecords || kFixtureTable[record].classId == 0)
                return TDR();
            return TDR(TDRZBObjRefnum(kFixtureTable[record].classId));
        };
        td.zbObjClassHasInfo = [](uint16_t) { return true; };
        td.zbObjInfoIsControl = [](uint16_t c) { return c == 71 || c == 72 || c == 73; };
        ObjMgrServices& om = GetObjMgrServices();
        om.appResFile = [] { return s_appResFile; };
        om.numZBObjs = [] { return kFixtureRecords; };
        om.zbObjWord = [](int32_t record, int32_t word) {
            return word == 0 ? kTypeBase + record : word == 7 ? kFixtureTable[record].parent : 0;
        };
        om.classIdToObjTableIdx = [](int32_t classId) {
            for (int32_t i = 0; i < kFixtureRecords; ++i)
                if (kFixtureTable[i].classId == classId && classId != 0)
                    return i;
            return -1;
        };
        om.zbObjClassHidden = [](TDROMId const& id) {
            return TDRZBObjRIDo(id.GetTDOMIdImpPtr()).GetClassId() == kHiddenClass;
        };
        m_liveBefore = IOMRefType::LiveCount();
        if (StartManagers()) {
            ASSERT_EQ(OMInitObjManagers(), mgNoErr);
        }
    }
    void TearDown() override {
        OMDisposeObjManagers();
        EXPECT_EQ(IOMRefType::LiveCount(), m_liveBefore) << "entities left after the managers went";
        RCloseFile(s_appResFile);
        s_appResFile = nullptr;
        GetTDServices() = m_savedTD;
        GetObjMgrServices() = m_savedOM;
    }
    virtual bool StartManagers() const { return true; }

    static OMClassMgr* Builtin() { return OMGetMgrByKind(8); }
    // The class of the table record.
    static OMClass* RecordClass(int32_t record) {
        return OMGetClass(ZBId(kFixtureTable[record].classId), nullptr, nullptr);
    }

    static inline RsrcFile_t* s_appResFile = nullptr;
    CapturedReports m_reports;

private:
    TDServices m_savedTD;
    ObjMgrServices m_savedOM;
    int32_t m_liveBefore = 0;
};
