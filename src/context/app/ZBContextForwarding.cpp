// The operations a context forwards to its execution behaviour. They run on
// execution threads while the user-interface thread may replace the
// behaviour: each call holds its own reference to the behaviour it started
// with.
#include "context/app/ZBContext.h"

#include "context/execbehavior/RTProtocol.h"

static const char _rcsid_[] = "";

namespace {

// Drops the caller's reference at the end of the call.
struct BehaviorRef {
    // May be null; the destructor then has nothing to release. Otherwise the release comes after
    // the forwarded call has returned, and it may be the last one if the behaviour was replaced in
    // the meantime.
    TargetExecBehavior* behavior;
    ~BehaviorRef() {
        if (behavior)
            behavior->Release();
    }
};

// The line number in the report is that of this function whichever operation was called, so the
// report does not tell the operations apart.
void ReportMissing() {
    DebugStream("context/ZBContext", __LINE__, _rcsid_, kDWarnInternal) << "Missing Execution Interface!!";
}

}  // namespace

// The reference is added while the lock is still held. Were it added after unlocking, a
// replacement could drop the last reference between the read and the AddRef. The caller owes one
// Release for a non-null result.
TargetExecBehavior* ZBContext::TakeBehavior() const {
    std::lock_guard<std::mutex> lock(m_behaviorLock);
    if (m_execBehavior)
        m_execBehavior->AddRef();
    return m_execBehavior;
}

// Adds no reference: the lock covers only the read of the pointer. Code that must outlast a
// replacement of the behaviour goes through TakeBehavior instead.
TargetExecBehavior* ZBContext::GetExecBehavior() const {
    std::lock_guard<std::mutex> lock(m_behaviorLock);
    return m_execBehavior;
}

// std::type_identity_t keeps args out of deduction, so P comes from the signature of op alone and
// the arguments convert to it as in a plain call. R is deduced from both op and missing, so the
// two must agree exactly; hence the typed values such as MgErr{1000} and int32_t{1} in the
// callers.
template <typename R, typename... P>
R ZBContext::Forward(R (TargetExecBehavior::*op)(P...), R missing, bool report, std::type_identity_t<P>... args) {
    const BehaviorRef held{TakeBehavior()};
    if (!held.behavior) {
        if (report)
            ReportMissing();
        return missing;
    }
    return (held.behavior->*op)(args...);
}

template <typename... P>
void ZBContext::ForwardVoid(void (TargetExecBehavior::*op)(P...), std::type_identity_t<P>... args) {
    const BehaviorRef held{TakeBehavior()};
    if (!held.behavior)
        return ReportMissing();
    (held.behavior->*op)(args...);
}

MgErr ZBContext::DownloadApp(DownLoadableLinkObj* app, unsigned char flag, IzbContextDownloadNotify* notify) {
    return Forward(&TargetExecBehavior::DownloadApp, MgErr{kContextNoExecErr}, true, app, flag, notify);
}

// Without a behaviour the answer is 1000, as in DoRunCommand, and not the kContextNoExecErr of the
// other commands that return an error.
MgErr ZBContext::CanDoRunCommand(VirtualInstrument* vi) {
    return Forward(&TargetExecBehavior::CanDoRunCommand, MgErr{1000}, true, vi);
}

MgErr ZBContext::DoRunCommand(VirtualInstrument* vi, int32_t a, int32_t allowRetry) {
    return Forward(&TargetExecBehavior::DoRunCommand, MgErr{1000}, true, vi, a, allowRetry);
}

void ZBContext::DoFreeRunCommand(VirtualInstrument* vi, unsigned char flag) {
    ForwardVoid(&TargetExecBehavior::DoFreeRunCommand, vi, flag);
}

MgErr ZBContext::DoResetCommand(VirtualInstrument* vi, unsigned char flag) {
    return Forward(&TargetExecBehavior::DoResetCommand, MgErr{kContextNoExecErr}, true, vi, flag);
}

void ZBContext::DoPauseCommand(VirtualInstrument* vi) {
    ForwardVoid(&TargetExecBehavior::DoPauseCommand, vi);
}

MgErr ZBContext::ForceCompile(VirtualInstrument* vi, unsigned char flag) {
    return Forward(&TargetExecBehavior::ForceCompile, MgErr{kContextNoExecErr}, true, vi, flag);
}

MgErr ZBContext::DoFPCloseCommand(VirtualInstrument* vi) {
    return Forward(&TargetExecBehavior::DoFPCloseCommand, MgErr{kContextNoExecErr}, true, vi);
}

MgErr ZBContext::Go(DataSpace* ds) {
    return Forward(&TargetExecBehavior::Go, MgErr{kContextNoExecErr}, true, ds);
}

void ZBContext::Resume(VirtualInstrument* vi) {
    ForwardVoid(&TargetExecBehavior::Resume, vi);
}

void ZBContext::Reset(DataSpace* ds, int32_t wait) {
    ForwardVoid(&TargetExecBehavior::Reset, ds, wait);
}

void ZBContext::Retry(VirtualInstrument* vi) {
    ForwardVoid(&TargetExecBehavior::Retry, vi);
}

MgErr ZBContext::ResetVI(DataSpace* ds, int32_t wait) {
    return Forward(&TargetExecBehavior::ResetVI, MgErr{kContextNoExecErr}, true, ds, wait);
}

// Does not go through GetRTProtocol, because that drops the behaviour's reference before it
// returns. Here held spans both calls, so the behaviour that supplied the protocol stays
// referenced while the protocol is used. No behaviour and no protocol both give 0.
int32_t ZBContext::RTProtoServer() {
    const BehaviorRef held{TakeBehavior()};
    RTProtocol* const protocol = held.behavior ? held.behavior->GetRTProtocol() : nullptr;
    return protocol ? protocol->RTProtoServer() : 0;
}

RTProtocol* ZBContext::GetRTProtocol() {
    return Forward(&TargetExecBehavior::GetRTProtocol, static_cast<RTProtocol*>(nullptr), false);
}

// A missing behaviour counts as remote execution and is not reported.
int32_t ZBContext::IsRemoteExecution() {
    return Forward(&TargetExecBehavior::IsRemoteExecution, int32_t{1}, false);
}

int32_t ZBContext::SupportsZIdavozos() {
    return Forward(&TargetExecBehavior::SupportsZIdavozos, int32_t{1}, false);
}

RTEmbConnection* ZBContext::GetRTProtocolConnection() {
    const BehaviorRef held{TakeBehavior()};
    RTProtocol* const protocol = held.behavior ? held.behavior->GetRTProtocol() : nullptr;
    return protocol ? protocol->GetConnection() : nullptr;
}
