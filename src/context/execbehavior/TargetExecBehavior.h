// The execution behaviour of a context: how its VIs are run, reset, paused
// and downloaded, and whether a development host drives them. Counted
// atomically, since a context's forwarding operations hold a reference for
// the length of a call on execution threads; the release to 0 deletes it.
// Everything else runs on the user-interface thread.
// The execution system's DefaultExecBehavior implements the operations left
// pure here.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/MgErr.h"

class DataSpace;
class DownLoadableLinkObj;
class FPObserver;
class IzbContextDownloadNotify;
class RDProtocolGlobals;
class RTProtocol;
class VirtualInstrument;
class ZBContext;
class ZBTarget;

class TargetExecBehavior {
public:
    TargetExecBehavior() = default;
    // Reports "Premature deletion of TargetExec" when the count is not 0.
    virtual ~TargetExecBehavior();
    TargetExecBehavior(TargetExecBehavior const&) = delete;
    TargetExecBehavior& operator=(TargetExecBehavior const&) = delete;

    virtual int32_t AddRef();
    // At 0 (also when it was 0 already) deletes the behaviour: 0.
    virtual int32_t Release();
    virtual MgErr Initialize(ZBContext* context, int32_t arg, int32_t behaviorArg) = 0;
    virtual MgErr Uninitialize() = 0;
    virtual MgErr DownloadApp(DownLoadableLinkObj* app, unsigned char flag, IzbContextDownloadNotify* notify) = 0;
    virtual MgErr CanDoRunCommand(VirtualInstrument* vi) = 0;
    virtual MgErr DoRunCommand(VirtualInstrument* vi, int32_t a, int32_t allowRetry) = 0;
    virtual void DoFreeRunCommand(VirtualInstrument* vi, unsigned char flag) = 0;
    virtual MgErr DoResetCommand(VirtualInstrument* vi, unsigned char flag) = 0;
    virtual void DoPauseCommand(VirtualInstrument* vi) = 0;
    virtual MgErr ForceCompile(VirtualInstrument* vi, unsigned char flag) = 0;
    virtual MgErr DoFPCloseCommand(VirtualInstrument* vi) = 0;
    virtual MgErr Go(DataSpace* ds);
    virtual void Resume(VirtualInstrument* vi) = 0;
    virtual void Reset(DataSpace* ds, int32_t wait) = 0;
    virtual void Retry(VirtualInstrument* vi) = 0;
    virtual MgErr AcquireGoRights(VirtualInstrument* vi, DataSpace* ds);
    virtual void CallGoProcSelect(DataSpace* ds, int32_t priority);
    virtual MgErr ResetVI(DataSpace* ds, int32_t wait) = 0;
    // The context's target; none before Initialize.
    virtual ZBTarget* GetZBTarget() const;
    virtual int32_t RTProtoServer();
    virtual RTProtocol* GetRTProtocol();
    // A new observer, owned by the caller.
    virtual FPObserver* GenerateLocalFPObserver(VirtualInstrument* vi) = 0;
    virtual RDProtocolGlobals* GetRemoteDebugProtocol();
    virtual int32_t IsRemoteExecution();
    virtual int32_t SupportsZIdavozos() = 0;
    virtual int32_t isOnLine();

    // The context the behaviour serves (not counted).
    ZBContext* GetContext() const { return m_context; }
    int32_t RefCount() const { return m_refCount.load(); }

protected:
    void SetContext(ZBContext* context) { m_context = context; }

private:
    ZBContext* m_context = nullptr;
    std::atomic<int32_t> m_refCount{0};
};
