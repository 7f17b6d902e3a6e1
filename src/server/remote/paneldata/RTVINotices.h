// The VI notices to the host: the VI's state (27), its flags (46), its idle
// code (1187) and the execution and debugging notices (1104 to 1170),
// installed as the senders of the VI execution states.
#pragma once

#include <cstdint>

#include "editor/vistate/VIStateNotices.h"
#include "manager/report/MgErr.h"

// Sends the notice for the VI when its host may hear it: 1 for no VI, else
// 0 or the queueing's result.
MgErr RTSendVIStateNotice(VINotice notice, VirtualInstrument* vi, intptr_t word1, intptr_t word2);

// Installs every host notice with SetVINoticeSender.
void InstallRTVINotices();
