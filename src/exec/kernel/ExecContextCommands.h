// The execution commands for a VI or a data space, passed to the execution
// interface of the VI's context (the context of its link identity). A VI
// without a context gets 1422, as a context without interface does.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

// ExecGo: the interface's Go.
MgErr ExecGo(DataSpace* ds);
// ExecDoRunCommand: 1003 when ask is set and the project layer refuses
// the run (OnRunningVI answers 0), else the interface's DoRunCommand (vi,
// a, allowRetry).
MgErr ExecDoRunCommand(VirtualInstrument* vi, int32_t a, int32_t ask, int32_t allowRetry);
// ExecDoFreeRunCommand: 0 when the project layer refuses, else the
// interface's DoFreeRunCommand (vi, 0).
MgErr ExecDoFreeRunCommand(VirtualInstrument* vi, int32_t ask);
// ExecDoResetCommand: the interface's DoResetCommand (vi, 0).
MgErr ExecDoResetCommand(VirtualInstrument* vi);
// ExecResetVI and ExecReset: the interface's ResetVI and Reset.
MgErr ExecResetVI(DataSpace* ds, int32_t wait);
void ExecReset(DataSpace* ds, int32_t wait);
