// A VI's data space as the code generator lays it down, for the code
// procedures' tests: the header, the information record, the DCO table, one
// datum (a 12-byte flag block and the value), one value and one pointer slot
// per DCO, the block of the six DCO lists, table A, the parameter table and
// the clone elements, with the record filled in by index. Internal messages,
// panel updates and transfer-buffer writes are captured; the VI services
// answer from the fixture.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "exec/sched/ExecPanelData.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/code/VICodePtrs.h"
#include "exec/sched/VICodeVIServices.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace codeproc_test {

// A length byte of 5, then the five bytes it counts: the four characters of the name and a zero.
inline unsigned char const kVIName[] = "\x05" "t.vi\0";

// FillInfo copies these fields into the DCO's record. With slot false the record's pointerSlot
// becomes 0, though the map still gets a slot entry.
struct DCOSpec {
    TDR value = TDRInt32();
    int8_t terminal = -1;
    uint16_t flags = 0;
    uint8_t copyRoutine = 3;
    uint8_t refreshOnResume = 0;
    bool slot = true;
};

// The lists are laid one after another in a single block, in the order of the array. A
// paramTerminals of 0 or more sets the record's paramOffset to 1; the map holds an entry for the
// table either way.
struct VISpec {
    std::vector<DCOSpec> dcos;
    std::array<std::vector<uint32_t>, 6> lists{};
    int32_t conditional = 0; // list 4's conditional part
    int32_t tableA = 0;
    int32_t paramTerminals = -1; // DSInfo 48; -1: no parameter table
    int32_t clones = 0;
    int16_t viType = 2;
    uint32_t viFlags = 0;
};

// One internal message posted.
struct Posted {
    // The message number and its five arguments. CapturePost drops the remaining parameters of the
    // call.
    int32_t message;
    intptr_t a[5];
};

// What the hooks answer and record, for the test that runs.
struct HookState {
    std::vector<Posted> posts;
    std::vector<std::array<intptr_t, 4>> updates;  // (header, zero, element index, mode)
    std::vector<std::array<intptr_t, 3>> writes;   // (header, DCO index, mode)
    // TestVI sizes its parameter table from this pane while it is built. Set it after the
    // HookScope, which resets the state, and before the TestVI.
    TDR conPane;
    bool paramSource = false;
    DataSpace* mainDataSpace = nullptr;
    bool remoteClient = false;
    bool indicatorConstants = false;
};

// The hooks are plain functions without captures and reach their state through here. The static in
// an inline function is one object for all sources that include the header.
inline HookState& Hooks() {
    static HookState state;
    return state;
}

inline MgErr CapturePost(int32_t, int32_t message, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                         int32_t, int32_t, int32_t) {
    // Only recorded, never delivered. The caller gets mgNoErr and goes on as after a successful
    // post.
    Hooks().posts.push_back({message, {a1, a2, a3, a4, a5}});
    return mgNoErr;
}

inline std::vector<int32_t> PostedMessages() {
    std::vector<int32_t> out;
    for (Posted const& p : Hooks().posts)
        out.push_back(p.message);
    return out;
}

// A connector pane of the types and connector flags.
inline TDR ConPane(std::vector<TDR> const& types, std::vector<uint16_t> const& flags) {
    TDWFunction fn;
    for (TDR const& t : types)
        EXPECT_EQ(fn.AppendEltTD(t), mgNoErr);
    // Types and flags are appended separately, each in its own order. Nothing here checks that the
    // two vectors are equally long.
    for (uint16_t f : flags)
        EXPECT_EQ(fn.AppendThrallEntry(f), mgNoErr);
    return TDR(fn);
}

