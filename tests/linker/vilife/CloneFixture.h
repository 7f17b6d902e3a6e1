// A reentrant VI with a main data space, its code table and its data-space
// link object, whose clones the tests make; what is left of them goes
// before the source.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "exec/code/VICodePtrs.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vilife/CloneNameMap.h"
#include "linker/vilife/VILifeFixture.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "support/CapturedReports.h"
#include "vi/VIExecServices.h"

class CloneTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        m_savedServices = GetExecVIServices();
        InstallVIExecServices();
        m_source = Reentrant("R.vi");
        m_caller = Ident("Caller.vi", A());
    }
    void TearDown() override {
        // Clones are on the test set; the source is not.
        while (VirtualInstrument* vi = TestSetTail(A()))
            DisposeVI(vi);
        if (m_dsObj)
            m_dsObj->RemoveNoRecurse();
        if (m_source)
            DisposeVI(m_source);
        VILifeTest::TearDown();
        GetExecVIServices() = m_savedServices;
        EndOccurrences();
    }

    // A reentrant VI with its link object, a main data space with a code
    // table and its 'VIDS' object.
    VirtualInstrument* Reentrant(std::string const& name) {
        VirtualInstrument* vi = Linked(name, A());
        vi->SetVIFlags(vi->GetVIFlags() | VirtualInstrument::kReentrant);
        vi->SetDSTM(MapOf({{SizedBlock(16), 0}}).release());
        MgErr err = mgNoErr;
        DataSpace* main = DataSpace::CreateDefault(&err, vi, 16, 0, nullptr);
        EXPECT_NE(main, nullptr) << err;
        vi->SetDataBlock(main);
        InitDataSpace(main);
        main->Header()->codePtrs = DSNewPClr(sizeof(VICodePtrs));
        m_dsObj = NewDSLinkObj(&err, main, vi->Identity());
        EXPECT_EQ(err, mgNoErr);
        return vi;
    }

    CloneNameMap* Map() const { return m_source->GetCloneNameMap(); }
    int32_t CloneCount() const { return m_source->Clones() ? m_source->Clones()->Size() : 0; }
    // The entry of the call site, or null.
    VINameMap* EntryOf(LinkIdentity const& caller, int32_t callerCNum, int32_t objId) const {
        if (!Map())
            return nullptr;
        int32_t const at = Map()->Find(CallSiteKey(caller, callerCNum, objId), false);
        return at >= 0 ? Map()->At(at) : nullptr;
    }

    static std::string NameOf(LinkIdentity const& id) {
        LStr const* q = id.GetQualifiedName();
        return q ? std::string(reinterpret_cast<char const*>(q->str), static_cast<size_t>(q->cnt)) : std::string();
    }

    DataServicesScope m_services;
    ExecVIServices m_savedServices;
    VirtualInstrument* m_source = nullptr;
    DSLinkObj* m_dsObj = nullptr;
    LinkIdentity m_caller;
    CapturedReports m_reports;
};
