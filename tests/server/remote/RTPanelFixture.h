// A VI whose data space holds what compiled code lays down for panel data:
// a table of int32 objects (each a cluster whose element 1 is the value,
// its default right after it), and a last object that is a chart of int32
// points with its extra table entry and chart record. The map also has a
// cluster whose element 1 is a string, for an object a test retypes. The VI
// is the first of a context of its own, so that its data space counts as a
// VI's. ChartPanelVI makes and drops it inside another fixture;
// RTPanelFixture is a fixture of it alone.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "manager/report/NativeBytes.h"
#include "panel/fpdata/ChartRecords.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/TransferData.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"
#include "typedesc/support/FlatTestSupport.h"

namespace rtpanel {

inline constexpr int32_t kObjects = 4;
inline constexpr int32_t kChart = kObjects - 1;
inline constexpr int32_t kArea = 4096;
inline constexpr int32_t kStride = 64;
inline constexpr uint32_t kDCOTypeEntry = 3;
inline constexpr uint32_t kHistoryTypeEntry = 4;
inline constexpr uint32_t kStringTypeEntry = 5;
inline constexpr int32_t kRingHeader = 4;

inline TDR I32() {
    return FromFlat(flat::I32());
}

class ChartPanelVI {
public:
    void Make() {
        m_savedServices = GetContextServices();
        GetContextServices().nextVI = [](VirtualInstrument*) -> VirtualInstrument* { return nullptr; };
        // The context goes as inside a close operation.
        GetContextServices().closeOpInProgress = [] { return true; };
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x05" "panel"), binding, 0, 0,
                                  nullptr);
        m_context->AddRef();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "panel.vi"), m_context);
        TDR const history = FromFlat(flat::Cluster(
            {flat::Cluster({flat::I32(), flat::I32(), flat::I32(), flat::Array({-1}, flat::I32())})}));
        m_map = MapOf({{SizedBlock(sizeof(DSInfo)), 0},
                       {SizedBlock(kArea), 0},
                       {FromFlat(flat::Cluster({flat::I32(), flat::I32()})), 0},
                       {history, 0},
                       {FromFlat(flat::Cluster({flat::I32(), flat::String()})), 0}});
        MgErr err = 1;
        m_ds.reset(DataSpace::CreateDefault(&err, m_vi.get(), 8, 0, m_map.get()));
        ASSERT_EQ(err, mgNoErr);
        m_vi->SetDataBlock(m_ds.get());
        m_area = (static_cast<int32_t>(m_map->GetEntry(2).GetDataOffset()) + 7) & ~7;
        BuildTable();
        BuildChart();
        m_context->SetFirstVI(m_vi.get());
    }

    void Drop() {
        m_context->SetFirstVI(nullptr);
        zb::fpdata::InitDisposeProtectedStripChartRec(H(), static_cast<uint32_t>(ChartRecordOffset()), 0);
        DSDisposeHandle(static_cast<UHandle>(Rec()->history.buffer));
        for (int32_t i = 0; i < kObjects; ++i)
            zb::fpdata::InitDisposeDCOTransferRec(Record(i), 0);
        m_vi->SetDataBlock(nullptr);
        m_ds.reset();
        m_vi.reset();
        m_context->ReleaseRef();
        ZBContext::ProcessDelayedUnInits();
        GetContextServices() = m_savedServices;
    }

    DSHeader* H() const { return m_ds->Header(); }
    DataSpace* DS() const { return m_ds.get(); }
    VirtualInstrument* VI() const { return m_vi.get(); }
    uint8_t* At(int32_t offset) const { return m_ds->Data() + offset; }
    DCORecord* Entry(int32_t i) const { return reinterpret_cast<DCORecord*>(At(m_area)) + i; }
    int32_t RecordOffset(int32_t i) const { return m_area + 1024 + kStride * i; }
    DCOTransferRecord* Record(int32_t i) const {
        return reinterpret_cast<DCOTransferRecord*>(At(RecordOffset(i)));
    }
    int32_t ValueOffset(int32_t i) const { return RecordOffset(i) + static_cast<int32_t>(sizeof(DCOTransferRecord)); }
    int32_t& Value(int32_t i) const { return *reinterpret_cast<int32_t*>(At(ValueOffset(i))); }
    int32_t& Default(int32_t i) const { return *reinterpret_cast<int32_t*>(At(ValueOffset(i) + 4)); }
    int32_t ChartRecordOffset() const { return m_area + 2304; }
    ProtectedStripChartRec* Rec() const { return reinterpret_cast<ProtectedStripChartRec*>(At(ChartRecordOffset())); }

    // Appends points to the chart's history as the panel update does.
    void AddPoints(std::vector<int32_t> const& points) {
        ZBChartRing& r = Rec()->history;
        int32_t const capacity = zb::LoadNative<int32_t>(*static_cast<UHandle>(r.buffer));
        for (int32_t p : points) {
            zb::StoreNative<int32_t>(*static_cast<UHandle>(r.buffer) + kRingHeader + 4 * r.next, p);
            r.next = (r.next + 1) % capacity;
            r.filled = r.filled < capacity ? r.filled + 1 : capacity;
            ++r.total;
        }
    }

    ContextServices m_savedServices;
    ZBContext* m_context = nullptr;

