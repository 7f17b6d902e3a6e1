// The VI object, as far as the layers built so far use it: a VI in memory
// of a context, named by its link identity, with its flag words, its
// execution state, its priority and preferred execution class, its main data
// space (the head of the chain of its data spaces) and type map, for a clone
// the VI it was cloned from, and the remote panel that shows it.
#pragma once

#include <cstdint>

#include "vi/LinkIdentity.h"

class DataSpace;
class DSTM;
class RemotePanel;
class ZBContext;
struct Path_t;

class VirtualInstrument {
public:
    explicit VirtualInstrument(LinkIdentity const& identity) : m_identity(identity) {}
    // The identity of one name segment, the context and the path (may be
    // null), its archive state not yet known.
    VirtualInstrument(unsigned char const* name, ZBContext* context, Path_t** path)
        : m_identity(name, context, path, LinkIdentity::kArchiveUnknown) {}
    VirtualInstrument(VirtualInstrument const&) = delete;
    VirtualInstrument& operator=(VirtualInstrument const&) = delete;

    // The VI type of the custom controls that define typedefs.
    static constexpr int16_t kControlVI = 6;
    // Bit of flag word 1: the VI's data are preallocated.
    static constexpr uint32_t kPreallocateFlag = 0x04000000;

    LinkIdentity const& Identity() const { return m_identity; }
    int16_t GetVIType() const { return m_viType; }
    void SetVIType(int16_t type) { m_viType = type; }
    uint32_t GetVIFlags() const { return m_viFlags; }
    void SetVIFlags(uint32_t flags) { m_viFlags = flags; }
    uint32_t GetVIFlags2() const { return m_viFlags2; }
    uint32_t GetVIFlags3() const { return m_viFlags3; }
    uint32_t GetVIFlags4() const { return m_viFlags4; }
    void SetVIFlags2(uint32_t flags) { m_viFlags2 = flags; }
    // Bit 0x40000 of flag word 3 marks a clone.
    void SetVIFlags3(uint32_t flags) { m_viFlags3 = flags; }
    void SetVIFlags4(uint32_t flags) { m_viFlags4 = flags; }
    uint32_t GetVIInstrState() const { return m_instrState; }
    void SetVIInstrState(uint32_t state) { m_instrState = state; }
    // The execution state in the low four bits.
    uint32_t GetExecState() const { return m_execState; }
    void SetExecState(uint32_t state) { m_execState = state; }
    // 0 to 4, 5 for a subroutine VI.
    int16_t GetPriority() const { return m_priority; }
    void SetPriority(int16_t priority) { m_priority = priority; }
    // The preferred execution class; -1 for none.
    int32_t GetPrefExecSystem() const { return m_prefExecSystem; }
    void SetPrefExecSystem(int32_t system) { m_prefExecSystem = system; }
    // The main data space (not owned here yet); its header links the others.
    DataSpace* GetDataBlock() const { return m_dataBlock; }
    void SetDataBlock(DataSpace* ds) { m_dataBlock = ds; }
    // The data-space type map (not owned here yet).
    DSTM* GetDSTM() const { return m_dstm; }
    void SetDSTM(DSTM* map) { m_dstm = map; }
    // The VI a clone was cloned from (not counted); null for other VIs.
    VirtualInstrument* CloneSource() const { return m_cloneSource; }
    void SetCloneSource(VirtualInstrument* source) { m_cloneSource = source; }
    // The development host's remote panel of the VI (not counted); null when
    // there is none.
    RemotePanel* GetRemotePanel() const { return m_remotePanel; }
    void SetRemotePanel(RemotePanel* remote) { m_remotePanel = remote; }

private:
    LinkIdentity m_identity;
    int16_t m_viType = 0;
    uint32_t m_viFlags = 0;
    uint32_t m_viFlags2 = 0;
    uint32_t m_viFlags3 = 0;
    uint32_t m_viFlags4 = 0;
    uint32_t m_instrState = 0;
    uint32_t m_execState = 0;
    int16_t m_priority = 0;
    int32_t m_prefExecSystem = -1;
    DataSpace* m_dataBlock = nullptr;
    DSTM* m_dstm = nullptr;
    VirtualInstrument* m_cloneSource = nullptr;
    RemotePanel* m_remotePanel = nullptr;
};