// Installs the capturing hooks for the life of the object.
class HookScope {
public:
    // The members are initialised before this body runs, so m_saved holds the hooks as they were
    // before any store below.
    HookScope() : m_saved(Save()) {
        Hooks() = HookState{};
        // Copied before InstallVIExecServices, so the destructor can put back the table as it was.
        m_services = GetExecVIServices();
        InstallVIExecServices();
        // Stored after InstallVIExecServices, so that the capturing hooks replace whatever it put
        // into the same slots.
        gExecPostZBMessage.store(CapturePost);
        gVICodeVIHooks.conPane.store([](VirtualInstrument const*) { return Hooks().conPane; });
        gVICodeVIHooks.hasParamSource.store([](VirtualInstrument const*) { return Hooks().paramSource; });
        gVICodeVIHooks.mainDataSpace.store([](VirtualInstrument const*) { return Hooks().mainDataSpace; });
        gVICodeVIHooks.remotePanelClient.store([](VirtualInstrument const*) { return Hooks().remoteClient; });
        gExecPanelDataHooks.queueUpdate.store([](DSHeader* ds, int32_t zero, int32_t index, int32_t mode) {
            // The header is kept as a number, so a test compares it with the address of its own
            // header.
            Hooks().updates.push_back({reinterpret_cast<intptr_t>(ds), zero, index, mode});
            return MgErr{mgNoErr};
        });
        gExecPanelDataHooks.writeDCOTransferData.store(
            [](DSHeader* ds, int32_t index, void*, int32_t mode, QElement*, void*) {
                Hooks().writes.push_back({reinterpret_cast<intptr_t>(ds), index, mode});
                return MgErr{mgNoErr};
            });
    }
    // Puts the hooks back, after which m_slots restores its own slots as the members are
    // destroyed. The recorded state is not put back: Hooks() keeps its contents until the next
    // HookScope clears it, so an inner scope wipes what an outer one recorded.
    ~HookScope() {
        gExecPostZBMessage.store(m_saved.post);
        gVICodeVIHooks.conPane.store(m_saved.conPane);
        gVICodeVIHooks.hasParamSource.store(m_saved.paramSource);
        gVICodeVIHooks.mainDataSpace.store(m_saved.mainDataSpace);
        gVICodeVIHooks.remotePanelClient.store(m_saved.remoteClient);
        gExecPanelDataHooks.queueUpdate.store(m_saved.queueUpdate);
        gExecPanelDataHooks.writeDCOTransferData.store(m_saved.write);
        GetExecVIServices() = m_services;
    }
    HookScope(HookScope const&) = delete;
    HookScope& operator=(HookScope const&) = delete;

private:
    // A further hook needs a field here, a load in Save, a store in the constructor and one in the
    // destructor.
    struct Saved {
        ExecPostZBMessageFn post;
        TDR (*conPane)(VirtualInstrument const*);
        bool (*paramSource)(VirtualInstrument const*);
        DataSpace* (*mainDataSpace)(VirtualInstrument const*);
        bool (*remoteClient)(VirtualInstrument const*);
        MgErr (*queueUpdate)(DSHeader*, int32_t, int32_t, int32_t);
        DCOTransferFn write;
    };
    static Saved Save() {
        // The values fill Saved by position, so their order must follow its fields.
        return {gExecPostZBMessage.load(),         gVICodeVIHooks.conPane.load(),
                gVICodeVIHooks.hasParamSource.load(), gVICodeVIHooks.mainDataSpace.load(),
                gVICodeVIHooks.remotePanelClient.load(), gExecPanelDataHooks.queueUpdate.load(),
                gExecPanelDataHooks.writeDCOTransferData.load()};
    }

    // The other slots InstallVIExecServices fills.
    HookSlotsRestored const m_slots;
    Saved m_saved;
    ExecVIServices m_services;
};

// The datum of a DCO: 12 bytes of flags, then the value.
inline TDR DatumOf(TDR const& value) {
    TDWCluster cluster;
    // The flag block goes in first, so that the value comes after it.
    EXPECT_EQ(cluster.AppendEltTD(SizedBlock(12)), mgNoErr);
    EXPECT_EQ(cluster.AppendEltTD(value), mgNoErr);
    return TDR(cluster);
}

// A block of a given size and alignment, for entries whose contents the tests reach through typed
// pointers. The size is written as 32 bits and the alignment as 16.
inline TDR Aligned(uint32_t size, uint16_t alignment) {
    return FromFlat(flat::Desc(0x63, flat::Cat({flat::U32(size), flat::U16(alignment)})));
}

