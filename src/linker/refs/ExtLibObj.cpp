#include "linker/refs/ExtLibObj.h"

#include <cstring>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "exec/extfunc/ExtFuncLinkerName.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/locate/CodeLibraries.h"
#include "linker/refs/ExtLibLocator.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "manager/app/ExternalCode.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {
constexpr char kModule[] = "linker/linker";

bool IsWildcarded(unsigned char const* name) {
    return name && name[0] > 2 && name[name[0] - 1] == '.' && name[name[0]] == '*';
}

bool IgnoresUnresolvedLibraries(LinkIdentity const& id) {
    ZBContext* const context = id.GetContext();
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    return target && target->IgnoreUnresolvedDLLRef(context);
}

// Patches again every other reference to the library.
void RepatchOthers(LinkObj* library, LinkRef* except) {
    LinkRefList const& refs = library->GetRefdBy();
    std::vector<LinkRef*> const copy(refs.begin(), refs.begin() + refs.Size());
    for (LinkRef* ref : copy)
        if (ref != except)
            ref->Patch(library);
}

MgErr LinkFunctionToLibrary(LinkObj* function, LinkObj* library) {
    if (!function || !library)
        return mgArgErr;
    MgErr err = mgNoErr;
    LinkRef* const ref = NewExtFuncToLibRef(&err, library->Identity(), function);
    if (ref && !ref->GetRefee())
        err = ref->Patch(library);
    return err;
}
}  // namespace

ExtLibObj::ExtLibObj(LinkIdentity const& id, MODULE_ID library) : LinkObj(id), m_libHandle(library) {}

ExtLibObj::~ExtLibObj() {
    UnloadExternalLibrary(m_libHandle);
}

bool ExtLibObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjExtLib, code);
}

bool ExtLibObj::EnsureValidated() {
    if (HasDynFlags(kExtLibValidated))
        return true;
    m_libHandle = m_libHandle ? ValidateExternalLibrary(m_libHandle) : nullptr;
    if (!m_libHandle)
        return false;
    SetDynFlags(kExtLibValidated);
    return true;
}

LinkObj* FindOrLoadExtLib(MgErr* err, LinkIdentity const& id, LoadState* ls) {
    MgErr local = mgNoErr;
    MgErr& error = err ? *err : local;
    if (IsWildcarded(id.GetSimpleName()))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Wildcarded names are not supported in ExtLibObj";
    ExtLibLocator locator(id, ls);
    error = locator.LocateFile();
    MODULE_ID library = error == mgNoErr ? locator.GetLib() : nullptr;
    LinkIdentity found = error == mgNoErr ? locator.Identity() : id;
    if (error != mgNoErr && IgnoresUnresolvedLibraries(id)) {
        error = mgNoErr;
        found = id;
    }
    if (error != mgNoErr) {
        UnloadExternalLibrary(library);
        return nullptr;
    }
    auto* obj = new ExtLibObj(found, library);
    error = LinkObj::CompleteCreation(obj, ls);
    return obj;
}

ExtFuncToLibRef::ExtFuncToLibRef(LinkIdentity const& library, ExtFuncLinkObj* function)
    : LinkRef(library, function), m_function(function) {}

bool ExtFuncToLibRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefExtFuncToLib || LinkRef::InheritsFrom(code);
}

LinkObj* ExtFuncToLibRef::GetRefer() const {
    return m_function;
}

LinkObj* ExtFuncToLibRef::GetRefee() const {
    return m_library;
}

LinkRefSaveInfo* ExtFuncToLibRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    if (err)
        *err = mgArgErr;
    return nullptr;
}

int32_t ExtFuncToLibRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    if (!candidate || !candidate->InheritsFrom(kLinkObjExtLib))
        return kLinkRefNoMatch;
    return LinkRef::LinkObjMatch(candidate, ls);
}

MgErr ExtFuncToLibRef::UpdateNameCore(LinkIdentity const& newIdent, int32_t follow) {
    unsigned char function[256] = {};
    unsigned char rebuilt[256] = {};
    int32_t callConv = 0;
    bool const wildcard = ParseExtFuncLinkerName(m_function->Identity().GetSimpleName(), nullptr, function, &callConv);
    if (newIdent.GetSimpleName() &&
        MakeExtFuncLinkerName(rebuilt, newIdent.GetSimpleName(), function, wildcard, callConv) == mgNoErr) {
        LinkIdentity const renamed(rebuilt, newIdent.GetContext(), newIdent.GetPath(), LinkIdentity::kArchiveUnknown);
        if (renamed.CompareWithPath(m_function->Identity()) != 0)
            m_function->UpdateName(renamed, static_cast<LinkObj::ReferAction>(follow == 0 ? 2 : 1));
    }
    return LinkRef::UpdateNameCore(newIdent, follow);
}

MgErr ExtFuncToLibRef::PatchCore(LinkObj* refee) {
    MgErr const err = LinkRef::PatchCore(refee);
    if (err != mgNoErr)
        return err;
    m_library = refee && refee->InheritsFrom(kLinkObjExtLib) ? static_cast<ExtLibObj*>(refee) : nullptr;
    MODULE_ID handle = nullptr;
    void* address = nullptr;
    if (m_library) {
        CheckLinkErrs(m_library);
        UpdateNameAndResolve(m_library->Identity(), 1);
        unsigned char function[256] = {};
        int32_t callConv = 0;
        ParseExtFuncLinkerName(m_function->Identity().GetSimpleName(), nullptr, function, &callConv);
        MODULE_ID const before = m_library->GetLibHandle();
        if (callConv == 0 || m_library->EnsureValidated()) {
            handle = m_library->GetLibHandle();
            char name[256] = {};
            std::memcpy(name, function + 1, function[0]);
            if (handle)
                FindExternalSymbol(name, &handle, &address);
        } else {
            SetFlags(kLinkRefBad);
            // The failed validation unloaded the library: the functions bound
            // to it before let go of their addresses.
            if (before && !m_library->GetLibHandle())
                RepatchOthers(m_library, this);
        }
    }
    m_function->SetLibHandle(reinterpret_cast<uintptr_t>(handle));
    m_function->SetFuncAddr(reinterpret_cast<uintptr_t>(address));
    LinkRefList const& referrers = m_function->GetRefdBy();
    std::vector<LinkRef*> const copy(referrers.begin(), referrers.begin() + referrers.Size());
    for (LinkRef* ref : copy)
        ref->Patch(m_function);
    return mgNoErr;
}

MgErr ExtFuncToLibRef::LoadRefeeInternal(LoadState* ls) {
    MgErr err = mgNoErr;
    LinkObj* const library = FindOrLoadExtLib(&err, Identity(), ls);
    if (library && err == mgNoErr)
        err = Patch(library);
    return err;
}

LinkRef* NewExtFuncToLibRef(MgErr* err, LinkIdentity const& library, LinkObj* function) {
    MgErr local = mgNoErr;
    MgErr& error = err ? *err : local;
    if (!function || !function->InheritsFrom(kLinkObjExtFunc)) {
        error = mgArgErr;
        return nullptr;
    }
    auto* ref = new ExtFuncToLibRef(library, static_cast<ExtFuncLinkObj*>(function));
    error = LinkRef::CompleteCreation(ref, nullptr, 0);
    return ref;
}

void InstallExtLibHooks() {
    gExtLibHooks.newExtLibLinkObj.store(FindOrLoadExtLib);
    gExtLibHooks.linkFuncToLib.store(LinkFunctionToLibrary);
}
