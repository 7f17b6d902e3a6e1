/*
 * Turns a machine alias into an address through an optional lookup hook, falling back to a copy of
 * the name. Both entry points only find the context, from a VI or an application reference, and
 * share the rest.
 */
#include "diagram/calls/MachineAliasResolve.h"

#include <cstring>

#include "context/app/AppRefCore.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "vi/VirtualInstrument.h"

HookSlot<MgErr (*)(ZBContext* context, LStrHandle name, LStrHandle* address)> gGetMachineAliasAttributes{
    "MachineAliasHooks.getIOControlAttributes"};

namespace {

LStrHandle CopyOf(LStrHandle s) {
    int32_t const n = LHStrLen(s);
    auto const copy = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + n)));
    if (!copy)
        return nullptr;
    (*copy)->cnt = n;
    if (n > 0)
        std::memcpy((*copy)->str, (*s)->str, static_cast<size_t>(n));
    return copy;
}

// On return *out is either null or a handle for the caller to dispose of, even when an error comes
// with it.
MgErr Resolve(ZBContext* context, LStrHandle name, LStrHandle* out) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    LStrHandle address = nullptr;
    auto const lookup = gGetMachineAliasAttributes.load();
    // With no lookup installed there is no error either, so the name's copy is a normal result.
    MgErr const err = lookup ? lookup(context, name, &address) : mgNoErr;
    if (!err && address) {
        *out = address;
        return mgNoErr;
    }
    // An address that came together with an error is not used and would leak if it were not freed
    // here.
    if (address)
        DSDisposeHandle(reinterpret_cast<UHandle>(address));
    *out = CopyOf(name);
    // Running out of memory takes precedence over the lookup's own error.
    if (!*out)
        return mFullErr;
    return err;
}

}  // namespace

extern "C" MgErr ResolveMachineAlias(VirtualInstrument* vi, LStrHandle name, LStrHandle* out) {
    if (!vi) {
        if (out)
            *out = nullptr;
        return mgArgErr;
    }
    return Resolve(vi->GetContext(), name, out);
}

extern "C" MgErr ResolveMachineAliasProgrammatic(uint32_t appRef, LStrHandle name, LStrHandle* out) {
    AppRefCore* const app = ResolveZBAppRef(appRef);
    if (!app) {
        // Cleared on this path too, so the caller finds no stale handle in *out.
        if (out)
            *out = nullptr;
        return mgArgErr;
    }
    return Resolve(app->GetContext(), name, out);
}
