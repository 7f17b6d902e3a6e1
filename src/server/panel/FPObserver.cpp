/*
 * Implements the places where a VI's panel is shown and how control of the panel passes between
 * them. Status changes pass through SetFPObserverStatus, which subclasses extend: a remote
 * observer hands the status on to its subpanels, and an embedded one reports it to the development
 * host. Both end in SetFPObserverStatusInternal, which stamps the change. Property vectors go
 * through SendAttrVector, where the status decides whether a remote client is asked for answers.
 * The observer chain and the subpanel spread are walked under ObserversListRights.
 */
#include "server/panel/FPObserver.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "context/app/TargetRefRequests.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "server/net/Connection.h"
#include "server/net/FPMsgInfo.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

char const kSource[] = "server/panel/FPObserver";

// kFPServerSetControlStatus: the client's control status changes to its
// first parameter word.
constexpr uint32_t kFPServerSetControlStatus = 35;
// A property call on an observer without connection.
constexpr MgErr kFPObsNoConnectionErr = 64;

}  // namespace

// FPObserver ---------------------------------------------------------------

FPObserver::FPObserver() : m_created(TimeInSecs()), m_statusTime(m_created) {}

FPObserver::~FPObserver() = default;

void FPObserver::SetFPObserverStatusInternal(int32_t value) {
    // One counter for all observers, so changes within the same second can still be ordered across
    // them. The first change gets 1; an order of 0 means that the status was never set through
    // here.
    static std::atomic<uint32_t> changes{0};
    status = value;
    m_statusTime = TimeInSecs();
    m_statusOrder = ++changes;
}

void FPObserver::SetNumEmbeddedFPObservers(int32_t n) {
    // The count is stored despite the warning. RZBHostFPObserver overrides this to store it
    // silently.
    m_embedded = n;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "WARNING: SetNumEmbeddedFPObservers called on non-RZBHostFPObserver; expect remote panel control breakage";
}

// The base keeps no traffic: it reports success and leaves both entries untouched.
int32_t FPObserver::GetNetLoadData(uint32_t, FPNetLoadEntry*, FPNetLoadEntry*) {
    return 0;
}

void FPObserver::TakeOver(FPObserver const* previous, bool embeddedToo) {
    if (!previous)
        return;
    // Copied directly, not through SetFPObserverStatus, so replacing an observer neither stamps a
    // status change nor sends a report. A null previous leaves the defaults.
    status = previous->status;
    if (embeddedToo)
        m_embedded = previous->m_embedded;
}

// LocalFPObserver ----------------------------------------------------------

MgErr LocalFPObserver::SendAttrVector(AppRefCore*, VirtualInstrument*, ZBObjReference_t, int32_t, uint32_t,
                                      ZBObjParamRec*, PropMethOptions const&, PropAsyncRefBase** out, int32_t*,
                                      uint32_t*, unsigned char*) {
    // Nothing is pending for a local panel, and the caller must not be left with an old pointer in
    // out.
    if (out)
        *out = nullptr;
    return mgNoErr;
}

MgErr LocalFPObserver::GiveupControlRight() {
    SetFPObserverStatus(kFPObsNoControl);
    return mgNoErr;
}

void LocalFPObserver::AcceptControlRight(int32_t keepLocal) {
    // Both statuses count as holding control in Answers(): a nonzero keepLocal gives 2, zero gives
    // 4.
    SetFPObserverStatus(keepLocal ? kFPObsControl : kFPObsDefaultControl);
}

// RemoteFPObserver ---------------------------------------------------------

RemoteFPObserver::RemoteFPObserver(Connection* conn) : m_connection(conn) {}

RemoteFPObserver::~RemoteFPObserver() {
    // Frees the nodes only; the VIs they name are not owned by the observer.
    while (SubPanelNode* node = m_subPanels) {
        m_subPanels = node->next;
        delete node;
    }
}

MgErr RemoteFPObserver::SendAttrVector(AppRefCore* app, VirtualInstrument* vi, ZBObjReference_t ref, int32_t classId,
                                       uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                                       PropAsyncRefBase** out, int32_t*, uint32_t*, unsigned char*) {
    if (out)
        *out = nullptr;
    if (!m_connection)
        return kFPObsNoConnectionErr;
    if (!m_connection->IsServer())
        return mgNoErr;
    // An observer without control only takes the sets.
    bool const answers = Answers();
    // A set is a parameter that has data and lacks the kGet flag.
    auto const isSet = [](ZBObjParamRec const& p) { return p.data && !(p.flags & ZBObjParamRec::kGet); };
    // Without control, a vector of three gets is dropped as a success, while two gets and one set
    // go out whole, with no answer asked for.
    if (!answers && (!params || std::none_of(params, params + n, isSet)))
        return mgNoErr;
    return PanelSendObjProperties(this, m_connection, app, vi, ref, classId, n, params, options, answers, out);
}

void RemoteFPObserver::DeleteSelf() {
    // The report needs viRefS, so it comes before the deletion. If the reference no longer
    // resolves to a VI, there is nothing to report on.
    if (VirtualInstrument* const vi = PanelResolveVIRef(static_cast<VIReference_t>(viRefS)))
        ReportLocalFPObserverStatus(vi);
    delete this;
}