// The data space of a VI built from a spec, with its record filled in as the
// code generator would: indices, counts, the DCO records and the lists.
class TestVI {
public:
    // The type and flags are set before Build, which creates the data space from this VI.
    explicit TestVI(VISpec spec) : m_spec(std::move(spec)), m_viOwned(NewTestVI(kVIName)), m_vi(*m_viOwned) {
        m_vi.SetVIType(m_spec.viType);
        m_vi.SetVIFlags(m_spec.viFlags);
        Build();
    }

    DSHeader* H() const { return m_ds->Header(); }
    DataSpace* DS() const { return m_ds.get(); }
    DSInfo& Info() const { return *DSInfoPtr(m_ds.get()); }
    VirtualInstrument* VI() { return &m_vi; }
    DSTM* Map() const { return m_map.get(); }
    // Turns the index of a map entry into its byte offset in the data. The accessors below combine
    // it with At, which checks neither the type nor the range.
    int32_t Offset(uint32_t entry) const { return static_cast<int32_t>(m_map->GetEntry(entry).GetDataOffset()); }
    template <class T>
    T* At(int32_t offset) const {
        return reinterpret_cast<T*>(m_ds->Data() + offset);
    }
    DCORecord* Dco(int32_t i) const { return At<DCORecord>(Offset(m_dcoTable)) + i; }
    uint8_t* Datum(int32_t i) const { return At<uint8_t>(Offset(m_datum[static_cast<size_t>(i)])); }
    template <class T>
    T& Value(int32_t i) const {
        // This is an entry of its own, the one the record's valueOffset names. It is not the value
        // inside the datum, so writing one leaves the other unchanged.
        return *At<T>(Offset(m_value[static_cast<size_t>(i)]));
    }
    // The entry exists for every DCO, even where the spec asks for no slot and the record says 0.
    void** Slot(int32_t i) const { return At<void*>(Offset(m_slot[static_cast<size_t>(i)])); }
    uint32_t ParamEntry() const { return m_param; }
    uint32_t CloneEntry() const { return m_clones; }
    uint32_t ListsEntry() const { return m_lists; }

    // The code-procedure table the header points at.
    VICodePtrs& Table() { return m_table; }

private:
    uint32_t Add(TDR const& td) {
        EXPECT_EQ(m_map->AppendEntry(DSTMEntry(td, 0)), mgNoErr);
        // The new entry is the last one, so its index is the count less one. FillInfo writes these
        // indices into the record.
        return m_map->GetNumEntries() - 1;
    }

    // Every entry has to be in the map before the data space is created from it, and offsets are
    // read only after that, in FillInfo. A function of its own because the ASSERT macros need one
    // that returns void, which a constructor is not.
    void Build() {
        m_map = MapOf({{SizedBlock(sizeof(DSInfo)), 0}});
        int32_t const n = static_cast<int32_t>(m_spec.dcos.size());
        // At least one record, so the entry is never of size zero. The other blocks below keep the
        // same minimum.
        m_dcoTable = Add(Aligned(static_cast<uint32_t>(n > 0 ? n : 1) * sizeof(DCORecord), 4));
        for (DCOSpec const& d : m_spec.dcos) {
            m_datum.push_back(Add(DatumOf(d.value)));
            m_value.push_back(Add(d.value));
            m_slot.push_back(Add(Aligned(sizeof(void*), alignof(void*))));
        }
        // Lists of 2, 0 and 3 elements with the rest empty give a total of 5 and a block of 20
        // bytes. With no elements at all the block is 4 bytes.
        uint32_t total = 0;
        for (auto const& l : m_spec.lists)
            total += static_cast<uint32_t>(l.size());
        m_lists = Add(Aligned(4 * (total ? total : 1), 4));
        m_tableA = Add(Aligned(4 * static_cast<uint32_t>(m_spec.tableA ? m_spec.tableA : 1), 4));
        // An empty pane has no function type to ask, so it counts as 0 terminals, and the table is
        // then sized for one.
        int32_t const terminals =
            Hooks().conPane.IsEmpty() ? 0 : TDRFunction(Hooks().conPane.GetTDImpPtr(), 1).GetNumElts();
        m_param =
            Add(Aligned(static_cast<uint32_t>(ParamTableSize(terminals > 0 ? terminals : 1)), alignof(ParamTable)));
        m_clones = Add(
            Aligned(static_cast<uint32_t>(sizeof(QElement)) * static_cast<uint32_t>(m_spec.clones ? m_spec.clones : 1),
                    alignof(QElement)));
        // Starts as an error, so the check below also proves that CreateDefault stored a result.
        MgErr err = 1;
        m_ds.reset(DataSpace::CreateDefault(&err, &m_vi, 8, 0, m_map.get()));
        ASSERT_EQ(err, mgNoErr);
        ASSERT_NE(m_ds, nullptr);
        // The header now points into this object, so a TestVI must stay where it was built.
        H()->codePtrs = &m_table;
        FillInfo(n);
    }

