#include "context/app/ZBContext.h"

#include <algorithm>
#include <string>

#include "context/app/ContextServices.h"
#include "context/app/ZBContextBinding.h"
#include "context/app/ZBHierarchy.h"
#include "context/app/ZBTargetRef.h"
#include "context/target/ContextLink.h"
#include "context/target/ZBTarget.h"
#include "manager/app/WindowManager.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/PrintfEntry.h"
#include "manager/format/ZBExcept.h"
#include "manager/path/PathManager.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

std::deque<ZBContext*> gCtxtQueue;
int32_t gNitPickCntxtRefs = 0;

namespace {

constexpr char kSource[] = "context/ZBContext";

PtrList<ZBContext> gZBContextList;

// Targets and execution behaviours read a context's name and target.
const bool kContextLinked = [] {
    GetContextLink().name = [](ZBContext const* c) { return c->GetName(); };
    GetContextLink().target = [](ZBContext const* c) { return c->GetZBTarget(); };
    GetContextLink().targetGone = ForgetTargetInZBTargetRefs;
    return true;
}();

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

std::string NameText(unsigned char const* name) {
    return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
}

bool CloseOpInProgress() {
    auto const inProgress = GetContextServices().closeOpInProgress;
    return inProgress && inProgress();
}

MgErr CleanUpTestSet(ZBContext* context) {
    auto const cleanUp = GetContextServices().cleanUpTestSet;
    return cleanUp ? cleanUp(0, 0, context) : mgNoErr;
}

void RemoveFromQueue(ZBContext* context) {
    gCtxtQueue.erase(std::remove(gCtxtQueue.begin(), gCtxtQueue.end(), context), gCtxtQueue.end());
}

}  // namespace

PtrList<ZBContext> const& ZBContextList() {
    return gZBContextList;
}

bool ZBContextIsValid(ZBContext* context) {
    return gZBContextList.Contains(context);
}

// Construction -----------------------------------------------------------------------------

ZBContext::ZBContext(ZBProcess* owner, unsigned char const* name, ZBContextBindingHolder& binding,
                     uint32_t conceptionFlags, uint32_t stateFlags, CfgAccess* cfg)
    : m_owner(nullptr), m_thisApp(this), m_conceptionFlags(conceptionFlags), m_stateFlags(stateFlags) {
    (void)kContextLinked;
    if (!name || name[0] == 0 || !binding)
        throw ZBExcept(kContextNoNameErr,
                       "THROW ZBContext::ConstructZBContext() Non zero length name and non-null cntxtBinding info "
                       "required",
                       kSource, __LINE__);
    PStrCpy(m_name, name);
    BuildDefaultServiceName(m_name);
    try {
        m_binding = binding.release();
        m_binding->AddRef();
        if (cfg) {
            m_cfg = cfg;
            m_cfg->AddRef();
        }
        if (owner)
            owner->Add(this);
        ConstructZBContext(binding, cfg);
    } catch (...) {
        const MgErr err = ConvertCurrentException().err();
        gZBContextList.Remove(this);
        if (m_owner)
            m_owner->Remove(this);
        if (m_cfg)
            m_cfg->RemoveRef();
        m_cfg = nullptr;
        m_binding->ReleaseRef();
        m_binding = nullptr;
        throw ZBExcept(err, "RE-THROW :: ZBContext::ConstructZBContext", kSource, __LINE__);
    }
}

ZBContext::ZBContext(ZBProcess* owner, unsigned char const* name, ZBContextBindingHolder& binding, CfgAccess* cfg)
    : ZBContext(owner, name, binding, 0, 0, cfg) {}

// The steps after the owner took the context.
void ZBContext::ConstructZBContext(ZBContextBindingHolder&, CfgAccess*) {
    LoadConfigEntries();
    gZBContextList.Add(this);
    m_list = std::make_unique<PtrList<void>>();
    auto const forces = GetContextServices().builtAppForcesActive;
    if (forces && forces())
        m_forcedActive = 1;
    // The debug server keeps what the configuration says: it is not switched
    // on for every active context.
    m_profileStats = std::make_unique<AppProfileStats>();
}

