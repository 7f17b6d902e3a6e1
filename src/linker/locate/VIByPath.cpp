/*
 * Finds a VI in memory or loads it from its file, and tidies up the load state afterwards.
 * LoadVIByPath is the outer entry: it defers VI calls, sets up a load state, looks in memory and
 * otherwise calls FindOrLoadVIByPath, then handles templates and cancellation. The two share the
 * load state, whose search result and cancelled mark carry the outcome beside the error code. The
 * searching, loading and alert work runs through gVILoadHooks, and each hook is tested for null
 * before use.
 */
#include "linker/locate/VIByPath.h"

#include <optional>

#include "context/dirchain/ShellServices.h"
#include "exec/kernel/PriorityInheritance.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/vilife/VIPurge.h"
#include "linker/vilife/VIUntitledNames.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "vi/LinkIdentity.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";
namespace {
constexpr char kModule[] = "linker/VIByPath";
// The alert shown when a template is opened as a VI: string 13 of list 14545.
constexpr int32_t kTemplateAlertList = 14545;
constexpr int32_t kTemplateAlertString = 13;
constexpr int32_t kTemplateAlertCode = 53;
constexpr int32_t kOpenAsVIFlag = 0x1;
// The bit of flag word 2 that kLoadClearVIFlag800 clears.
constexpr uint32_t kVIFlags2Bit800 = 0x800;

// Template modes (gTemplate of the shell).
enum : int32_t { kTemplateNone = 0, kTemplateRefused = 1, kTemplateOpened = 2, kTemplateAsked = 3 };

int32_t TemplateMode() {
    auto const get = gVILoadHooks.getTemplateMode.load();
    return get ? get() : kTemplateNone;
}

void SetTemplateMode(int32_t mode) {
    if (auto const set = gVILoadHooks.setTemplateMode.load())
        set(mode);
}

void CloseUnlessKept(LoadState* ls, RsrcFile_t*& file) {
    // With kLoadKeepResFile the file stays open, yet the caller's variable is cleared in both
    // cases, so it cannot be closed twice through it.
    if (file && !(ls->Flags() & kLoadKeepResFile))
        CloseLoadResFile(nullptr, file);
    file = nullptr;
}

void ShowTemplateAlert() {
    auto const alert = gVILoadHooks.oneButtonAlert.load();
    RsrcFile_t* const file = ShellAppResFile();
    unsigned char text[256] = {};
    // Without the hook, the application's resource file or the string, no alert appears.
    if (alert && file && RGetIndString(file, text, kTemplateAlertList, kTemplateAlertString) == mgNoErr)
        alert(kTemplateAlertCode, text);
}

// DeferVICalls held for a scope.
class DeferVICallsGuard {
public:
    // Begin and end are paired by scope, so the early returns of a function cannot leave the calls
    // deferred.
    DeferVICallsGuard() { Call(1); }
    ~DeferVICallsGuard() { Call(0); }
    DeferVICallsGuard(DeferVICallsGuard const&) = delete;
    DeferVICallsGuard& operator=(DeferVICallsGuard const&) = delete;

private:
    static void Call(int32_t begin) {
        if (auto const defer = gVILoadHooks.deferVICalls.load())
            defer(begin);
    }
};

// The global load state with its flags replaced for a scope, or a new one.
class LoadStateForCall {
public:
    LoadStateForCall(LinkIdentity const& id, int32_t flags) : m_ls(gLoadState) {
        // Inside a running load only the flag word is swapped; the failed files and the search
        // result stay shared with that load.
        if (m_ls) {
            m_savedFlags = m_ls->Flags();
            m_ls->SetFlagWord(static_cast<uint32_t>(flags));
        } else {
            m_temp.emplace(id, flags);
            m_ls = m_temp->get();
        }
    }
    ~LoadStateForCall() {
        // An engaged m_temp means the state belongs to this object and ends with it, so there are
        // no outer flags to restore.
        if (!m_temp)
            m_ls->SetFlagWord(m_savedFlags);
    }
    LoadStateForCall(LoadStateForCall const&) = delete;
    LoadStateForCall& operator=(LoadStateForCall const&) = delete;

    LoadState* get() const { return m_ls; }

private:
    LoadState* m_ls;
    uint32_t m_savedFlags = 0;
    std::optional<TempLoadState> m_temp;
};
}  // namespace

