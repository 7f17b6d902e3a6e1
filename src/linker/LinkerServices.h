// The linker's services of the context layer, as far as they are built: the
// single close operation (LinkObj's entries), after which delayed context
// uninitialisations run, and the VIs in memory (found by identity, loaded
// from an open resource file, disposed of by context). Installed into the
// context layer's services by InstallLinkerServices.
#pragma once

#include <cstdint>

#include "context/app/ContextServices.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/vilife/VIPurge.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;
struct RsrcFile_t;

VirtualInstrument* FindRealVIByIdentity(VIIdentityRef const* identity);

void InstallLinkerServices();
