// The front-panel data of a data space as the real start-up wires it: the
// host's panel attached with its heap number, the objects' notify flags that
// follow a panel, a default set by the VI's code, and the parameters of a
// custom probe's run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "app/SandboxedEngine.h"
#include "exec/code/VICodePtrs.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/app/ZBCodeABI.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "support/VITestSupport.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kObjects = 2;
constexpr int32_t kArea = 1024;
constexpr int32_t kRecordStride = 96;
constexpr int32_t kCopy4 = 3;  // the 4-byte copy routine
constexpr uint8_t kNoLocal = 0x1;
constexpr uint8_t kRemote = 0x4;
// The run stages Go chooses: from the top, or with the parameters.
constexpr int32_t kFromTop = 0;
constexpr int32_t kWithParameters = 23;

// A standard VI whose data space holds a table of int32 objects, each with
// its transfer record, panel value, home value and transfer value.
class FPDataWiringTest : public SandboxedEngineTest {
protected:
    void SetUp() override {
        SandboxedEngineTest::SetUp();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x06"
                                                                "fpw.vi"));
        MgErr err = 1;
        m_ds = DataSpace::CreateDefault(&err, m_vi.get(), 8, 2 * kArea, &m_map);
        ASSERT_NE(m_ds, nullptr) << err;
        m_vi->SetDataBlock(m_ds);
        H()->codePtrs = &m_table;
        H()->threaded = 1;
        H()->dcoCount = kObjects;
        H()->dcoTableOffset = kArea;
        for (int32_t i = 0; i < kObjects; ++i) {
            DCORecord* const e = DCOAt(H(), i);
            ASSERT_NE(e, nullptr);
            std::memset(e, 0, sizeof *e);
            e->reserved0 = static_cast<uint16_t>(i);
            e->dataOffset = RecordOffset(i);
            e->dataIndex = -1;
            e->eltOffset = 4;
            e->valueOffset = RecordOffset(i) + 32;
            e->reserved28 = RecordOffset(i) + 48;
            e->copyRoutine = kCopy4;
        }
    }
    void TearDown() override {
        if (!m_ds)
            return;
        DisposeHeapUpdateQueue(m_ds->Life().updateQueue);
        m_ds->Life().updateQueue = nullptr;
        m_vi->SetDataBlock(nullptr);
        DataSpace::Free(m_ds);
    }

    DSHeader* H() const { return m_ds->Header(); }
    static int32_t RecordOffset(int32_t i) {
        return kArea + kObjects * static_cast<int32_t>(sizeof(DCORecord)) + i * kRecordStride;
    }
    DCOTransferRecord* Record(int32_t i) const {
        return reinterpret_cast<DCOTransferRecord*>(m_ds->Data() + RecordOffset(i));
    }
    int32_t& Int(int32_t offset) const { return *reinterpret_cast<int32_t*>(m_ds->Data() + offset); }
    int32_t& Home(int32_t i) const { return Int(RecordOffset(i) + 36); }
    int32_t& Transfer(int32_t i) const { return Int(RecordOffset(i) + 48); }

    DSTM m_map;
    VICodePtrs m_table{};
    std::unique_ptr<VirtualInstrument> m_vi;
    DataSpace* m_ds = nullptr;
};

// The host shows the panel: its heap number becomes the data space's panel,
// which asks for updates, the update queue they go through, and the local
// notification of every object; heap 0 takes the panel away again.
TEST_F(FPDataWiringTest, TheHostsHeapNumberIsThePanelOfTheDataSpace) {
    auto const attach = GetRTCommandHooks().attachFPHeap;
    ASSERT_NE(attach, nullptr);
    for (int32_t i = 0; i < kObjects; ++i)
        Record(i)->notifyFlags = kNoLocal | kRemote;
    attach(m_ds, 7);
    EXPECT_EQ(H()->frontPanel, reinterpret_cast<void*>(uintptr_t{7}));
    EXPECT_EQ(H()->panelActivity[0], 1);
    void* const queue = m_ds->Life().updateQueue;
    EXPECT_NE(queue, nullptr);
    for (int32_t i = 0; i < kObjects; ++i)
        EXPECT_EQ(Record(i)->notifyFlags, kNoLocal) << "without remote panels only the local bit stays, " << i;

    attach(m_ds, 0);
    EXPECT_EQ(H()->frontPanel, nullptr);
    EXPECT_EQ(H()->panelActivity[0], 0);
    EXPECT_EQ(m_ds->Life().updateQueue, queue) << "the queue stays with the data space";
    for (int32_t i = 0; i < kObjects; ++i)
        EXPECT_EQ(Record(i)->notifyFlags, 0) << i;
}

// Any attachment of a panel rebinds the objects, whoever attaches it.
TEST_F(FPDataWiringTest, AttachingAPanelRebindsEveryObject) {
    int panel = 0;
    Record(0)->notifyFlags = kRemote;
    Record(1)->notifyFlags = kNoLocal | kRemote;
    DSAttachFrontPanel(m_ds, &panel, 0, 0);
    EXPECT_EQ(Record(0)->notifyFlags, 0);
    EXPECT_EQ(Record(1)->notifyFlags, kNoLocal);
    DSAttachFrontPanel(m_ds, nullptr, 0, 0);
    EXPECT_EQ(Record(1)->notifyFlags, 0);
}

// The host's request for an object's default runs the VI's default routine
// for it: the value the data space holds goes to the object, which the
// following display update then reads. An index past the table does nothing.
TEST_F(FPDataWiringTest, TheDefaultOfAnObjectIsSetByTheVIsCode) {
    auto const setDefault = GetRTCommandHooks().setDCODefault;
    ASSERT_NE(setDefault, nullptr);
    VINormalInitCProcsHelper(H());
    H()->panelActivity[0] = 1;
    Home(0) = 42;
    Home(1) = 43;
    Transfer(0) = 7;
    Transfer(1) = 8;
    setDefault(m_ds, 1);
    EXPECT_EQ(Transfer(1), 43);
    EXPECT_EQ(Record(1)->pendingForPanel, 1);
    EXPECT_EQ(Transfer(0), 7) << "only the object asked for";
    setDefault(m_ds, kObjects);
    setDefault(nullptr, 0);
    EXPECT_EQ(Transfer(0), 7);
}

// A standard VI hooked as a custom probe takes its parameters from the data
// space it probes: Go starts it with them, so that the end of its run
// releases the caller waiting for the probe. Unhooked, it starts from the top.
TEST_F(FPDataWiringTest, ACustomProbeStartsWithItsParameters) {
    auto probe = NewTestVI(reinterpret_cast<unsigned char const*>("\x06" "prb.vi"));
    probe->SetVIType(VirtualInstrument::kStandardVI);
    MgErr err = 1;
    DSTM map;
    DataSpace* const own = DataSpace::CreateDefault(&err, probe.get(), 8, kArea, &map);
    ASSERT_NE(own, nullptr) << err;
    probe->SetDataBlock(own);
    probe->SetProbeTarget(H(), 1);
    NormalVIGoProc(own->Header());
    EXPECT_EQ(own->Header()->topElement.runStage, kWithParameters);
    probe->SetProbeTarget(nullptr, 0);
    NormalVIGoProc(own->Header());
    EXPECT_EQ(own->Header()->topElement.runStage, kFromTop);
    probe->SetDataBlock(nullptr);
    DataSpace::Free(own);
}

}  // namespace ZB_FILE_LOCAL
