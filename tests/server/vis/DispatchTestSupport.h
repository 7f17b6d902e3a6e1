// A context with the VI server installed, its handlers replaced by fakes
// that record the selectors they run and fail the ones asked, and the
// Application class's descriptor tables restored after each test.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "context/app/ThisApp.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/AppClassDescriptors.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/EngineTDServices.h"

class DispatchTest : public VisTest {
protected:
    static constexpr MgErr kFakeErr = 77;

    void SetUp() override {
        VisTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        ASSERT_EQ(ZBObjRefJarStart(), mgNoErr);
        InstallVIServerServices();
        m_savedProps = gAppPropInfo;
        m_savedMeths = gAppMethInfo;
        m_savedHandlers = GetVIServerHandlers();
        s_fixture = this;
        VIServerHandlers& h = GetVIServerHandlers();
        h.appGet = [](AppRefCore*, uint32_t sel, void* data, unsigned char* text) { return s_fixture->Run(sel, data, text); };
        h.appSet = [](AppRefCore*, uint32_t sel, void* data, unsigned char* text) { return s_fixture->Run(sel, data, text); };
        h.viGet = [](VIRef*, uint32_t sel, void* data, unsigned char* text) { return s_fixture->Run(sel, data, text); };
        h.viSet = [](VIRef*, uint32_t sel, void* data, unsigned char* text, DSHeader*) {
            return s_fixture->Run(sel, data, text);
        };
        h.appMethod = [](AppRefCore*, int32_t sel, int32_t, ZBObjParamRec* params, PropMethOptions const&,
                         unsigned char* text, MethAsyncRef**, Connection const*) {
            return s_fixture->Run(static_cast<uint32_t>(sel), params ? params[0].data : nullptr, text);
        };
        h.viMethod = [](VIRef* ref, int32_t sel, int32_t, ZBObjParamRec* params, PropMethOptions const&,
                        unsigned char* text, MethAsyncRef**, VIRefMethPB*) {
            s_fixture->m_methodRef = ref;
            return s_fixture->Run(static_cast<uint32_t>(sel), params ? params[0].data : nullptr, text);
        };
        Config().viCallsEnabled = 1;
        Config().viPropertiesEnabled = 1;
        Config().appPropertiesEnabled = 1;
        Config().controlPropertiesEnabled = 1;
    }
    void TearDown() override {
        GetVIServerHandlers() = m_savedHandlers;
        gAppPropInfo = m_savedProps;
        gAppMethInfo = m_savedMeths;
        for (auto& vi : m_vis) {
            ZBObjRefReleaseAll(vi.get());
            VIReleaseReferencesCore(vi.get());
            vi->PurgeProtection().store(0);
        }
        m_vis.clear();
        ZBObjRefJarStop();
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
        s_fixture = nullptr;
        VisTest::TearDown();
    }

    // The fake handler: records the selector, writes 5 into an int32 datum
    // and fails with kFakeErr and the text "bad" for the selectors asked.
    MgErr Run(uint32_t sel, void* data, unsigned char* text) {
        m_ran.push_back(sel);
        if (m_during)
            m_during(sel);
        if (data && m_writes)
            *static_cast<int32_t*>(data) = 5;
        if (auto const it = m_answers.find(sel); it != m_answers.end())
            return it->second;
        if (!m_fail.count(sel))
            return mgNoErr;
        if (text)
            std::memcpy(text, "\x03" "bad", 4);
        return kFakeErr;
    }

    ContextConfig& Config() { return m_chain->context->Config(); }
    ThisApp& App() { return m_chain->context->App(); }
    ZBAppReference_t AppCookie() { return App().SelfRef(); }

    VirtualInstrument* NewVI(int16_t viType = VirtualInstrument::kStandardVI) {
        m_vis.push_back(NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"), m_chain->context));
        m_vis.back()->PurgeProtection().store(1);
        m_vis.back()->SetVIType(viType);
        return m_vis.back().get();
    }
    // A reference whose descriptors are those of the given class; open
    // option 0x1 unless asked otherwise.
    VIRef* NewRef(VirtualInstrument* vi, int32_t classId = kVIClassId, bool forEdit = true) {
        VIRef* ref = nullptr;
        EXPECT_EQ(NewVIRef(vi, AppCookie(), &ref, 0), mgNoErr);
        if (ref) {
            ref->classId = classId;
            ref->flags = forEdit ? ref->flags | 0x1 : ref->flags & ~0x1u;
        }
        return ref;
    }

    static ZBObjParamRec Param(int32_t selector, void* data, bool get) {
        ZBObjParamRec p;
        p.flags = get ? ZBObjParamRec::kGet : 0;
        p.sel.selector = selector;
        p.data = data;
        return p;
    }
    static void SetPropFlags(int32_t selector, uint32_t set, uint32_t clear = 0) {
        ZBPropInfo& info = gAppPropInfo[static_cast<std::size_t>(selector)];
        info.flagsLo = (info.flagsLo | set) & ~clear;
    }
    static void SetMethFlags(int32_t selector, uint32_t set, uint32_t clear = 0) {
        ZBMethInfo& info = gAppMethInfo[static_cast<std::size_t>(selector - kAppMethBase)];
        info.flagsLo = (info.flagsLo | set) & ~clear;
    }
    static std::string Text(unsigned char const* p) { return std::string(reinterpret_cast<char const*>(p + 1), p[0]); }

    std::vector<uint32_t> m_ran;
    std::set<uint32_t> m_fail;
    std::map<uint32_t, MgErr> m_answers;
    bool m_writes = false;
    std::function<void(uint32_t)> m_during;
    VIRef* m_methodRef = nullptr;
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;

    static inline DispatchTest* s_fixture = nullptr;

private:
    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
    EngineTDServices m_services;
    std::array<ZBPropInfo, kAppPropCount> m_savedProps{};
    std::array<ZBMethInfo, kAppMethCount> m_savedMeths{};
    VIServerHandlers m_savedHandlers{};
};
