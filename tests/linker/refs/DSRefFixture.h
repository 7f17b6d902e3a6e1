// VIs with a main data space (header, information record and a data area)
// and its 'VIDS' object, for the data-space references; the reference kinds
// registered and the compatibility map too.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "exec/code/VICodePtrs.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/refs/LinkerRefTypes.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vilife/VILifeFixture.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "vi/VIExecServices.h"

struct DSSide {
    VirtualInstrument* vi = nullptr;
    DSLinkObj* obj = nullptr;
    DataSpace* ds = nullptr;
    // The offset of the data area.
    int32_t data = 0;
};

class DSRefTest : public VILifeTest {
protected:
    static constexpr uint32_t kDataBytes = 256;

    void SetUp() override {
        VILifeTest::SetUp();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        m_savedServices = GetExecVIServices();
        InstallVIExecServices();
        RegisterLinkerCoreRefTypes();
        RegisterLinkerRefTypes();
    }
    void TearDown() override {
        // The references go with their refer while every data space is there.
        for (auto it = m_sides.rbegin(); it != m_sides.rend(); ++it)
            if (it->obj)
                it->obj->RemoveNoRecurse();
        m_extra.clear();
        for (auto it = m_sides.rbegin(); it != m_sides.rend(); ++it)
            DisposeVI(it->vi);
        VILifeTest::TearDown();
        GetExecVIServices() = m_savedServices;
        EndOccurrences();
    }

    // A linked VI with its main data space and 'VIDS' object.
    DSSide& WithDataSpace(std::string const& name, ZBContext* context = nullptr) {
        DSSide side;
        side.vi = Linked(name, context ? context : A());
        side.vi->SetDSTM(MapOf({{SizedBlock(sizeof(DSInfo)), 0}, {SizedBlock(kDataBytes), 0}}).release());
        MgErr err = mgNoErr;
        side.ds = DataSpace::CreateDefault(&err, side.vi, 16, 0, nullptr);
        EXPECT_NE(side.ds, nullptr) << err;
        side.vi->SetDataBlock(side.ds);
        InitDataSpace(side.ds);
        auto* table = static_cast<VICodePtrs*>(static_cast<void*>(DSNewPClr(sizeof(VICodePtrs))));
        side.ds->Header()->codePtrs = table;
        side.obj = NewDSLinkObj(&err, side.ds, side.vi->Identity());
        EXPECT_EQ(err, mgNoErr);
        side.data = static_cast<int32_t>(side.ds->TypeMap()->GetEntry(2).GetDataOffset());
        m_sides.push_back(side);
        return m_sides.back();
    }
    // A reentrant VI with compiled code: its calls get clones.
    DSSide& Reentrant(std::string const& name) {
        DSSide& side = WithDataSpace(name);
        side.vi->SetVIFlags(side.vi->GetVIFlags() | VirtualInstrument::kReentrant);
        side.vi->SetCodeHandle(DSNewHClr(sizeof(uint32_t)));
        return side;
    }
    // Another data space of the VI, freed at the end.
    DataSpace* ExtraDataSpace(DSSide const& side) {
        MgErr err = mgNoErr;
        DataSpace* ds = DataSpace::CreateDefault(&err, side.vi, 16, 0, nullptr);
        EXPECT_NE(ds, nullptr) << err;
        m_extra.emplace_back(ds);
        return ds;
    }

    static GenericList<int32_t> Offsets(std::vector<int32_t> const& values) {
        GenericList<int32_t> list;
        for (int32_t v : values)
            list.Insert(v, GenericList<int32_t>::kEnd);
        return list;
    }
    static std::vector<int32_t> Values(GenericList<int32_t> const& list) {
        return std::vector<int32_t>(list.begin(), list.end());
    }
    template <class T = void*>
    static T Word(DataSpace* ds, int32_t offset) {
        T value{};
        std::memcpy(&value, ds->Data() + offset, sizeof value);
        return value;
    }
    template <class T>
    static void SetWord(DataSpace* ds, int32_t offset, T value) {
        std::memcpy(ds->Data() + offset, &value, sizeof value);
    }

    DataServicesScope m_services;
    ExecVIServices m_savedServices;
    std::deque<DSSide> m_sides;
    std::vector<OwnedDataSpace> m_extra;
};
