// Closing and purging posted to the user-interface thread by other threads.
// Each takes one purge protection so that the VI stays until its procedure
// runs, which gives it back.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;

// PurgeTestSet of every context.
MgErr PostPurgeTestSet();
// CloseVI, or PurgeVI (vi, 0, 0) when purgeInstead is nonzero, inside a
// close operation.
MgErr PostCloseVI(VirtualInstrument* vi, int32_t purgeInstead);
// PurgeVI (vi, 0, 1).
MgErr PostPurgeVI(VirtualInstrument* vi);
// Internal message 23 with the VI and the argument.
MgErr PostVIMessage23(VirtualInstrument* vi, int32_t arg);

// The posted procedures, (VI, purgeInstead, 0, 0) and (VI, 0, 0, 0).
int32_t PurgeTestSetProc(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t CloseVINoisilyProc(intptr_t vi, intptr_t purgeInstead, intptr_t, intptr_t);
int32_t VirtualInstrumentPurgeProc(intptr_t vi, intptr_t, intptr_t, intptr_t);
