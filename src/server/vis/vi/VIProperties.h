// The handlers of the VI properties (selectors 500 to 647): one get or set
// of one property of the VI a reference names, after the attribute vector's
// descriptor checks.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;
struct DSHeader;
struct VIRef;

enum : MgErr {
    kVIPropNotAvailableErr = 1043,
    kVIPropBadSelectorErr = 1028,
    kVIPropReadOnlyErr = 1029,
    kVIPropNoPanelErr = 1013,
    kVIPropEmbeddedPanelErr = 1148
};

// Document-change masks the VI is marked modified with.
inline constexpr uint32_t kVIModifiedMask = 0x10000100;
inline constexpr uint32_t kVIModifiedDatalogMask = 0x10001000;

// A null datum returns 0 and does nothing.
MgErr VIGetAttribute(VIRef* ref, uint32_t selector, void* data, unsigned char* errText);
MgErr VISetAttribute(VIRef* ref, uint32_t selector, void* data, unsigned char* errText, DSHeader* callerDS);

// A stable 32-bit identifier of the VI while it is in memory (property 547);
// 0 when none can be issued. Forget drops it, and any pin, when the VI goes.
uint32_t VIIdentifier(VirtualInstrument* vi);
void ForgetVIIdentity(VirtualInstrument* vi);
// Whether property 597 keeps the VI in memory through a reference.
bool VIIsPinned(VirtualInstrument* vi);