    void FillInfo(int32_t n) {
        DSInfo& info = Info();
        info.dcoCount = n;
        info.dcoIndex = static_cast<int32_t>(m_dcoTable);
        info.callOffsetIndex = -1;
        // The same entry as listsIndex below: both lead to the block of the six lists.
        info.dataIndex176 = static_cast<int32_t>(m_lists);
        info.tableACount = m_spec.tableA;
        info.tableAIndex = static_cast<int32_t>(m_tableA);
        info.paramTerminals = m_spec.paramTerminals;
        info.paramOffset = m_spec.paramTerminals >= 0 ? 1 : 0;
        info.paramIndex = static_cast<int32_t>(m_param);
        info.cloneCount = m_spec.clones;
        info.cloneIndex = static_cast<int32_t>(m_clones);
        info.listsIndex = static_cast<int32_t>(m_lists);
        int32_t* const counts[6] = {&info.list1Count, &info.list2Count, &info.list3Count,
                                    &info.list4Count, &info.list5Count, &info.list6Count};
        // The pointer runs on through all six lists without gaps, so a list begins where the
        // counts before it add up to. With counts 2, 0 and 3 the third list begins at element 2.
        uint32_t* element = At<uint32_t>(Offset(m_lists));
        for (size_t k = 0; k < 6; ++k) {
            *counts[k] = static_cast<int32_t>(m_spec.lists[k].size());
            for (uint32_t v : m_spec.lists[k])
                *element++ = v;
        }
        // This adds no elements. The conditional part has to be among the values already given for
        // list 4, whose count includes it.
        info.list4Conditional = m_spec.conditional;
        for (int32_t i = 0; i < n; ++i) {
            DCOSpec const& d = m_spec.dcos[static_cast<size_t>(i)];
            DCORecord& r = *Dco(i);
            // The datum is named by its map index, while the value and the slot are given as byte
            // offsets. Mixing the two would point at unrelated data.
            r.dataIndex = static_cast<int32_t>(m_datum[static_cast<size_t>(i)]);
            r.valueOffset = Offset(m_value[static_cast<size_t>(i)]);
            r.pointerSlot = d.slot ? Offset(m_slot[static_cast<size_t>(i)]) : 0;
            r.terminal = d.terminal;
            r.flags = d.flags;
            r.copyRoutine = d.copyRoutine;
            r.refreshOnResume = d.refreshOnResume;
        }
    }

    VISpec m_spec;
    // Declared before m_vi, which is bound to the object this owns.
    std::unique_ptr<VirtualInstrument> m_viOwned;
    VirtualInstrument& m_vi;
    std::unique_ptr<DSTM> m_map;
    // Declared after the VI and the map it was created from, so it is destroyed before them.
    OwnedDataSpace m_ds;
    VICodePtrs m_table{};
    uint32_t m_dcoTable = 0;
    std::vector<uint32_t> m_datum, m_value, m_slot;
    uint32_t m_lists = 0, m_tableA = 0, m_param = 0, m_clones = 0;
};

}  // namespace codeproc_test
