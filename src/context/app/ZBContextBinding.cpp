/*
 * Ties a context to its configuration access, which it keeps referenced from construction to
 * destruction. Init supplies the context later, and the target variant builds its own access
 * object on first request. A clone shares the configuration but must get its context through its
 * own Init.
 */
#include "context/app/ZBContextBinding.h"

#include "context/app/TargetCfgAccess.h"
#include "manager/config/ConfigAccess.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

ZBContextBinding::ZBContextBinding(CfgAccess* cfg) : m_cfg(cfg) {
    if (m_cfg)
        m_cfg->AddRef();
}

ZBContextBinding::~ZBContextBinding() {
    if (m_cfg)
        m_cfg->RemoveRef();
    m_cfg = nullptr;
}

int32_t ZBContextBinding::AddRef() {
    return ++m_refCount;
}

int32_t ZBContextBinding::ReleaseRef() {
    // With two references, the first release returns 1 and the second deletes the binding and
    // returns 0; at zero the count stays put.
    if (m_refCount <= 0) {
        DebugStream("context/ZBContextBinding", __LINE__, _rcsid_, kDWarn)
            << "ZBContextBinding::ReleaseRef() on a binding without references";
        return 0;
    }
    if (--m_refCount != 0)
        return m_refCount;
    delete this;
    return 0;
}

MgErr ZBContextBinding::Init(ZBContext* context) {
    m_context = context;
    return mgNoErr;
}

ZBContextOnLineState ZBContextBinding::GetZBContextOnLineState() {
    return m_onLineState;
}

ZBContextOnLineState ZBContextBinding::SetZBContextOnLineState(ZBContextOnLineState state) {
    const ZBContextOnLineState old = m_onLineState;
    m_onLineState = state;
    return old;
}

int32_t ZBContextBinding::GetRTServerPort() {
    return -1;
}

CfgAccess* ZBContextBinding::GetCfgAccess() {
    return m_cfg;
}

MgErr ZBContextBinding::UpdateURL(unsigned char const*) {
    return mgNoErr;
}

TargetBinding::TargetBinding(CfgAccess* cfg) : ZBContextBinding(cfg) {}

TargetBinding::~TargetBinding() {
    // Runs before the base destructor, so the configuration is still referenced here.
    delete m_targetAppCfgAccess;
    m_targetAppCfgAccess = nullptr;
}

ITargetCfgAccess* TargetBinding::GetTargetAppCfgAccess() {
    // Built once and kept, so Init must come first for it to receive the context.
    if (!m_targetAppCfgAccess)
        m_targetAppCfgAccess = new ITargetCfgAccess(GetCfgAccess(), GetContext());
    return m_targetAppCfgAccess;
}

ZBContextBinding* TargetBinding::Clone() {
    return new TargetBinding(GetCfgAccess());
}

LocalHostBinding::LocalHostBinding(CfgAccess* cfg) : TargetBinding(cfg) {
    // Clones run this too, so they start on-line whatever the source's state.
    SetZBContextOnLineState(kZBContextOnLine);
}

ZBContextBinding* LocalHostBinding::Clone() {
    return new LocalHostBinding(GetCfgAccess());
}
