#include "server/panel/FPAsyncRef.h"

#include <new>

#include "exec/sched/RunQueue.h"
#include "exec/sync/PostedProc.h"
#include "execsupp/fileio/FileDialogs.h"
#include "server/panel/FPAsyncRefList.h"
#include "server/panel/PanelHooks.h"

// Dialogs ------------------------------------------------------------------

void FPDialogAsyncRef::Finish() {
    if (IsCancelled())
        return;
    auto* const record = static_cast<ExecPostedProcRec*>(m_userData);
    if (ExecPostedProcPBIsValid(record)) {
        if (record->block)
            StoreAnswer(record->block);
        ExecPostedProcRec::SignalDone(record);
    }
    ExecPostedProcRec::ReleasePB(record);
}

void FPDialogAsyncRef::StoreAnswer(ExecPostedProcPB* block) {
    auto* const pb = reinterpret_cast<FPAlertPB*>(block);
    if (m_twoButtons && pb->result && answer >= 0)
        *pb->result = answer != 0 ? 1 : 0;
    pb->pending = 0;
}

void FPKnownNBDialogAsyncRef::StoreAnswer(ExecPostedProcPB* block) {
    auto* const pb = reinterpret_cast<FPKnownNBDialogPB*>(block);
    if (answer >= 0)
        pb->button = answer;
    pb->pending = 0;
}

// SubVI panels --------------------------------------------------------------

FPSubVIAsyncRef::FPSubVIAsyncRef(QElement* element) : FPAsyncRef(element) {
    if (element)
        element->state = kQElementWaitsForRemotePanel;
}

void FPSubVIAsyncRef::Finish() {
    if (auto* const element = static_cast<QElement*>(m_userData))
        EnQRunQ(element);
}

int32_t FPSubVIAsyncRef::NeedReset() {
    auto* const element = static_cast<QElement*>(m_userData);
    if (!element || element->abort != 1 || (element->state != 2 && element->state != kQElementWaitsForRemotePanel))
        return 0;
    element->state = 1;
    EnQRunQ(element);
    return 1;
}

// Menus ---------------------------------------------------------------------

void FPRTMenuAsyncRef::Finish() {
    if (!IsCancelled() && m_completion)
        m_completion(this, m_userData);
}

// Remote-debugging partners -------------------------------------------------

FPRDGetVIAsyncRef::~FPRDGetVIAsyncRef() {
    RDGetVIAsyncRef* const partner = m_partner;
    if (!partner)
        return;
    m_partner = nullptr;
    partner->m_partner = nullptr;
    PanelAsyncRefListRemove(partner->owner, partner);
    delete partner;
}

void FPRDGetVIAsyncRef::Finish() {
    if (m_partner)
        m_partner->Finish(0, nullptr, nullptr);
}

void FPRDGetVIAsyncRef::UserCancel() {
    if (m_partner)
        m_partner->UserCancel();
}

RDGetVIAsyncRef::~RDGetVIAsyncRef() {
    FPRDGetVIAsyncRef* const partner = m_partner;
    if (!partner)
        return;
    DropPartnerFromList();
    m_partner = nullptr;
    partner->m_partner = nullptr;
    delete partner;
}

void RDGetVIAsyncRef::DropPartnerFromList() {
    if (m_partner && m_partner->m_list)
        m_partner->m_list->Remove(m_partner);
}

void RDGetVIAsyncRef::Finish(int err, unsigned char* name, void* data) {
    error = err;
    errorText = name;
    if (m_completion)
        m_completion(userData, err, name, data);
    PanelAsyncRefListRemove(owner, this);
    DropPartnerFromList();
}

void RDGetVIAsyncRef::UserCancel() {
    PanelAsyncRefListRemove(owner, this);
    DropPartnerFromList();
    m_completion = nullptr;
}

MgErr CreateFPRDGetVIPartner(RDGetVIAsyncRef* rdRef, Connection* conn, FPAsyncRefList* list, VirtualInstrument* vi,
                             FPRDGetVIAsyncRef** out) {
    if (out)
        *out = nullptr;
    if (!rdRef)
        return mgArgErr;
    auto* const partner = new (std::nothrow) FPRDGetVIAsyncRef(conn, list);
    if (!partner)
        return mFullErr;
    partner->m_partner = rdRef;
    rdRef->m_partner = partner;
    partner->SetVI(vi);
    if (out)
        *out = partner;
    return mgNoErr;
}