void RemoteFPObserver::SetFPObserverStatus(int32_t value) {
    // The observer's own status is set first, then the same value goes to the observers of its
    // subpanels on this connection, which pass it on to theirs. That nesting takes the lock again
    // on the same thread, hence the recursive mutex. The sub != this test stops an observer from
    // calling itself.
    SetFPObserverStatusInternal(value);
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    for (SubPanelNode* node = m_subPanels; node; node = node->next)
        if (FPObserver* sub = FindRemoteFPObserver(node->vi, m_connection); sub && sub != this)
            sub->SetFPObserverStatus(value);
}

int32_t RemoteFPObserver::GetNetLoadData(uint32_t since, FPNetLoadEntry* sent, FPNetLoadEntry* received) {
    // An error on the sent side returns at once and leaves the received entry unfilled.
    if (MgErr const err = sentLoad.GetNetLoadData(since, sent))
        return err;
    return receivedLoad.GetNetLoadData(since, received);
}

MgErr RemoteFPObserver::GiveupControlRight() {
    FPMsgInfo msg{};
    msg.opCode = kFPServerSetControlStatus;
    msg.viRefC = static_cast<uint32_t>(viRefC);
    msg.viRefS = static_cast<uint32_t>(viRefS);
    PanelSendPacket(m_connection, &msg, 0);
    // Unlike the other kinds, which drop to no control and return 0, this one enters an
    // intermediate status that still counts in Answers(), so the client's replies keep coming
    // back. The result 1 tells the caller that the handover is not finished.
    SetFPObserverStatus(kFPObsGivingUp);
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    // A null object means that no Boolean is tracked; IsBoolTracking then answers false for every
    // argument.
    SetTrackingBoolObj(nullptr, 0, 0);
    return 1;
}

bool RemoteFPObserver::IsBoolTracking(unsigned char** obj, int32_t index) {
    return m_trackedObj && obj == m_trackedObj && index == m_trackedIndex;
}

void RemoteFPObserver::SetTrackingBoolObj(unsigned char** obj, int32_t index, int32_t value) {
    m_trackedObj = obj;
    m_trackedIndex = index;
    trackedValue = value;
}

MgErr RemoteFPObserver::AddSubPanelVI(VirtualInstrument* vi) {
    // Prepends without looking for duplicates: a VI added twice needs two removals.
    auto* node = new (std::nothrow) SubPanelNode{vi, m_subPanels};
    if (!node)
        return mFullErr;
    m_subPanels = node;
    return mgNoErr;
}

std::vector<VirtualInstrument*> RemoteFPObserver::SubPanelVIs() const {
    // The result is a separate vector, so later changes to the chain do not disturb a caller
    // walking it.
    std::vector<VirtualInstrument*> vis;
    for (SubPanelNode const* node = m_subPanels; node; node = node->next)
        vis.push_back(node->vi);
    return vis;
}

int32_t RemoteFPObserver::RemoveSubPanelVI(VirtualInstrument* vi) {
    // Walks the links rather than the nodes, so the head needs no special case: for C, B, A,
    // removing C rewrites m_subPanels and removing B rewrites C's next. Only the first match goes.
    for (SubPanelNode** at = &m_subPanels; *at; at = &(*at)->next) {
        if ((*at)->vi != vi)
            continue;
        SubPanelNode* const node = *at;
        *at = node->next;
        delete node;
        return 1;
    }
    return 0;
}

// RZBFPObserver and its kinds -----------------------------------------------

RZBHostFPObserver::RZBHostFPObserver(FPObserver const* previous, Connection* conn, VirtualInstrument* vi)
    : RZBFPObserver(conn, vi) {
    // A host observer also takes over the embedded count; the embedded kind below takes only the
    // status.
    TakeOver(previous, true);
}

MgErr RZBHostFPObserver::GiveupControlRight() {
    SetFPObserverStatus(kFPObsNoControl);
    return mgNoErr;
}

void RZBHostFPObserver::AcceptControlRight(int32_t keepLocal) {
    SetFPObserverStatus(keepLocal ? kFPObsControl : kFPObsDefaultControl);
}

RZBEmbeddedFPObserver::RZBEmbeddedFPObserver(RTEmbConnection* conn, VirtualInstrument* vi)
    : RZBFPObserver(nullptr, vi), m_rtConnection(conn) {}

RZBEmbeddedFPObserver::RZBEmbeddedFPObserver(FPObserver const* previous, RTEmbConnection* conn,
                                             VirtualInstrument* vi)
    : RZBFPObserver(nullptr, vi), m_rtConnection(conn) {
    TakeOver(previous, false);
}

bool RZBEmbeddedFPObserver::IsPublishingDataToRemoteObserver() {
    return m_vi && m_vi->IsPublishingToRemote();
}

void RZBEmbeddedFPObserver::SetFPObserverStatus(int32_t value) {
    // An unchanged status sends no message and keeps its old time stamp. After taking over status
    // 2, for example, setting 2 again does nothing.
    if (value == status)
        return;
    // The host is told while the status field still holds the old value; the change is recorded
    // afterwards.
    SendFPObserverStatus(m_rtConnection, m_vi, value, VIHasRemotePanelObserver(m_vi) ? 1 : 0);
    SetFPObserverStatusInternal(value);
}

MgErr RZBEmbeddedFPObserver::GiveupControlRight() {
    // Goes through the override above, so the host learns of the loss of control unless the status
    // was already 0.
    SetFPObserverStatus(kFPObsNoControl);
    return mgNoErr;
}

void RZBEmbeddedFPObserver::AcceptControlRight(int32_t keepLocal) {
    SetFPObserverStatus(keepLocal ? kFPObsControl : kFPObsDefaultControl);
}
