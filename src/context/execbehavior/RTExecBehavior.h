// The execution behaviours of the real-time target. RTExecBehavior owns the
// context's host-target protocol object, which its Initialize starts and its
// Uninitialize disconnects and deletes; the operations it does not override
// are the execution system's local ones (DefaultExecBehavior), passed on to
// a local behaviour made through the execution behaviour services.
// RTEmbExecBehavior is the kind the local real-time target gives every
// context: its protocol is an RTEmbProtocol on port 3079.
#pragma once

#include <cstdint>

#include "context/execbehavior/TargetExecBehavior.h"

class RTExecBehavior : public TargetExecBehavior {
public:
    RTExecBehavior();
    // Deletes the protocol, then releases the local behaviour.
    ~RTExecBehavior() override;

    // Stores the context and starts the protocol (its Init with this
    // behaviour and behaviorArg); 0 without a protocol. The local
    // behaviour's own initialisation does not run.
    MgErr Initialize(ZBContext* context, int32_t arg, int32_t behaviorArg) override;
    // Disconnects the host, uninitialises and deletes the protocol; 0. The
    // local behaviour's own uninitialisation does not run.
    MgErr Uninitialize() override;
    MgErr DownloadApp(DownLoadableLinkObj* app, unsigned char flag, IzbContextDownloadNotify* notify) override;
    MgErr CanDoRunCommand(VirtualInstrument* vi) override;
    MgErr DoRunCommand(VirtualInstrument* vi, int32_t a, int32_t allowRetry) override;
    void DoFreeRunCommand(VirtualInstrument* vi, unsigned char flag) override;
    MgErr DoResetCommand(VirtualInstrument* vi, unsigned char flag) override;
    void DoPauseCommand(VirtualInstrument* vi) override;
    MgErr ForceCompile(VirtualInstrument* vi, unsigned char flag) override;
    MgErr DoFPCloseCommand(VirtualInstrument* vi) override;
    MgErr Go(DataSpace* ds) override;
    void Resume(VirtualInstrument* vi) override;
    void Reset(DataSpace* ds, int32_t wait) override;
    void Retry(VirtualInstrument* vi) override;
    MgErr AcquireGoRights(VirtualInstrument* vi, DataSpace* ds) override;
    void CallGoProcSelect(DataSpace* ds, int32_t priority) override;
    MgErr ResetVI(DataSpace* ds, int32_t wait) override;
    // The protocol's answer; 0 without one.
    int32_t RTProtoServer() override;
    RTProtocol* GetRTProtocol() override;
    FPObserver* GenerateLocalFPObserver(VirtualInstrument* vi) override = 0;
    int32_t SupportsZIdavozos() override;
    int32_t isOnLine() override;
    // Takes the protocol; the one it replaces is deleted, stopped first
    // (disconnected and uninitialised) when it was started for this
    // behaviour. Giving the current protocol again changes nothing.
    virtual void SetRTProtocol(RTProtocol* protocol);

    // The local behaviour the other operations go to; none without the
    // execution system.
    TargetExecBehavior* GetLocalBehavior() const { return m_local; }

private:
    // Disconnects the host and uninitialises the protocol.
    static void Stop(RTProtocol* protocol);

    template <typename R, typename... P, typename... A>
    R PassOn(R (TargetExecBehavior::*op)(P...), R without, A... args) {
        return m_local ? (m_local->*op)(args...) : without;
    }
    template <typename... P, typename... A>
    void PassOn(void (TargetExecBehavior::*op)(P...), A... args) {
        if (m_local)
            (m_local->*op)(args...);
    }

    TargetExecBehavior* m_local = nullptr;
    RTProtocol* m_protocol = nullptr;
};

class RTEmbExecBehavior : public RTExecBehavior {
public:
    // Makes the behaviour's RTEmbProtocol on port 3079, without
    // configuration access.
    RTEmbExecBehavior();
    // The protocol goes with the RTExecBehavior part.
    ~RTEmbExecBehavior() override;

    // An observer of the panel shown by the development host while the
    // protocol's connection is live, else of a panel shown on the target.
    FPObserver* GenerateLocalFPObserver(VirtualInstrument* vi) override;
    int32_t IsRemoteExecution() override;
};
