/*
 * Runs the stack of loads. A TempLoadState links its state to the previous gLoadState and becomes
 * the load under way, and its destructor unwinds one level. While pushing, it may take a hold on
 * the archive cache and works out the folder of the identity being loaded. Identity lookups go
 * through the state's replacement list, and paths handed to a state are owned handles, freed with
 * it.
 */
#include "linker/base/LoadState.h"

#include "context/app/ZBContext.h"
#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/target/ZBTarget.h"
#include "manager/files/FileFolders.h"
#include "manager/path/PathManager.h"

LoadState* gLoadState = nullptr;
int32_t gUnattended = 0;

namespace {
bool ArchiveCacheIsOn() {
    auto const isOn = GetShellServices().archiveCacheIsOn;
    return isOn && isOn();
}

// A hold on the archive cache; false when there is no cache to hold.
bool ArchiveCacheHold() {
    auto const hold = GetShellServices().archiveCacheHold;
    if (!hold)
        return false;
    hold();
    return true;
}

void ArchiveCacheRelease() {
    if (auto const release = GetShellServices().archiveCacheRelease)
        release();
}
}  // namespace

uint32_t BeginLoadProgress(int32_t) {
    return 0;
}

void EndLoadProgress(uint32_t) {}

void PathDisposer::operator()(Path_t** path) const {
    FDestroyPath(&path);
}

OwnedPathList::~OwnedPathList() {
    while (!m_paths.empty()) {
        if (m_removeFiles)
            FRemove(m_paths.back());
        FDestroyPath(&m_paths.back());
        m_paths.pop_back();
    }
}

MgErr OwnedPathList::Insert(Path_t** path, bool front) {
    if (!path)
        return mgArgErr;
    try {
        // With front set the newest path sits at index 0, so the destructor, working from the
        // back, reaches it last.
        m_paths.insert(front ? m_paths.begin() : m_paths.end(), path);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

LoadState::LoadState(uint32_t flags, ZBContext* context) : m_flags(flags), m_context(context) {}

bool LoadState::MapIdentity(LinkIdentity const& id, LinkIdentity* replacement) const {
    // Map overwrites its argument, so it gets a copy; replacement is written on a hit alone.
    LinkIdentity mapped = id;
    if (!m_replacements.Map(mapped))
        return false;
    if (replacement)
        *replacement = mapped;
    return true;
}

LinkIdentity LoadState::Mapped(LoadState const* ls, LinkIdentity const& id) {
    LinkIdentity mapped = id;
    if (ls)
        ls->m_replacements.Map(mapped);
    return mapped;
}

TempLoadState::TempLoadState(LinkIdentity const& id, int32_t flags)
    : m_state(static_cast<uint32_t>(flags), id.GetContext()) {
    m_state.m_previous = gLoadState;
    gLoadState = &m_state;
    if (!(m_state.m_flags & kLoadNoProgress))
        m_state.m_progressToken =
            BeginLoadProgress((m_state.m_flags & kLoadUnattended) ? kLoadProgressUnattended : kLoadProgressTotal);
    if (gUnattended)
        m_state.m_flags |= kLoadUnattended;
    // The hold is tried only while the cache is off. m_archiveHold records that this state took
    // one, so the destructor releases no hold of another load.
    if (!ArchiveCacheIsOn() && ArchiveCacheHold())
        m_state.m_archiveHold = 1;
    Path_t** folder = FEmptyPath(nullptr);
    if (folder && id.GetPath() && FDirName(id.GetPath(), folder) != mgNoErr)
        FEmptyPath(folder);
    ZBContext* const context = id.GetContext();
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    if (LibDirChain* const chain = target ? target->TargetLibChain() : nullptr; chain && folder)
        chain->ResolvePseudoPath(&folder);
    // Ownership passes only here, because ResolvePseudoPath works on the address of the handle;
    // the state gets whatever handle that leaves.
    m_state.SetFolder(folder);
}

// The lists and temporary files of m_state are freed after this body, when gLoadState already
// names the outer load again.
TempLoadState::~TempLoadState() {
    gLoadState = m_state.m_previous;
    EndLoadProgress(m_state.m_progressToken);
    if (m_state.m_archiveHold) {
        ArchiveCacheRelease();
        m_state.m_archiveHold = 0;
    }
}

ConditionalTempLoadState::ConditionalTempLoadState(LinkIdentity const& id, int32_t flags, bool create, bool force) {
    if (create && (force || !gLoadState))
        m_temp.emplace(id, flags);
}
