// 'DSSC': a script node's reference to its script library; the word at each
// offset holds the library's link object itself.
#pragma once

#include <cstdint>

#include "linker/base/LinkObjTypes.h"
#include "linker/refs/DSRefReading.h"
#include "manager/report/HookCensus.h"

inline constexpr uint32_t kLinkRefDSToScript = FourCharCode("DSSC");

// The script libraries, which the diagram's script support installs:
// the library of the identity's simple name in the resource folder "script",
// its link object made. Without it: none (53).
struct LinkerScriptHooks {
    HookSlot<LinkObj* (*)(MgErr* err, LinkIdentity const& id, LoadState* ls)> loadScriptLinkObj{
        "LinkerScriptHooks.loadScriptLinkObj"};
};

extern LinkerScriptHooks gLinkerScriptHooks;

class DSToScriptLinkRef final : public DSKindLinkRef<kLinkRefDSToScript, kLinkObjScriptDLL> {
public:
    MgErr LoadRefeeInternal(LoadState* ls) override;
    MgErr PatchOffset(LinkObj* refee, int32_t offset) override;
    MgErr UnPatchOffset(int32_t offset) override;

    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    static DSToScriptLinkRef* New(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets);

private:
    using DSKindLinkRef::DSKindLinkRef;
};

DataSpaceLinkRef* FindOrAddDSToScriptLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset);
