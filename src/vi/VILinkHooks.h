// What the VI object asks of the link graph, above it: its link object's
// status and bad state, its library references and the clone name map. The
// linker installs them at start-up; until then each gives the answer stated
// with it.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class VILinkObj;
class VirtualInstrument;
class ZBLibrary;
struct Path_t;

struct VILinkHooks {
    // The status word of the VI's link object (bit 0x1: its state is held).
    // Without it: 0.
    HookSlot<uint32_t (*)(VILinkObj const* obj)> linkObjStatus{"VILinkHooks.linkObjStatus"};
    // FindLibraryRef: the identity of the library that the first
    // VI-to-library reference ('VILB') names. Without it: none.
    HookSlot<bool (*)(VILinkObj const* obj, LinkIdentity* library)> findLibraryRef{"VILinkHooks.findLibraryRef"};
    // The state byte of the library link object ('LIBR') of the identity, -1
    // when there is none. Without it: -1.
    HookSlot<int32_t (*)(LinkIdentity const& library)> libraryState{"VILinkHooks.libraryState"};
    // Whether the library holds a member reference ('LBAB') for the VI.
    // Without it: no.
    HookSlot<bool (*)(ZBLibrary* library, LinkIdentity const& vi)> libraryListsVI{"VILinkHooks.libraryListsVI"};
    // The library's member state for the VI. Without it: 0.
    HookSlot<int32_t (*)(ZBLibrary* library, VirtualInstrument const* vi, int32_t a, int32_t b)> libraryMemberState{
        "VILinkHooks.libraryMemberState"};
    // Whether the library's item for the identity is accessible to the
    // caller identity (IsInAccessScope of the item's scope): 1 or 0, -1
    // when the library has no such item. Without it: -1.
    HookSlot<int32_t (*)(ZBLibrary* library, LinkIdentity const& item, LinkIdentity const& caller)>
        libraryItemInScope{"VILinkHooks.libraryItemInScope"};
    // The library's version: major, minor, fix, build. Without it: 1.0.0.0.
    HookSlot<void (*)(ZBLibrary* library, uint16_t version[4])> libraryVersion{"VILinkHooks.libraryVersion"};
    // The link object's current bad-or-flagged state, and its re-check when
    // the VI's broken state changes (not VILifeHooks::chgVIState, which
    // recomputes the VI's own state).
    // Without them: good, nothing.
    HookSlot<bool (*)(VILinkObj const* obj)> linkObjBad{"VILinkHooks.linkObjBad"};
    HookSlot<void (*)(VILinkObj* obj, bool bad)> reevaluateLinkObj{"VILinkHooks.reevaluateLinkObj"};
    // DisposeAllCloneMapEntries: removes and deletes every entry of the VI's
    // clone name map, deletes the map and clears the field. Without it: only
    // the field is cleared.
    HookSlot<void (*)(VirtualInstrument* vi)> disposeAllCloneMapEntries{"VILinkHooks.disposeAllCloneMapEntries"};
    // DisposeCloneMapEntries with a clone: the entry of the source's clone
    // name map that parks the clone is removed, the clone kept. Without it:
    // nothing.
    HookSlot<void (*)(VirtualInstrument* source, VirtualInstrument* clone)> forgetParkedClone{
        "VILinkHooks.forgetParkedClone"};
    // RenameVI: the VI's new name and path (the library's segments kept in
    // front). Without it: 1 and nothing renamed.
    HookSlot<MgErr (*)(VirtualInstrument* vi, unsigned char const* name, Path_t** path, int32_t action,
                       int32_t unused)>
        renameVI{"VILinkHooks.renameVI"};
    // DisposeVIAndLinkObj. Without it: the VI object is deleted.
    HookSlot<void (*)(VirtualInstrument* vi, int32_t withLinkObjs)> disposeVIAndLinkObj{
        "VILinkHooks.disposeVIAndLinkObj"};
};

extern VILinkHooks gVILinkHooks;
