#include "context/execbehavior/RTExecBehavior.h"

#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTEmbProtocol.h"

namespace {

// What the local operations answer while there is no execution system.
constexpr MgErr kNoLocalBehavior = mgNotSupported;

}  // namespace

// RTExecBehavior ------------------------------------------------------------------------

RTExecBehavior::RTExecBehavior() {
    if (auto const make = GetExecBehaviorServices().newDefaultExecBehavior) {
        m_local = make();
        if (m_local)
            m_local->AddRef();
    }
}

RTExecBehavior::~RTExecBehavior() {
    delete m_protocol;
    m_protocol = nullptr;
    SetContext(nullptr);
    if (m_local)
        m_local->Release();
}

MgErr RTExecBehavior::Initialize(ZBContext* context, int32_t, int32_t behaviorArg) {
    SetContext(context);
    return m_protocol ? m_protocol->Init(this, behaviorArg) : MgErr{mgNoErr};
}

MgErr RTExecBehavior::Uninitialize() {
    if (m_protocol) {
        Stop(m_protocol);
        delete m_protocol;
        m_protocol = nullptr;
    }
    return mgNoErr;
}

void RTExecBehavior::Stop(RTProtocol* protocol) {
    if (auto const disconnect = GetExecBehaviorServices().rtProtocolDisconnect)
        disconnect(protocol, 0, 0);
    protocol->unInit();
}

MgErr RTExecBehavior::DownloadApp(DownLoadableLinkObj* app, unsigned char flag, IzbContextDownloadNotify* notify) {
    return PassOn(&TargetExecBehavior::DownloadApp, kNoLocalBehavior, app, flag, notify);
}

MgErr RTExecBehavior::CanDoRunCommand(VirtualInstrument* vi) {
    return PassOn(&TargetExecBehavior::CanDoRunCommand, kNoLocalBehavior, vi);
}

MgErr RTExecBehavior::DoRunCommand(VirtualInstrument* vi, int32_t a, int32_t allowRetry) {
    return PassOn(&TargetExecBehavior::DoRunCommand, kNoLocalBehavior, vi, a, allowRetry);
}

void RTExecBehavior::DoFreeRunCommand(VirtualInstrument* vi, unsigned char flag) {
    PassOn(&TargetExecBehavior::DoFreeRunCommand, vi, flag);
}

MgErr RTExecBehavior::DoResetCommand(VirtualInstrument* vi, unsigned char flag) {
    return PassOn(&TargetExecBehavior::DoResetCommand, kNoLocalBehavior, vi, flag);
}

void RTExecBehavior::DoPauseCommand(VirtualInstrument* vi) {
    PassOn(&TargetExecBehavior::DoPauseCommand, vi);
}

MgErr RTExecBehavior::ForceCompile(VirtualInstrument* vi, unsigned char flag) {
    return PassOn(&TargetExecBehavior::ForceCompile, kNoLocalBehavior, vi, flag);
}

MgErr RTExecBehavior::DoFPCloseCommand(VirtualInstrument* vi) {
    return PassOn(&TargetExecBehavior::DoFPCloseCommand, kNoLocalBehavior, vi);
}

MgErr RTExecBehavior::Go(DataSpace* ds) {
    return PassOn(&TargetExecBehavior::Go, kNoLocalBehavior, ds);
}

void RTExecBehavior::Resume(VirtualInstrument* vi) {
    PassOn(&TargetExecBehavior::Resume, vi);
}

void RTExecBehavior::Reset(DataSpace* ds, int32_t wait) {
    PassOn(&TargetExecBehavior::Reset, ds, wait);
}

void RTExecBehavior::Retry(VirtualInstrument* vi) {
    PassOn(&TargetExecBehavior::Retry, vi);
}

MgErr RTExecBehavior::AcquireGoRights(VirtualInstrument* vi, DataSpace* ds) {
    return PassOn(&TargetExecBehavior::AcquireGoRights, kNoLocalBehavior, vi, ds);
}

void RTExecBehavior::CallGoProcSelect(DataSpace* ds, int32_t priority) {
    PassOn(&TargetExecBehavior::CallGoProcSelect, ds, priority);
}

MgErr RTExecBehavior::ResetVI(DataSpace* ds, int32_t wait) {
    return PassOn(&TargetExecBehavior::ResetVI, kNoLocalBehavior, ds, wait);
}

int32_t RTExecBehavior::RTProtoServer() {
    return m_protocol ? m_protocol->RTProtoServer() : 0;
}

RTProtocol* RTExecBehavior::GetRTProtocol() {
    return m_protocol;
}

int32_t RTExecBehavior::SupportsZIdavozos() {
    // The local behaviour's fixed answer.
    return PassOn(&TargetExecBehavior::SupportsZIdavozos, int32_t{1});
}

int32_t RTExecBehavior::isOnLine() {
    return 1;
}

void RTExecBehavior::SetRTProtocol(RTProtocol* protocol) {
    if (protocol == m_protocol)
        return;
    RTProtocol* const replaced = m_protocol;
    m_protocol = protocol;
    if (!replaced)
        return;
    // A protocol that was started serves this behaviour until it is stopped.
    if (replaced->GetExecBehavior() == this)
        Stop(replaced);
    delete replaced;
}

// RTEmbExecBehavior ---------------------------------------------------------------------

RTEmbExecBehavior::RTEmbExecBehavior() {
    SetRTProtocol(new RTEmbProtocol(kRTProtocolDefaultPort, nullptr));
}

RTEmbExecBehavior::~RTEmbExecBehavior() = default;

FPObserver* RTEmbExecBehavior::GenerateLocalFPObserver(VirtualInstrument* vi) {
    ExecBehaviorServices const& services = GetExecBehaviorServices();
    RTProtocol* protocol = GetRTProtocol();
    RTEmbConnection* connection = protocol ? protocol->GetConnection() : nullptr;
    if (connection && services.isValidRTConnection && services.isValidRTConnection(connection))
        return services.newEmbeddedFPObserver ? services.newEmbeddedFPObserver(connection, vi) : nullptr;
    return services.newLocalFPObserver ? services.newLocalFPObserver() : nullptr;
}

int32_t RTEmbExecBehavior::IsRemoteExecution() {
    return 0;
}
