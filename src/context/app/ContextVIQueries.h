// What a context answers about a VI: the context of its link identity, the
// target's indicator-constants setting for it and its flag that clones take
// from the VI they were cloned from.
#pragma once

#include <cstdint>

class VirtualInstrument;
class ZBContext;

// The context of the VI's link identity; null for a null VI.
ZBContext* GetLinkIdentityZBContext(VirtualInstrument const* vi);
// The target's IndicatorConstantsEnabled for the context of the VI; 0 for a
// null VI or a VI without a context or target.
int32_t VIIndicatorConstantsEnabled(VirtualInstrument* vi);
// Bit 0x4 of flag word 2 of the VI or, for a clone, of the VI it was cloned
// from; false for a null VI and a clone without its source.
bool VIOrCloneSourceTestFlag4(VirtualInstrument const* vi);