ZBContext::~ZBContext() {
    Report(__LINE__, kDPrintf) << "*--- Destructing " << static_cast<ZBContext const*>(this);
    if (m_firstVI || m_firstTestSetVI)
        Report(__LINE__, kDWarnInternal) << "During destruction, VIs still loaded in "
                                         << static_cast<ZBContext const*>(this);
    if (!IsMarkedForDestruction()) {
        Report(__LINE__, kDWarn) << "ZBContext was never unInited!!!";
        MarkNoAppRefs(2);
    }
    if (m_rdProtocol) {
        if (auto const rdDelete = GetContextServices().rdDelete)
            rdDelete(m_rdProtocol);
        m_rdProtocol = nullptr;
    }
    gZBContextList.Remove(this);
    RemoveFromQueue(this);
    if (m_cfg)
        m_cfg->RemoveRef();
    m_cfg = nullptr;
    if (TargetExecBehavior* old = [this] {
            std::lock_guard<std::mutex> lock(m_behaviorLock);
            return std::exchange(m_execBehavior, nullptr);
        }())
        old->Release();
    if (m_owner)
        m_owner->Remove(this);
    if (m_binding)
        m_binding->ReleaseRef();
    m_binding = nullptr;
    FDestroyPath(&m_defaultDirPath);
}

MgErr ZBContext::Init(int32_t execArg, int32_t behaviorArg) {
    ZBTarget* const target = GetZBTarget();
    const MgErr err = target->Register(this);
    if (err != mgNoErr)
        throw ZBExcept(err, "THROW ZBContext::Init() Failed to Register ZBContext to ZBTarget", kSource, __LINE__);
    if (GetExecBehavior()) {
        Report(__LINE__, kDWarnInternal) << "ZBContext already has Exec SubSystem!!!";
        throw ZBExcept(mgArgErr, "THROW ZBContext::Init() ZBContext already has exec subsystem", kSource, __LINE__);
    }
    m_binding->Init(this);
    TargetExecBehavior* holder = target->IExecSubSystem(this, execArg, m_binding);
    if (holder)
        holder->AddRef();
    try {
        SetTargetExecBehavior(&holder, behaviorArg);
    } catch (...) {
        const MgErr code = ConvertCurrentException().err();
        TargetExecBehavior* none = nullptr;
        SetTargetExecBehavior(&none, 0);
        if (holder)
            holder->Release();
        throw ZBExcept(code, "RE-THROW ZBContext::Init() Failed to Initializing ZBContext", kSource, __LINE__);
    }
    if (holder)
        holder->Release();
    return mgNoErr;
}

MgErr ZBContext::SetTargetExecBehavior(TargetExecBehavior** holder, int32_t behaviorArg) {
    TargetExecBehavior* const next = holder ? *holder : nullptr;
    TargetExecBehavior* const current = GetExecBehavior();
    if (next == current)
        return mgNoErr;
    MgErr result = mgNoErr;
    ContextServices const& services = GetContextServices();
    const bool busy = services.anyVIActive && services.anyVIActive(this);
    if (current) {
        try {
            current->Uninitialize();
        } catch (ZBExcept const&) {
        }
    }
    if (busy) {
        if (WIsAtRootLevel()) {
            ResetActiveVIs(0);
        } else {
            WEvent event = {};
            event.what = kContextEvent;
            event.who = wAPPWIND;
            event.data[0] = kContextEventBehaviorReplaced;
            event.data[1] = reinterpret_cast<intptr_t>(this);
            const MgErr err = services.postEventNested ? services.postEventNested(&event, 1, 1, 0)
                                                       : WPostEventInLoop(&event, 1, 0);
            result = err == mgNoErr ? kContextPostedErr : err;
        }
    }
    // The exchange: forwarders that took the old one keep it until they are done.
    TargetExecBehavior* old = nullptr;
    if (next)
        next->AddRef();
    {
        std::lock_guard<std::mutex> lock(m_behaviorLock);
        old = std::exchange(m_execBehavior, next);
    }
    if (old) {
        try {
            old->Release();
        } catch (ZBExcept const&) {
        }
    }
    if (!next)
        return result;
    static constexpr char kInitFailed[] =
        "THROW ZBContext::SetTargetExecBehavior() :: Error initializing Exec Sub System of the target";
    try {
        const MgErr init = next->Initialize(this, 0, behaviorArg);
        if (init != mgNoErr && init != kContextPostedErr)
            throw ZBExcept(init, kInitFailed, kSource, __LINE__);
        // A posted replacement stays reported as pending.
        if (init != mgNoErr || result == mgNoErr)
            result = init;
    } catch (ZBExcept const& e) {
        const MgErr code = e.err();
        next->Uninitialize();
        {
            std::lock_guard<std::mutex> lock(m_behaviorLock);
            m_execBehavior = nullptr;
        }
        next->Release();
        throw ZBExcept(code, kInitFailed, kSource, __LINE__);
    }
    return result;
}