private:
    void BuildTable() {
        H()->dcoCount = kObjects;
        H()->dcoTableOffset = m_area;
        H()->frontPanel = this;
        for (int32_t i = 0; i < kObjects; ++i) {
            DCORecord* const e = Entry(i);
            std::memset(e, 0, sizeof *e);
            e->reserved0 = static_cast<uint16_t>(i);
            e->dataOffset = RecordOffset(i);
            e->dataIndex = static_cast<int32_t>(kDCOTypeEntry);
            e->eltOffset = 4;
            e->valueOffset = ValueOffset(i);
            SetDCOByte(e, zb::fpdata::kEntByteCompare, 1);
            ASSERT_EQ(zb::fpdata::InitDisposeDCOTransferRec(Record(i), 1), mgNoErr);
        }
        Entry(kChart)->copyFlags = kDCOFlagIncrementalChart;
    }

    void BuildChart() {
        constexpr int32_t kCapacity = 4;
        int32_t const table = m_area + 2048;
        DSInfo* const info = DSInfoPtr(DS());
        ASSERT_NE(info, nullptr);
        info->reserved60 = 1;
        info->tableEOffset = table;
        auto* const head = reinterpret_cast<int16_t*>(At(table));
        head[0] = kChart;
        head[1] = 1;
        auto* const item = reinterpret_cast<uint32_t*>(At(table + 4));
        item[0] = 0;
        item[1] = kHistoryTypeEntry;
        item[2] = static_cast<uint32_t>(ChartRecordOffset());
        ProtectedStripChartRec* const rec = Rec();
        std::memset(rec, 0, sizeof *rec);
        rec->sampleSize = 4;
        rec->chartKind = 1;
        rec->dataOffset = kRingHeader;
        UHandle const ring = DSNewHClr(kRingHeader + 4 * kCapacity);
        zb::StoreNative<int32_t>(*ring, kCapacity);
        rec->history.buffer = ring;
        ASSERT_EQ(zb::fpdata::InitDisposeProtectedStripChartRec(H(), static_cast<uint32_t>(ChartRecordOffset()), 1),
                  mgNoErr);
    }

    DataServicesScope m_services;
    std::unique_ptr<VirtualInstrument> m_vi;
    std::unique_ptr<DSTM> m_map;
    OwnedDataSpace m_ds;
    int32_t m_area = 0;
};

class RTPanelFixture : public testing::Test, public ChartPanelVI {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override { Make(); }
    void TearDown() override { Drop(); }
};

}  // namespace rtpanel