// Works in a fixed order: locate the file, refuse a path that already failed in this load, look
// for the VI in memory, then load. After the file is found, each way out passes through
// CloseUnlessKept.
MgErr FindOrLoadVIByPath(LinkIdentity* id, uint32_t fileType, LoadState* ls, VirtualInstrument** vi,
                         RsrcFile_t* file, int32_t value) {
    if (vi)
        *vi = nullptr;
    if (!id || !ls)
        return mgArgErr;
    ls->SetSearchResult(0);
    if (file && !(ls->Flags() & kLoadKeepResFile))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "why are we using this combination";
    Path_t** const asked = id->GetPath();
    // A relative path is refused even with an open file; without one the path must be absolute,
    // since the search starts from it.
    if (FIsAPathOfType(asked, fRelPath) || (!file && !FIsAbsPath(asked)))
        return fnfErr;
    // A file given by the caller skips the search and counts as found elsewhere, so a load from it
    // does not report the VI as found at its path.
    int32_t result = kSearchFoundElsewhere;
    if (!file) {
        auto const find = gVILoadHooks.findVIFile.load();
        // Without a finder the result is kSearchNotYet, which ends as fnfErr below.
        result = find ? find(id, fileType, ls, &file) : kSearchNotYet;
        if (result != kSearchFoundAtPath && result != kSearchFoundElsewhere) {
            ls->SetSearchResult(result);
            // Only cancelling and declining yield kLoadDeclinedErr, and the cancelled mark tells
            // the two apart.
            if (result != kSearchCancelled && result != kSearchDeclined)
                return fnfErr;
            ls->SetCancelled(result == kSearchCancelled ? 1 : 0);
            return kLoadDeclinedErr;
        }
    }
    // Tested after the search, because the finder receives id and may have changed its path.
    if (ls->FailedFiles().Contains(id->GetPath())) {
        CloseUnlessKept(ls, file);
        return kLoadFailedBeforeErr;
    }
    VirtualInstrument* found = FindRealVIByLinkIdentity(*id);
    if (!found)
        found = FindVIByIdentity(*id);
    if (found) {
        // For a VI in memory the result comes from comparing paths, replacing what the search
        // found.
        ls->SetSearchResult(FPathCmp(id->GetPath(), found->Identity().GetPath()) == 0 ? kSearchFoundAtPath
                                                                                      : kSearchFoundElsewhere);
        CloseUnlessKept(ls, file);
        if (VILinkObj* const obj = found->GetLinkObj())
            obj->Resolve(ls);
        if (vi)
            *vi = found;
        return mgNoErr;
    }
    if (!file)
        return fnfErr;
    VirtualInstrument* loaded = nullptr;
    auto const load = gVILoadHooks.loadInstrument.load();
    // The loader gets the address of file, so CloseUnlessKept below acts on whatever the loader
    // leaves there.
    MgErr const err = load ? load(*id, &file, ls, &loaded, value) : kLoaderMissingErr;
    // Records a missing loader too. The next request for this path under the same state then ends
    // with kLoadFailedBeforeErr instead of loading again.
    if (err)
        ls->FailedFiles().AddFile(id->GetPath());
    // Set only now because the loader works with the same state and may have changed the result.
    ls->SetSearchResult(result);
    if (vi)
        *vi = loaded;
    CloseUnlessKept(ls, file);
    return err;
}

bool LoadVIByPath(LinkIdentity const& id, VirtualInstrument** vi, int32_t flags, int32_t* foundAtPath, MgErr* err,
                  RsrcFile_t* file, int32_t value) {
    // Destruction runs in reverse order: the load state is restored or released first, and only
    // then does the deferral end.
    DeferVICallsGuard const deferred;
    LoadStateForCall const state(id, flags);
    LoadState* const ls = state.get();
    VirtualInstrument* result = nullptr;
    MgErr error = mgNoErr;
    if (foundAtPath)
        *foundAtPath = 0;
    if (VirtualInstrument* const inMemory = FindRealVIByLinkIdentity(id)) {
        result = inMemory;
        // A VI in memory counts as found at its path without a comparison of paths.
        if (foundAtPath)
            *foundAtPath = 1;
        if ((flags & kOpenAsVIFlag) && inMemory->IsTemplate() && TemplateMode() != kTemplateRefused)
            ShowTemplateAlert();
    } else {
        // The search may rewrite the identity, and the caller's is const.
        LinkIdentity copy = id;
        VirtualInstrument* loaded = nullptr;
        error = FindOrLoadVIByPath(&copy, kVIFileType, ls, &loaded, file, value);
        if (error == mgNoErr) {
            result = loaded;
            if (foundAtPath && ls->SearchResult() == kSearchFoundAtPath)
                *foundAtPath = 1;
            // A template loaded in mode kTemplateAsked (3) moves the mode to kTemplateOpened (2);
            // unless the load was cancelled, the block below then renames the templates and resets
            // the mode to kTemplateNone (0).
            if (result && TemplateMode() == kTemplateAsked && result->IsTemplate())
                SetTemplateMode(kTemplateOpened);
        }
        if (result && !ls->Cancelled()) {
            if (TemplateMode() == kTemplateOpened) {
                RenameTemplates(id.GetContext());
                SetTemplateMode(kTemplateNone);
            }
            MarkCallersChanged(result);
        } else if (result) {
            // After a cancelled load the VI is discarded, so the caller gets null and false even
            // though the load itself succeeded.
            DisposeVIAndLinkObj(result, 1);
            result = nullptr;
            PurgeTestSet(nullptr);
        }
    }
    if (result && (ls->Flags() & kLoadClearVIFlag800))
        result->SetVIFlags2(result->GetVIFlags2() & ~kVIFlags2Bit800);
    if (vi)
        *vi = result;
    if (err)
        *err = error;
    return result != nullptr;
}

void CloseLoadResFile(VirtualInstrument* vi, RsrcFile_t* file) {
    if (file)
        RCloseFile(file);
    if (vi)
        vi->DropResourceReader();
    if (gLoadState)
        gLoadState->SetCurResFile(nullptr, nullptr);
}

// Looks through the link objects that refer to the VI for one with the VI's own identity. A null
// VI or one without a link object gives false.
bool IsReferencedBySameIdentity(VirtualInstrument* vi) {
    VILinkObj* const obj = vi ? vi->GetLinkObj() : nullptr;
    if (!obj)
        return false;
    for (LinkRef* ref : obj->GetRefdBy()) {
        LinkObj* const refer = ref ? ref->GetRefer() : nullptr;
        if (!refer)
            continue;
        uint32_t const type = refer->GetType();
        // VI kinds count through inheritance, data spaces and heaps only by their exact type.
        bool const kind = refer->InheritsFrom(kLinkObjVI) || type == kLinkObjDataSpace || type == kLinkObjHeap;
        if (kind && refer->Identity().Compare(vi->Identity()) == 0)
            return true;
    }
    return false;
}