MgErr ZBContext::ResetActiveVIs(int32_t arg) {
    auto const reset = GetContextServices().resetActiveVIs;
    return reset ? reset(this, arg) : mgNoErr;
}

MgErr ZBContext::OpenInstrument(Path_t*** pathp, VirtualInstrument** vip, int32_t flags, void*) {
    if (vip)
        *vip = nullptr;
    if (!pathp) {
        Report(__LINE__, kDWarn)
            << "OpenInstrument no longer supports prompting for the VI to open. The caller must provide the path.";
        return 1;
    }
    // The caller's variable is null afterwards whatever the outcome.
    Path_t** path = *pathp;
    *pathp = nullptr;
    if (m_stateFlags & (kStateVIsClosed | kStateMarkedForDestruction)) {
        Report(__LINE__, kDPrintf) << this << " is being deleted. Can not load any VIs into this ZBContext";
        FDestroyPath(&path);
        return 42;
    }
    if (auto const open = GetContextServices().openInstrument)
        return open(this, path, vip, flags);
    FDestroyPath(&path);
    return 53;
}

MgErr ZBContext::InitRemoteDebugProtocol() {
    if (!IsActive())
        return kContextNotActiveErr;
    auto const start = GetContextServices().rdStart;
    if (!start)
        return mgNoErr;
    const MgErr err = start(this, m_config.debugServerEnabled, &m_rdProtocol);
    if (err != mgNoErr) {
        if (auto const rdDelete = GetContextServices().rdDelete; rdDelete && m_rdProtocol)
            rdDelete(m_rdProtocol);
        m_rdProtocol = nullptr;
        m_config.debugServerEnabled = 0;
    }
    return err;
}

int32_t ZBContext::InitRemoteDebugProtocolProc(intptr_t context, intptr_t, intptr_t, intptr_t) {
    auto* const c = reinterpret_cast<ZBContext*>(context);
    return c && ZBContextIsValid(c) ? c->InitRemoteDebugProtocol() : mgNoErr;
}

MgErr ZBContext::UnInit() {
    MarkNoAppRefs(2);
    if (auto const destroyed = GetContextServices().contextBeingDestroyed)
        destroyed(this);
    DisposeTagData();
    if (ZBTarget* target = GetZBTarget())
        target->UnRegister(this);
    CleanUpTestSet(this);
    if (m_firstVI || m_firstTestSetVI)
        Report(__LINE__, kDWarn) << "During destruction, VIs still loaded in context " << NameText(m_name).c_str();
    if (m_cfg)
        m_cfg->RemoveRef();
    m_cfg = nullptr;
    TargetExecBehavior* none = nullptr;
    SetTargetExecBehavior(&none, 0);
    if (m_binding)
        m_binding->ReleaseRef();
    m_binding = nullptr;
    WPurgeEvents(PurgeZBContextEvents, reinterpret_cast<intptr_t>(this));
    return mgNoErr;
}

