/*
 * Loads a VI by path or by name, runs it when the flags or its own setting ask for that, and
 * arranges what happens when the run ends. OpenInstrumentByPath checks the file's type, loads
 * under a TemplateScope and hands the VI to Run. Run registers the VI under a number and sets a
 * clean-up procedure with it, which later trades the number for the VI and passes that to
 * CleanupRemovePurgeability or CleanupCloseVI.
 */
#include "panel/load/VIOpenByPath.h"

#include <map>
#include <mutex>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "exec/dataspace/CleanupTable.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/locate/VIByPath.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/vilife/VIPostedOps.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/PathManager.h"
#include "manager/report/FourCharCode.h"
#include "manager/report/HookCensus.h"
#include "panel/load/VIFileLocate.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr int32_t kTemplateOpening = 1;
constexpr int32_t kTemplatesAsThemselves = 3;
constexpr int32_t kCleanupAtTopLevelEnd = 2;
constexpr unsigned char kPurgeWhenDoneKey[] = "\x20" "RTTarget.PurgeStartupAppWhenDone";

HookSlot<bool (*)(VirtualInstrument*)> gDebugControlled("VIOpenByPath.startupVIDebugCheck");

// Clean-up procedures take a 32-bit argument: the VIs they are for are
// registered under a number (never 0), taken back when the procedure runs.
class CleanupVIs {
public:
    uint32_t Add(VirtualInstrument* vi) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        // 0 is skipped on wrap-around: after 0xFFFFFFFF the first increment gives 0 and the second
        // gives 1.
        uint32_t const id = ++m_next ? m_next : ++m_next;
        m_vis[id] = vi;
        return id;
    }
    VirtualInstrument* Take(uint32_t id) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        // Finding and erasing under one lock makes a number good for one use; a second Take gives
        // null, which the clean-ups answer with 1.
        auto const it = m_vis.find(id);
        if (it == m_vis.end())
            return nullptr;
        VirtualInstrument* const vi = it->second;
        m_vis.erase(it);
        return vi;
    }

private:
    std::mutex m_mutex;
    std::map<uint32_t, VirtualInstrument*> m_vis;
    uint32_t m_next = 0;
};

// Kept for the life of the process: clean-up procedures may run during exit.
CleanupVIs& Registered() {
    static CleanupVIs* const vis = new CleanupVIs;
    return *vis;
}

MgErr RemovePurgeabilityProc(uint32_t id) {
    return CleanupRemovePurgeability(Registered().Take(id));
}
MgErr CloseVIProc(uint32_t id) {
    return CleanupCloseVI(Registered().Take(id));
}

// Sets the template mode for a template file for the length of the call.
class TemplateScope {
public:
    explicit TemplateScope(bool isTemplate) {
        auto const get = gVILoadHooks.getTemplateMode.load();
        auto const set = gVILoadHooks.setTemplateMode.load();
        // A mode of 3 is left alone. m_set remembers the choice, so the destructor goes back to 0
        // just when this scope set the mode.
        m_set = isTemplate && set && (!get || get() != kTemplatesAsThemselves);
        if (m_set)
            set(kTemplateOpening);
    }
    ~TemplateScope() {
        if (auto const set = gVILoadHooks.setTemplateMode.load(); m_set && set)
            set(0);
    }
    TemplateScope(TemplateScope const&) = delete;
    TemplateScope& operator=(TemplateScope const&) = delete;

private:
    bool m_set = false;
};

bool RunsOnOpen(VirtualInstrument const* vi, int32_t flags) {
    // kOpenNeverRun beats the rest, so 0x28 does not run. 0xA does, as kOpenRun is looked at
    // before kOpenIgnoreRunWhenOpened, while 0x2 alone holds back a VI set to run when opened.
    if (flags & kOpenNeverRun)
        return false;
    return (flags & kOpenRun) || (!(flags & kOpenIgnoreRunWhenOpened) && (vi->GetVIFlags() & kVIRunWhenOpened));
}

