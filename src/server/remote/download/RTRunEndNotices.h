// What the host learns when a top-level run of one of its VIs ends: the
// state of the VI and of the VIs of its hierarchy (kOpVIStateInfo, one for
// each VI with a channel) and, while the host shows the VI's panel, every
// front-panel value (kOpScheduleUpdateDCODisplay). A VI running
// continuously starts again with its state unchanged: the host gets only the
// values the run wrote back, one queued message per object at most.
#pragma once

#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

// The VI tree state: 1 for no VI, else 0; nothing is sent unless the VI's
// context serves a live host.
MgErr RTSendVITreeState(VirtualInstrument* vi);

// A display update for each front-panel object of the VI, sent only while
// the host has the VI's panel open: 1 for no VI, else 0.
MgErr RTSendPanelValues(VirtualInstrument* vi);

// The run's end as the execution system reports it: the tree state, then
// the panel values. Installed by the engine's start-up.
void RTTellHostRunEnded(VirtualInstrument* vi);
// The restart of a continuous run of the data space's VI: its panel values.
void RTTellHostRunRestarted(DataSpace* ds);
void InstallRTRunEndNotices();