void ZBContext::DisposeTagData() {
    if (m_tagData) {
        if (auto const deleteTable = GetContextServices().deleteTagDataTable)
            deleteTable(m_tagData);
        m_tagData = nullptr;
    }
}

MgErr ZBContext::MakeTagData() {
    if (m_tagData)
        return mgNoErr;
    auto const make = GetContextServices().newTagDataTable;
    m_tagData = make ? make() : nullptr;
    return m_tagData ? mgNoErr : mFullErr;
}

MgErr ZBContext::AddedTo(ZBProcess* process) {
    process->AddRef();
    m_owner = process;
    return mgNoErr;
}

MgErr ZBContext::RemovedFrom(ZBProcess*) {
    if (!m_owner) {
        Report(__LINE__, kDPrintf) << "This ZBContext was never Loaded under this ZBProcess";
        return mgNoErr;
    }
    ZBProcess* const owner = std::exchange(m_owner, nullptr);
    owner->ReleaseRef();
    return mgNoErr;
}

// Reference counts -------------------------------------------------------------------------

int32_t ZBContext::AddRef() {
    ++m_RefCnt;
    if (gNitPickCntxtRefs)
        Report(__LINE__, kDPrintf) << "*---: " << NameText(m_name).c_str() << "::AddRef() to new m_RefCnt = "
                                   << m_RefCnt;
    return m_RefCnt;
}

int32_t ZBContext::ReleaseRef() {
    if (m_RefCnt > 0)
        --m_RefCnt;
    if (gNitPickCntxtRefs)
        Report(__LINE__, kDPrintf) << "*---: " << NameText(m_name).c_str() << "::ReleaseRef() to new m_RefCnt = "
                                   << m_RefCnt;
    if (TotalRefCnt() != 0)
        return m_RefCnt;
    MarkNoAppRefs(1);
    ContextCloseOpScope scope(true, 1, 1, 0);
    if (!(m_stateFlags & kStateVIsClosed)) {
        MarkNoAppRefs(0);
        if (auto const close = GetContextServices().closeContextVIs)
            close(this, 0, 1, 0, 1, 0);
    }
    DelayContextUnInit();
    return 0;
}

int32_t ZBContext::AddAppServerIncDecMethodRefCount() {
    if (IsMarkedForDestruction()) {
        Report(__LINE__, kDPrintf) << NameText(m_name).c_str()
                                   << " is marked for destruction hence can not increment IncDecMethodRefCnt";
        return m_appServerIncDecMethodRefCnt;
    }
    ++m_appServerIncDecMethodRefCnt;
    if (gNitPickCntxtRefs)
        Report(__LINE__, kDPrintf) << "*--- " << NameText(m_name).c_str()
                                   << "::AddAppServerIncDecMethodRefCount to new m_AppServerIncDecMethodRefCnt count="
                                   << m_appServerIncDecMethodRefCnt;
    return m_appServerIncDecMethodRefCnt;
}

int32_t ZBContext::ReleaseAppServerIncDecMethodRefCount() {
    if (IsMarkedForDestruction())
        return 0;
    if (m_appServerIncDecMethodRefCnt == 0) {
        Report(__LINE__, kDWarn) << "App Server Ref Cnt < 0";
        return 0;
    }
    --m_appServerIncDecMethodRefCnt;
    if (gNitPickCntxtRefs)
        Report(__LINE__, kDPrintf)
            << "*--- " << NameText(m_name).c_str()
            << "::ReleaseAppServerIncDecMethodRefCount. to new m_AppServerIncDecMethodRefCnt count="
            << m_appServerIncDecMethodRefCnt;
    const int32_t count = m_appServerIncDecMethodRefCnt;
    if (count == 0)
        Purge();
    return count;
}

