// The switch of an IVI refnum between its class-driver session and the
// specific-driver session the class driver hands out, checked against the
// object-manager classes of the two refnum types.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaTypes.h"

class DSTM;

inline constexpr ViStatus kIviNoSessionToSwitch = 103;
inline constexpr ViStatus kIviSpecificMismatch = 102;
// The class session's attribute naming the specific driver's prefix.
inline constexpr ViAttr kIviSpecificPrefixAttr = 1050302;

extern "C" {

// The class driver's specific session becomes the refnum's session when the
// prefix it reports names the specific type's class (letter case aside);
// 103 without a class or session, 102 for another driver.
ViStatus IVISetToSpecificSesn(uint32_t refnum, DSTM const* map, int32_t specificEntry, int32_t classEntry);
// 0, or 103 when the refnum holds no class session.
ViStatus IVISetToClassSesn(uint32_t refnum);

}  // extern "C"
