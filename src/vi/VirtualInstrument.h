// The VI object, as far as the layers built so far use it: a VI in memory
// of a context, named by its link identity, with the flag words that are
// read before the VI loader sets them, for a clone the VI it was cloned
// from, and the remote panel that shows it.
#pragma once

#include <cstdint>

#include "vi/LinkIdentity.h"

class RemotePanel;
class ZBContext;
struct Path_t;

class VirtualInstrument {
public:
    VirtualInstrument(unsigned char const* name, ZBContext* context, Path_t** path)
        : m_identity(name, context, path) {}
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
    void SetVIFlags2(uint32_t flags) { m_viFlags2 = flags; }
    // Bit 0x40000 of flag word 3 marks a clone.
    void SetVIFlags3(uint32_t flags) { m_viFlags3 = flags; }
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
    VirtualInstrument* m_cloneSource = nullptr;
    RemotePanel* m_remotePanel = nullptr;
};
