/*
 * Keeps one user's deployments together: a deployment context and the VI references held by key.
 * The first accepted request from a user claims the record, and from then on other users are
 * refused. Beginning, ending and destroying a deployment all pass through Finish, which empties
 * the record but leaves its user and context in place for the next round. The free functions at
 * the end reach the record through a context's protocol object.
 */
#include "context/app/ContextDeploymentRecord.h"

#include <algorithm>

#include "context/app/ContextServices.h"
#include "context/app/ContextStartup.h"
#include "context/app/ContextVIQueries.h"
#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream("context/ContextDeploymentRecord", line, _rcsid_, level);
}

// The context must not be null; a context without a protocol simply has no record.
ContextDeploymentRecord* RecordOf(ZBContext* context) {
    RTProtocol* const protocol = context->GetRTProtocol();
    return protocol ? protocol->DeploymentRecord() : nullptr;
}

}  // namespace

ContextDeploymentRecord::ContextDeploymentRecord(int32_t word, ZBContext* user, ZBContext* deploymentContext)
    : m_deploymentContext(deploymentContext), m_user(user), m_word(word) {
    // This reference is the one the destructor gives back.
    if (m_deploymentContext)
        m_deploymentContext->AddRef();
}

ContextDeploymentRecord::~ContextDeploymentRecord() {
    // Has to run before the context is released, because it still closes the VIs in it.
    Finish(0);
    if (ZBContextIsValid(m_deploymentContext)) {
        // The list holds bare pointers, so the entry is taken out before ReleaseRef can end the
        // context's life.
        auto const it = std::find(gCreateNewZBContextList.begin(), gCreateNewZBContextList.end(), m_deploymentContext);
        if (it != gCreateNewZBContextList.end())
            gCreateNewZBContextList.erase(it);
        m_deploymentContext->ReleaseRef();
    }
}

void ContextDeploymentRecord::ReleaseVIRef(uint32_t cookie) {
    ContextServices const& s = GetContextServices();
    // A cookie that no longer resolves is skipped rather than released.
    if (s.resolveVIRef && s.resolveVIRef(cookie) && s.releaseVIRef)
        s.releaseVIRef(cookie);
}

// References are released even when keepVIs is set; the flag spares only the VIs in the deployment
// context. The in-progress mark is left to the callers.
MgErr ContextDeploymentRecord::Finish(int32_t keepVIs) {
    for (auto const& [key, cookie] : m_deployedVIs)
        ReleaseVIRef(cookie);
    // Cleared ahead of the validity check, so no cookie stays behind to be released twice when the
    // context has already gone.
    m_deployedVIs.clear();
    if (!ZBContextIsValid(m_deploymentContext))
        return mgNoErr;
    ContextServices const& s = GetContextServices();
    if (s.purgeTestSet)
        s.purgeTestSet(m_deploymentContext);
    if (!keepVIs && m_deploymentContext->HasVIs() && s.closeContextVIs)
        s.closeContextVIs(m_deploymentContext, 0, 1, 0, 1, 0);
    return mgNoErr;
}

bool ContextDeploymentRecord::HasWork() const {
    // Without a deployment context the answer is false, whatever the map holds.
    return m_deploymentContext && (m_deploymentContext->HasVIs() || !m_deployedVIs.empty());
}

bool ContextDeploymentRecord::Refused(ZBContext* user) const {
    // A record that has no user yet accepts any user but null.
    return !user || (m_user && m_user != user);
}

void ContextDeploymentRecord::Trace(char const* what) const {
    Report(__LINE__, kDPrintf) << what << ": in progress " << m_inProgress << ", deployment context "
                               << static_cast<ZBContext const*>(m_deploymentContext) << ", user "
                               << static_cast<ZBContext const*>(m_user);
}

VirtualInstrument* ContextDeploymentRecord::FindDeployedVI(VirtualInstrument* vi) {
    VIIdentityRef identity{nullptr, nullptr, nullptr, 0};
    ContextServices const& s = GetContextServices();
    if (!vi || !s.viIdentity || !s.viIdentity(vi, &identity) || !identity.context)
        return nullptr;
    // With a user set, only VIs that belong to that user's context have a counterpart.
    if ((m_user && identity.context != m_user) || !m_deploymentContext)
        return nullptr;
    // The counterpart has the same identity in another context, so only the context is exchanged
    // before the search.
    identity.context = m_deploymentContext;
    return s.findRealVIByIdentity ? s.findRealVIByIdentity(&identity) : nullptr;
}

MgErr ContextDeploymentRecord::DeploymentBegins(ZBContext* user) {
    // A record constructed with a context but no user cannot be claimed afterwards.
    if (Refused(user) || (!m_user && m_deploymentContext))
        return mgArgErr;
    if (!m_user)
        m_user = user;
    // An unfinished deployment is reported but does not block the new one; Finish below clears
    // away what it left.
    if (m_inProgress)
        Report(__LINE__, kDWarnInternal) << "In the middle of the unfinished deployment";
    const MgErr err = Finish(0);
    m_inProgress = 1;
    Trace("DeploymentBegins");
    return err;
}

