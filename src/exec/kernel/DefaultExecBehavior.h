// The local execution interface: runs, retries, resumes, pauses and resets
// the VIs of a context on this engine's execution systems. The real-time
// behaviours of the context layer pass the operations they do not override
// to one of these, made through the execution behaviour services.
#pragma once

#include <cstdint>

#include "context/execbehavior/TargetExecBehavior.h"

class DefaultExecBehavior : public TargetExecBehavior {
public:
    DefaultExecBehavior() = default;
    ~DefaultExecBehavior() override = default;

    // Stores the context; 0.
    MgErr Initialize(ZBContext* context, int32_t arg, int32_t behaviorArg) override;
    MgErr Uninitialize() override;
    // Nothing to download locally: 0.
    MgErr DownloadApp(DownLoadableLinkObj* app, unsigned char flag, IzbContextDownloadNotify* notify) override;
    // 1000 in a state that refuses a run (reported) or with instrument-state
    // bits 0x400800, 1035 for a subroutine VI, 1003 for state 0, else 0.
    MgErr CanDoRunCommand(VirtualInstrument* vi) override;
    // A clone's data space runs through its clone record; otherwise by
    // state after CanDoRunCommand: 1, 5 and 13 Go (1035 for types that do
    // not run on their own), 7 Retry when allowRetry (else 1000).
    MgErr DoRunCommand(VirtualInstrument* vi, int32_t a, int32_t allowRetry) override;
    // Starts, stops or ends the continuous run by state.
    void DoFreeRunCommand(VirtualInstrument* vi, unsigned char flag) override;
    // Resets, through the context and without waiting, the data space of a
    // running VI reference, or the VI's own while it runs continuously; 0.
    MgErr DoResetCommand(VirtualInstrument* vi, unsigned char flag) override;
    void DoPauseCommand(VirtualInstrument* vi) override;
    MgErr ForceCompile(VirtualInstrument* vi, unsigned char flag) override;
    MgErr DoFPCloseCommand(VirtualInstrument* vi) override;
    // The go rights, then the top element queued: their refusal, else 0.
    MgErr Go(DataSpace* ds) override;
    void Resume(VirtualInstrument* vi) override;
    // Resets what runs in the data space; with wait, until the reset list
    // is empty (bounded).
    void Reset(DataSpace* ds, int32_t wait) override;
    void Retry(VirtualInstrument* vi) override;
    // LocalGoRights.
    MgErr AcquireGoRights(VirtualInstrument* vi, DataSpace* ds) override;
    // The top element prepared and queued.
    void CallGoProcSelect(DataSpace* ds, int32_t priority) override;
    // 1000 unless the VI runs, waits for a retry or the data space belongs
    // to a running VI reference; then the reset (a proxy caller's through
    // the proxy layer) and 0.
    MgErr ResetVI(DataSpace* ds, int32_t wait) override;
    int32_t RTProtoServer() override;
    RTProtocol* GetRTProtocol() override;
    // The observer of a panel shown on the target; none until the
    // front-panel protocol provides it.
    FPObserver* GenerateLocalFPObserver(VirtualInstrument* vi) override;
    int32_t IsRemoteExecution() override;
    int32_t SupportsZIdavozos() override;
    int32_t isOnLine() override;
};

// The host's resume and retry of a VI's queue element: the element the code
// message Resume (of the data space) or Retry (of the VI's own data space)
// gives goes on the run queue from its start; none is reported.
void ResumeVIQueueElement(DataSpace* ds);
void RetryVIQueueElement(VirtualInstrument* vi);

// Installs the making of DefaultExecBehavior into the execution behaviour
// services, for the behaviours made afterwards.
void InstallDefaultExecBehavior();