MgErr Run(ZBContext* context, VirtualInstrument* vi, int32_t flags) {
    bool const hold = (flags & kOpenHoldWhileRunning) != 0;
    // Protection is taken before the run starts, so each path that leaves no clean-up behind must
    // call giveBack.
    if (hold)
        SetPurgeability(vi, 0);
    // The run's protection goes back unless a clean-up is there to give it.
    auto const giveBack = [&] {
        if (hold)
            SetPurgeability(vi, 1);
    };
    MgErr const err = context->DoRunCommand(vi, 0, 1);
    if (err) {
        giveBack();
        return err;
    }
    // Holding wins over closing: with 0x210 the VI gets RemovePurgeabilityProc, not CloseVIProc.
    RTCleanupProc const proc = hold                         ? RemovePurgeabilityProc
                               : (flags & kOpenCloseWhenDone) ? CloseVIProc
                                                              : nullptr;
    if (!proc)
        return mgNoErr;
    // A procedure not registered never takes its cookie back.
    uint32_t const id = Registered().Add(vi);
    // When the procedure is not set, the number is withdrawn and any protection returned at once;
    // the result stays mgNoErr because the run command itself succeeded.
    if (SetCleanupProcUnlessMode6(vi, proc, id, kCleanupAtTopLevelEnd) != 1) {
        Registered().Take(id);
        giveBack();
    }
    return mgNoErr;
}

}  // namespace

MgErr OpenInstrumentByPath(ZBContext* context, Path_t** path, VirtualInstrument** vip, int32_t flags) {
    unsigned char name[256] = {};
    if (path)
        FNamePtr(path, name);
    bool const absolute = path && FIsAbsPath(path);
    // A relative path is dropped before the identity is built, so that the identity carries the
    // name alone, read above while the path still existed.
    if (!absolute)
        FDestroyPath(&path);
    LinkIdentity identity(name, context, path, LinkIdentity::kArchiveUnknown);
    FDestroyPath(&path);
    MgErr err = mgNoErr;
    uint32_t fileType = 0;
    // The last argument lets 'sVIN' pass too. Without an absolute path there is no check, and
    // fileType 0 leaves the template mode untouched.
    if (absolute && (err = LocateVIFile(&identity, kFileTypeVI, &fileType, true)) != mgNoErr)
        return err;
    TemplateScope const templateMode(fileType == kFileTypeVITemplate);
    VirtualInstrument* vi = nullptr;
    int32_t foundAtPath = 0;
    LoadVIByPath(identity, &vi, flags, &foundAtPath, &err, nullptr, 0);
    if (!err && vi && RunsOnOpen(vi, flags))
        err = Run(context, vi, flags);
    // Stored whatever err says: a VI that loaded but failed to run still reaches the caller.
    if (vip)
        *vip = vi;
    if (!vi && !err)
        err = fnfErr;
    return err;
}

MgErr CleanupRemovePurgeability(VirtualInstrument* vi) {
    if (!vi)
        return 1;
    auto const controlled = gDebugControlled.load();
    if (controlled && controlled(vi) && !CfgGetBool(kPurgeWhenDoneKey, false))
        return mgNoErr;
    // Tested so that protection not held is not given back; the message below is posted in either
    // case.
    if (vi->GetPurgeProtection() > 0) {
        SetPurgeability(vi, 1);
        PostPurgeTestSet();
    }
    return PostVIMessage23(vi, 1);
}

MgErr CleanupCloseVI(VirtualInstrument* vi) {
    if (!vi)
        return 1;
    PostPurgeVI(vi);
    PostPurgeTestSet();
    return mgNoErr;
}

void SetStartupVIDebugCheck(bool (*controlled)(VirtualInstrument* vi)) {
    // Null takes the check out again, and CleanupRemovePurgeability then treats no VI as
    // controlled.
    gDebugControlled.store(controlled);
}

void InstallVIOpenByPath() {
    GetContextServices().openInstrument = OpenInstrumentByPath;
}
