// The link object of a VI: 'BSVI' of the file kind 'ZBIN' (a VI) or 'ZBCC'
// (a custom control). The VI names it back through its link-object field;
// removing the object takes the VI apart and frees it, unless the VI's own
// disposal is already removing it.
#pragma once

#include <cstdint>

#include "linker/core/SavableLinkObj.h"
#include "manager/report/FourCharCode.h"

class LoadState;
class VirtualInstrument;

inline constexpr uint32_t kVIFileKind = FourCharCode("ZBIN");
inline constexpr uint32_t kControlFileKind = FourCharCode("ZBCC");

class VILinkObj : public DownLoadableLinkObj {
public:
    // Stores itself in the VI's link-object field.
    VILinkObj(uint32_t typeCode, VirtualInstrument* vi, LinkIdentity const& id);
    // Clears the VI's link-object field.
    ~VILinkObj() override;

    // 'BSVI', the file kind, 'DOWN', 'SAVE' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    // 'BSVI' and the file kind.
    bool Is(uint32_t code) const override;
    uint32_t GetType() const override { return m_typeCode; }
    // The base answer and the VI unprotected.
    bool CanBeRemovedAlone() const override;
    MgErr RemoveRecurse() override;
    MgErr RemoveNoRecurse() override;

    VirtualInstrument* GetVI() const { return m_vi; }
    // The VI is freed without its link object.
    void ForgetVI() { m_vi = nullptr; }
    bool IsInstanceVI() const { return m_isInstanceVI != 0; }

private:
    MgErr RemoveCore(int32_t recurse);

    uint32_t m_typeCode;
    VirtualInstrument* m_vi;
    uint8_t m_isInstanceVI;
};

// Error 1 and null when a link object of the type code (0: 'BSVI') and
// identity exists; otherwise the VI's new link object, completed under the
// load state (its completion error, and null, when that fails).
VILinkObj* NewVILinkObj(MgErr* err, LoadState* ls, VirtualInstrument* vi, uint32_t typeCode,
                        LinkIdentity const& id);

// The VI link object of the identity; null when none.
VILinkObj* FindVILinkObj(LinkIdentity const& id);
// The VI of the identity in memory through its link object; null when none.
// Installed as the VI layer's FindVIByIdentity.
VirtualInstrument* FindVIByLinkIdentity(LinkIdentity const& id);
// The same, but a clone answers with its source.
VirtualInstrument* FindRealVIByLinkIdentity(LinkIdentity const& id);
