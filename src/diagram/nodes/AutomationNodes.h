// The automation nodes: refnums of foreign component objects (ActiveX
// automation and .NET), which this target does not host. The nodes check
// their refnum types and answer 3001 where the foreign system would act;
// the automation refnum jar is made once at start-up.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DSTM;
class TDROMId;

inline constexpr MgErr kAutoNotSupportedErr = 3001;
inline constexpr MgErr kAutoNullRefnumErr = 1045;
inline constexpr MgErr kAutoDotNetCloseErr = 1043;

// 1 for an automation identity, 2 for a .NET one, 0 otherwise.
int32_t AutomationKind(TDROMId const& id);

// 1 unless both are automation identities; else the difference of their
// kinds, or for equal kinds 0 for kind 1 and 1 otherwise.
int32_t AutoRIDoCmp(TDROMId const& a, TDROMId const& b);

// The automation refnum jar, made once; 2 when memory runs out. The
// shutdown disposes it before the memory zone goes.
MgErr InitAutomation();
void DisposeAutomation();

// Installs the comparison in the descriptors' services.
void InstallAutoRIDoServices();

extern "C" {

// The type of entry index of the map as an automation refnum: 1 for
// another type, 0 for one of dynamic type, else 3001.
MgErr AutoOpen(DSTM const* map, int32_t index, void* a, void* b, void* c);
// 1043 for a .NET refnum of a class (0 without one); an automation refnum
// of dynamic type 0, of a class 1045 for a null refnum (reported) and else 3001; any
// other type 0.
MgErr AutoClose(DSTM const* map, int32_t index, uint32_t* refnum);
MgErr AutoInvoke(void);
MgErr AutoPropGet(void);
MgErr AutoPropSet(void);

}  // extern "C"