int32_t ZBContext::TotalRefCnt() const {
    const int32_t total = m_RefCnt + m_appServerIncDecMethodRefCnt + GetAppRefCount();
    if (gNitPickCntxtRefs)
        Report(__LINE__, kDPrintf) << "*--- " << NameText(m_name).c_str() << "::TotalRefCnt=" << total
                                   << " = m_RefCnt=" << m_RefCnt
                                   << " + AppServerIncDecRefMethodCount=" << m_appServerIncDecMethodRefCnt
                                   << " + AppRefCount=" << GetAppRefCount();
    return total;
}

void ZBContext::Purge() {
    const bool unreferenced = TotalRefCnt() == 0;
    if (gNitPickCntxtRefs)
        Report(__LINE__, kDPrintf) << "*--- " << NameText(m_name).c_str() << "::Purge() "
                                   << (unreferenced ? "YES" : "NO");
    if (!unreferenced)
        return;
    AddRef();
    const intptr_t self = reinterpret_cast<intptr_t>(this);
    auto const post = GetContextServices().postUserProc;
    if (post)
        post(PostedCloseZBContext, 0, 0, self, 0, 0, 0, 1, nullptr);
    else
        WPostProc(PostedCloseZBContext, 0, 0, self, 0, 0, 0, nullptr);
}

int32_t ZBContext::PostedCloseZBContext(intptr_t context, intptr_t force, intptr_t noOp, intptr_t) {
    auto* const c = reinterpret_cast<ZBContext*>(context);
    if (!ZBContextIsValid(c))
        return 0;
    if (noOp)
        return static_cast<int32_t>(context);
    if (force && c->TotalRefCnt() > 1)
        Report(__LINE__, kDWarn) << "Force delete on " << static_cast<ZBContext const*>(c) << " is not implemented yet";
    return c->ReleaseRef();
}

void ZBContext::MarkNoAppRefs(int32_t which) {
    if (which == 0 || which == 2)
        m_stateFlags |= kStateVIsClosed;
    if (which == 1 || which == 2) {
        Report(__LINE__, kDPrintf) << "*--- Marking " << NameText(m_name).c_str() << " to prevent further apprefs";
        m_stateFlags |= kStateMarkedForDestruction;
    }
}

void ZBContext::UnmarkNoAppRefs(int32_t which) {
    if (which == 0 || which == 2)
        m_stateFlags &= ~uint32_t{kStateVIsClosed};
    if (which == 1 || which == 2)
        Report(__LINE__, kDWarn) << "Cannot enable getting an app ref. Once this is turned off, it stays off.";
}

MgErr ZBContext::DelayContextUnInit() {
    if (!CloseOpInProgress())
        Report(__LINE__, kDWarn) << "ZBContext::DelayContextUnInit : We shoud have been within close operation";
    if (m_queued)
        return mgNoErr;
    try {
        gCtxtQueue.push_back(this);
    } catch (...) {
        Report(__LINE__, kDAbort) << "ZBContext::DelayContextUnInit failed " << int32_t{mFullErr};
        return mFullErr;
    }
    m_queued = true;
    return mgNoErr;
}

MgErr ZBContext::ProcessDelayedUnInits() {
    ContextCloseOpScope scope(!gCtxtQueue.empty(), 1, 0, 0);
    MgErr result = mgNoErr;
    for (std::size_t n = gCtxtQueue.size(); n > 0 && !gCtxtQueue.empty(); --n) {
        ZBContext* const context = gCtxtQueue.front();
        gCtxtQueue.pop_front();
        if (!ZBContextIsValid(context)) {
            Report(__LINE__, kDWarnInternal) << "Someone killed this ctxt early.";
            continue;
        }
        context->m_queued = false;
        if (context->m_RefCnt != 0)
            continue;
        const MgErr err = context->UnInit();
        if (result == mgNoErr)
            result = err;
        delete context;
    }
    return result;
}

// Hierarchy and identity -------------------------------------------------------------------

ZBTarget* ZBContext::GetZBTarget() const {
    return m_owner ? m_owner->GetZBTarget() : nullptr;
}