MgErr ContextDeploymentRecord::DeploymentEnds(ZBContext* user) {
    // Only the user is checked here, so a record without one accepts the call and stays unclaimed.
    if (Refused(user)) {
        Trace("DeploymentEnds refused");
        return mgArgErr;
    }
    const MgErr err = Finish(0);
    m_inProgress = 0;
    Trace("DeploymentEnds");
    return err;
}

ZBContext* ContextDeploymentRecord::GetDeploymentContext(MgErr* errOut, ZBContext* user) {
    MgErr local = mgNoErr;
    MgErr& err = errOut ? *errOut : local;
    if (Refused(user) || (!m_user && m_deploymentContext)) {
        err = mgArgErr;
        return nullptr;
    }
    if (!m_user)
        m_user = user;
    if (!m_deploymentContext) {
        // The new context is stored without a further AddRef. Later calls return the same one, so
        // the identifier is copied from the user only at creation.
        m_deploymentContext = OpenZBContextForApp(user, nullptr, nullptr, kDeploymentConceptionFlags, 0, &err);
        if (m_deploymentContext)
            m_deploymentContext->SetGuid(user->GetGuid());
    } else {
        err = mgNoErr;
    }
    Trace("GetDeploymentContext");
    return m_deploymentContext;
}

MgErr ContextDeploymentRecord::SetVIDeployed(uint32_t key, VirtualInstrument* vi, int32_t op, int32_t* state) {
    if (!state)
        return mgArgErr;
    auto const found = m_deployedVIs.find(key);
    if (op == 0) {
        *state = found != m_deployedVIs.end() ? 1 : 0;
        return mgNoErr;
    }
    // Setting is idempotent. With key 7 absent, a nonzero state opens a reference and stores its
    // cookie; the same call again opens nothing and returns 0; a state of 0 then releases the
    // cookie and erases the key.
    if (*state && found == m_deployedVIs.end()) {
        ZBContext* const context = GetLinkIdentityZBContext(vi);
        auto const newRef = GetContextServices().newVIRef;
        uint32_t cookie = 0;
        uint32_t flags = 0;
        const MgErr err = context && newRef ? newRef(vi, &context->App(), &cookie, &flags) : MgErr{mgNotSupported};
        if (flags & 4)
            Report(__LINE__, kDPrintf) << "SetVIDeployed: the reference asked to prompt at close";
        // Stored only on success, so the map holds no cookie from a failed request.
        if (err == mgNoErr)
            m_deployedVIs[key] = cookie;
        return err;
    }
    if (!*state && found != m_deployedVIs.end()) {
        ReleaseVIRef(found->second);
        m_deployedVIs.erase(found);
    }
    return mgNoErr;
}

MgErr ContextDeploymentRecord::DeployVI(VirtualInstrument* vi) {
    ContextCloseOpScope scope(true, 1, 0, 0);
    ZBContext* const context = GetLinkIdentityZBContext(vi);
    if (!context || (m_user && context != m_user))
        return mgArgErr;
    if (!m_user && m_deploymentContext)
        return mgArgErr;
    // The claim outlasts the error returned below: once a VI of one context has been offered,
    // calls from other users are refused.
    if (!m_user)
        m_user = context;
    return mgNotSupported;
}

MgErr PurgeDeployedVIs(ZBContext* context) {
    if (!ZBContextIsValid(context))
        return kContextNotLiveErr;
    ContextDeploymentRecord* const record = RecordOf(context);
    // Only the references and VIs are cleared; the record's in-progress mark stays as it is.
    if (record && record->HasWork())
        record->Finish(0);
    return mgNoErr;
}

MgErr DeploymentEnds(ZBContext* context) {
    if (!ZBContextIsValid(context))
        return kContextNotLiveErr;
    ContextDeploymentRecord* const record = RecordOf(context);
    if (!record || !record->HasWork())
        return mgNoErr;
    Report(__LINE__, kDPrintf) << "Purging the VIs of " << static_cast<ZBContext const*>(record->DeploymentContext());
    // At root level the work is done at once; inside a nested loop it is posted, and 0 is returned
    // before anything has been purged.
    if (WIsAtRootLevel()) {
        record->Finish(0);
        return mgNoErr;
    }
    auto const posted = [](intptr_t c, intptr_t, intptr_t, intptr_t) -> int32_t {
        // The posted call starts again from the top, so a context closed in the meantime is caught
        // by the validity check. If the loop is still nested by then, it posts itself once more.
        return DeploymentEnds(reinterpret_cast<ZBContext*>(c));
    };
    auto const post = GetContextServices().postUserProc;
    const intptr_t self = reinterpret_cast<intptr_t>(context);
    if (post)
        post(posted, 0, 0, self, 0, 0, 0, 0, nullptr);
    else
        WPostProc(posted, 0, 0, self, 0, 0, 0, nullptr);
    return mgNoErr;
}
