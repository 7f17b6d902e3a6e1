// 'DSCN': a code-interface node's reference to its code resource, whose
// address goes to the word at each offset. Code-interface code is not
// loaded on this host, so the word stays null and the VI stays bad.
#pragma once

#include <cstdint>

#include "linker/base/LinkObjTypes.h"
#include "linker/refs/DSRefReading.h"

inline constexpr uint32_t kLinkRefDSToCIN = FourCharCode("DSCN");

class DSToCINLinkRef final : public DSKindLinkRef<kLinkRefDSToCIN, kLinkObjCIN> {
public:
    // A DSToCINLinkSaveInfo of the saved code with the offsets and the flag.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    MgErr LoadRefeeInternal(LoadState* ls) override;
    MgErr PatchOffset(LinkObj* refee, int32_t offset) override;
    MgErr UnPatchOffset(int32_t offset) override;

    uint8_t CINFlag() const { return m_cinFlag; }
    uint8_t CINFlagAbsent() const { return m_cinFlagAbsent; }
    void SetCINFlags(uint8_t flag, uint8_t absent) {
        m_cinFlag = flag;
        m_cinFlagAbsent = absent;
    }

    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    static DSToCINLinkRef* New(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets);

private:
    using DSKindLinkRef::DSKindLinkRef;

    uint8_t m_cinFlag = 0;
    // The record came from a stream too old to hold the flag.
    uint8_t m_cinFlagAbsent = 1;
};

DataSpaceLinkRef* FindOrAddDSToCINLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset,
                                          int32_t cinFlag);