CompNode* ZBContext::GetCompNode() const {
    return m_owner ? m_owner->GetParent() : nullptr;
}

void ZBContext::SetBinding(ZBContextBindingHolder& binding) {
    if (!binding || binding.get() == m_binding)
        return;
    ZBContextBinding* const old = m_binding;
    m_binding = binding.release();
    m_binding->AddRef();
    if (old)
        old->ReleaseRef();
}

void ZBContext::SetGuid(GUID const* guid) {
    if (guid)
        m_guid = *guid;
}

MgErr ZBContext::SetName(unsigned char const* name) {
    if (!name || PStrCmp(name, m_name) == 0)
        return name ? mgNoErr : mgArgErr;
    if (FindSibling(name)) {
        Report(__LINE__, kDPrintf) << "Sibling ZBContext with the same name exist";
        return mgArgErr;
    }
    const MgErr err = BuildDefaultServiceName(name);
    if (err != mgNoErr)
        return err;
    PStrCpy(m_name, name);
    return mgNoErr;
}

void ZBContext::GetPath(Path_t*** path) const {
    CompNode* const node = GetCompNode();
    ZBSystem* const system = node ? node->GetParent() : nullptr;
    unsigned char const* names[] = {system ? system->Name() : nullptr, node ? node->Name() : nullptr,
                                    m_owner ? m_owner->Name() : nullptr, m_name};
    std::size_t first = 0;
    while (first < 3 && (!names[first] || names[first][0] == 0))
        ++first;
    Path_t** p = FEmptyPath(nullptr);
    bool ok = p && FSetPathType(p, 0) == mgNoErr;
    for (std::size_t i = first; ok && i < 4; ++i)
        ok = FAppendName(p, names[i]) == mgNoErr;
    if (!ok) {
        FDisposePath(p);
        throw ZBExcept(mFullErr, nullptr, kSource, __LINE__);
    }
    if (path) {
        FDisposePath(*path);
        *path = p;
    } else {
        FDisposePath(p);
    }
}

int32_t ZBContext::GetTargetKind() const {
    return GetZBTarget()->GetTargetKind();
}

int32_t ZBContext::CanBeCalledFromProxyVI(ZBContext* caller) {
    return GetZBTarget()->CanTargetAppBeCalledFromProxyVI(caller);
}

MgErr ZBContext::GoOnline(int32_t a, int32_t b) {
    return GetZBTarget()->GoOnline(this, a, b);
}

bool ZBContext::IsOnLine() const {
    return m_binding && m_binding->GetZBContextOnLineState() == kZBContextOnLine;
}

ZBContext* ZBContext::FindSibling(unsigned char const* name) const {
    ZBContext* const found = m_owner ? m_owner->FindZBContext(name) : nullptr;
    return found != this ? found : nullptr;
}

bool ZBContext::ContainsVI(VirtualInstrument* vi) const {
    if (!vi)
        return false;
    if (vi == m_firstTestSetVI)
        return true;
    auto const next = GetContextServices().nextVI;
    for (VirtualInstrument* v = m_firstVI; v; v = next ? next(v) : nullptr)
        if (v == vi)
            return true;
    return false;
}

bool ZBContext::IsActive() const {
    auto const hosted = GetContextServices().isHostedClient;
    return m_forcedActive != 0 || !(hosted && hosted());
}

void ZBContext::SuppressLibFinishPartialLoadRefeeLoading(int32_t on) {
    m_suppressLibFinishPartialLoadRefeeLoading += on ? 1 : -1;
    if (m_suppressLibFinishPartialLoadRefeeLoading < 0)
        Report(__LINE__, kDWarn) << "m_suppressLibFinishPartialLoadRefeeLoading has gone negative on "
                                 << static_cast<ZBContext const*>(this);
}

// Configuration ----------------------------------------------------------------------------

MgErr ZBContext::CfgGetDefault(int32_t type, unsigned char const* key, void* value) {
    return m_cfg ? m_cfg->CfgGetDefault(type, key, value) : MgErr{kCfgNoValueErr};
}

