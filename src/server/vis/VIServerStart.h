// The start and stop of the application server (its reference jars and
// gVIRefMutex), and the hooks and generated-code slots it installs into the
// layers below at start-up.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// The VI-reference and application-reference jars, the target-reference
// jar and gVIRefMutex; stops at the first error. Stop disposes them.
MgErr VIServerStart();
void VIServerStop();
// init 1: start, 0: stop.
MgErr AppServerStartStop(int32_t init);

class VirtualInstrument;

void InstallVIServerServices();
// The VI a panel shows for a VI reference (the panel hooks' resolution):
// that of the reference's data space, a clone's for a clone's reference,
// else the reference's VI; null for no reference.
VirtualInstrument* PanelVIOfVIRef(uint32_t cookie);
MgErr InstallVIServerGenCallbacks();
