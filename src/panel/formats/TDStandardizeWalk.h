// Conversion of flat type descriptors, with every descriptor nested in them,
// between the native and the standard order.
//
// Flat descriptors stay big-endian byte images in memory on every build, so
// the native order is the standard order and no byte changes; the walk still
// visits the fields it would convert, checks what it reads, and hands refnum
// identities to their own converters.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// Direction 1: native to standard (before writing); 0: standard to native
// (after reading, where the bytes come from outside).
inline constexpr int32_t kTDToStandard = 1;
inline constexpr int32_t kTDToNative = 0;

// A corrupt flat descriptor.
inline constexpr MgErr kTDStandardizeCorrupt = 116;

// Receives each field the conversion covers: 16-bit words and the 32-bit
// dimension sizes of arrays, by address.
class TDStandardizeVisitor {
public:
    virtual ~TDStandardizeVisitor() = default;
    virtual void Word(unsigned char* field) = 0;
    virtual void Long(unsigned char* field) = 0;
};

// The walk over the descriptor at td (avail bytes) at the version of its data,
// telling the visitor (when given) each converted field. 0; 116 for a
// descriptor that is odd-sized (direction 0, 0xFFFF aside), not whole, or
// nested too deep, or for external data of an unknown kind in direction 0;
// else the first error of a nested descriptor or refnum identity.
MgErr TDStandardizeVisit(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version,
                         TDStandardizeVisitor* visitor);

// The conversion itself, installed behind the data layer's TDStandardizeCore.
MgErr TDStandardizeConvert(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version);

// The conversion at the current version.
MgErr TDStandardize(unsigned char* td, uint32_t avail, int32_t direction);

// The conversion at this thread's previous version; reports at level 0 first
// when that version's tests differ from those the caller expects.
MgErr TDStandardizePrevVersion(unsigned char* td, uint32_t avail, int32_t direction, int32_t expectedOldLayout,
                               int32_t expectedNewTest);

// Installs TDStandardizeConvert through SetTDStandardizeCore.
void InstallTDStandardize();