MgErr ZBContext::CfgWrite(int32_t type, unsigned char const* key, void const* value, int32_t inMemory) {
    return m_cfg ? m_cfg->CfgWrite(type, key, value, inMemory) : MgErr{kCfgNoValueErr};
}

MgErr ZBContext::CfgRemove(int32_t type, unsigned char const* key, int32_t inMemory) {
    return m_cfg ? m_cfg->CfgRemove(type, key, inMemory) : MgErr{kCfgNoValueErr};
}

MgErr ZBContext::CfgGetPrefFilePath(Path_t*** path) {
    return m_cfg ? m_cfg->CfgGetPrefFilePath(path) : MgErr{kCfgNoValueErr};
}

MgErr ZBContext::CfgGetHostPrefsSection(LStr*** section) {
    return m_cfg ? m_cfg->CfgGetHostPrefsSection(section) : MgErr{kCfgNoValueErr};
}

MgErr ZBContext::SetCfgAccess(CfgAccess* cfg) {
    if (cfg)
        cfg->AddRef();
    if (m_cfg)
        m_cfg->RemoveRef();
    m_cfg = cfg;
    return mgNoErr;
}

void ZBContext::LoadConfigEntries() {
    m_config.Load([this](int32_t type, unsigned char const* key, void* out) { return CfgGetDefault(type, key, out); },
                  gContextConfigDefaults);
}

// Events and debug text --------------------------------------------------------------------

int32_t PurgeZBContextEvents(WEvent const* event, intptr_t context) {
    return (event->what == kContextEvent || event->what == -kContextEvent) &&
           (event->data[0] == kContextEventBehaviorReplaced || event->data[0] == kContextEventGoOnline) &&
           event->data[1] == context;
}

DebugStream& operator<<(DebugStream& s, ZBContext const* context) {
    s << "[ZBContext \"";
    if (!context)
        return s << "\" (NULL)]";
    s << NameText(context->GetName()).c_str() << "\" (";
    AppendAddress(s, context);
    return s << ")]";
}

void ZBContextText(ZBContext const* context, unsigned char* text) {
    if (!context) {
        PStrCpy(text, reinterpret_cast<unsigned char const*>("\x11" "None [0x00000000]"));
        return;
    }
    PPrintf(text, reinterpret_cast<unsigned char const*>("%p [0x%08lx]"), context->GetName(),
            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(context)));
}

// The application file -----------------------------------------------------------------------

MgErr ZBContext::SetDefaultDirPathAndRF(Path_t** path, int32_t rf) {
    FDestroyPath(&m_defaultDirPath);
    m_defaultRF = 0;
    const bool hasPath = path != nullptr;
    const bool hasRF = rf > 0;
    if (!hasPath && !hasRF)
        return mgNoErr;
    if (hasPath != hasRF) {
        Report(__LINE__, kDWarn) << "provided only one of path and rf " << path;
        return mgArgErr;
    }
    m_defaultDirPath = path;
    if (FPathToPath(&m_defaultDirPath) != mgNoErr) {
        m_defaultDirPath = nullptr;
        return mFullErr;
    }
    m_defaultRF = rf;
    return mgNoErr;
}

MgErr ZBContext::CopyDefaultDirPathAndRF(ZBContext const* from) {
    if (from == this)
        return mgNoErr;
    return from ? SetDefaultDirPathAndRF(from->m_defaultDirPath, from->m_defaultRF) : SetDefaultDirPathAndRF(nullptr, 0);
}

MgErr ZBContext::GetDefaultDirPath(Path_t*** path) const {
    if (!path)
        return mgArgErr;
    if (!m_defaultDirPath) {
        FDestroyPath(path);
        return mgNoErr;
    }
    if (*path)
        return FPathCpy(*path, m_defaultDirPath);
    *path = m_defaultDirPath;
    return FPathToPath(path);
}
