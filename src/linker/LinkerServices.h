// The linker's services of the context layer, as far as they are built: the
// single close operation (LinkObj's entries), after which delayed context
// uninitialisations run, and the VIs in memory (found by identity, loaded
// from an open resource file, disposed of by context). Installed into the
// context layer's services by InstallLinkerServices.
#pragma once

#include <cstdint>

#include "context/app/ContextServices.h"
#include "linker/graph/LinkObj.h"
#include "linker/vilife/VIPurge.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;
struct RsrcFile_t;

VirtualInstrument* FindRealVIByIdentity(VIIdentityRef const* identity);
// The VI of the identity in memory, else one loaded from the open file: 1
// without a file or an output.
MgErr FindOrLoadVIByPath(VIIdentityRef const* identity, uint32_t kind, int32_t flags, VirtualInstrument** vi,
                         RsrcFile_t* file);
// Closes the load's resource file.
void CloseLoadResFile(VirtualInstrument* vi, RsrcFile_t* file);

void InstallLinkerServices();
