// What VI entry points need of VI references. References belong to the VI
// server above, which installs these at start-up; until then each gives
// the answer stated with it.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

struct EntryPointRefServices {
    // GetVIRefForVI: a new reference (clone) of a loaded VI with the open
    // options. Without it: 1026.
    MgErr (*openVIRef)(VirtualInstrument* vi, uint32_t options, uint32_t* ref) = nullptr;
    // The VI behind a reference, null when none. Without it: null.
    VirtualInstrument* (*resolveVIRef)(uint32_t ref) = nullptr;
    // VIRefGetVIParamTable: the proxy caller's header behind a reference;
    // 42 when none is set up. Without it: 42.
    MgErr (*viRefHeader)(uint32_t ref, DSHeader** header) = nullptr;
    // VIRefRelease. Without it: 1026.
    MgErr (*releaseVIRef)(uint32_t ref) = nullptr;
    // Marks the reference's record for release (bit 0x10000 of its word 3),
    // before internal message 22 asks the user-interface thread to release
    // it. Without it: nothing is marked.
    void (*markVIRefForRelease)(uint32_t ref) = nullptr;
    // VIRefSetAttribute with a 512-byte value descriptor. Without it: 1026.
    MgErr (*setVIRefAttribute)(uint32_t ref, int32_t attribute, void const* value) = nullptr;
};

EntryPointRefServices& GetEntryPointRefServices();
// The entries no layer has filled, as "EntryPointRefServices.entry".
HookNames EmptyEntryPointRefServices();

MgErr EPOpenVIRef(VirtualInstrument* vi, uint32_t options, uint32_t* ref);
VirtualInstrument* EPResolveVIRef(uint32_t ref);
MgErr EPVIRefHeader(uint32_t ref, DSHeader** header);
MgErr EPReleaseVIRef(uint32_t ref);
void EPMarkVIRefForRelease(uint32_t ref);
MgErr EPSetVIRefAttribute(uint32_t ref, int32_t attribute, void const* value);
