// The machine-alias lookup of the diagram nodes and of external code: the
// address an alias names in the context's target, or the name itself.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

// The target's tag service asked for the "MachineAlias" attributes of the
// name: *address a new handle of the first one, left null when there is
// none. Installed with the alias table; nothing (no alias) until then.
extern HookSlot<MgErr (*)(ZBContext* context, LStrHandle name, LStrHandle* address)> gGetMachineAliasAttributes;

extern "C" {

// *out a new handle: the alias's address in the VI's context, or a copy of
// the name; the lookup's error after the copy.
MgErr ResolveMachineAlias(VirtualInstrument* vi, LStrHandle name, LStrHandle* out);
// The same in the context of an application reference; 1 for an unknown one.
MgErr ResolveMachineAliasProgrammatic(uint32_t appRef, LStrHandle name, LStrHandle* out);

}  // extern "C"
