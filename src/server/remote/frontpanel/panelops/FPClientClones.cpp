/*
 * Opens VI references for panel clients, gives a panel client of a reentrant VI its own clone, and
 * takes that clone down once no remote panel observes it. FPPOpenClientVIRef makes the clone and
 * records it in one map keyed by the clone's address. FPPDisposeCloneWhenUnobserved only posts
 * DisposeClone, which looks the clone up again and undoes the steps of its creation. The map has
 * no lock, so every use of it must stay on the one user-interface thread.
 */
#include "server/remote/frontpanel/panelops/FPClientClones.h"

#include <map>
#include <memory>
#include <new>
#include <utility>

#include "editor/events/EventPosting.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObjWatcher.h"
#include "linker/vilife/VIClones.h"
#include "linker/vilife/VIPurge.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"
#include "server/remote/frontpanel/panelops/FPPVIRemotePanelByte.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kClientRefOptions = 4096;
// A Pascal string: the first byte, 8, is the length of the eight characters after it.
constexpr unsigned char kCloneCallerName[] = "\x08" "webServe";

// A client clone's hold on its source: while any client clone lives, the
// release of a client's reference cannot purge the source, and with it the
// clones other clients still observe.
class SourceHold {
public:
    explicit SourceHold(LinkObj* obj) : m_watcher(obj) { obj->SetPurgeability(0); }
    ~SourceHold() {
        // The source's link object may have gone while the hold lived, so the watcher is asked
        // before the object is touched.
        if (LinkObj* const obj = m_watcher.Get())
            obj->SetPurgeability(1);
    }
    // A copy would make the source purgeable again while the other hold still counts on it.
    SourceHold(SourceHold const&) = delete;
    SourceHold& operator=(SourceHold const&) = delete;
    // The source's link object still lives.
    bool Holds() const { return m_watcher.Get() != nullptr; }

private:
    LinkObjWatcher m_watcher;
};

struct ClientClone {
    int32_t number = 0;
    std::unique_ptr<SourceHold> sourceHold;
    DataSpace const* ds = nullptr;  // whose remote-panel byte is set
};

std::map<VirtualInstrument const*, ClientClone>& ClientClones() {
    static std::map<VirtualInstrument const*, ClientClone> clones;
    return clones;
}

// Null when the source has no link object or memory runs out; the clone is then recorded without a
// hold.
std::unique_ptr<SourceHold> HoldSource(VirtualInstrument* source) {
    LinkObj* const obj = source->GetLinkObj();
    return obj ? std::unique_ptr<SourceHold>(new (std::nothrow) SourceHold(obj)) : nullptr;
}

// The source the last client clone let go of goes as a reference's release
// would have let it go.
void PurgeSourceWhenFree(VirtualInstrument* source) {
    // At most 1 in the low four bits means bits 1 to 3 are clear, so a running, reserved or paused
    // source stays. A state of 0x11 passes, 0x12 does not.
    if (IsPurgeable(source) && (source->GetExecState() & 0xF) <= 1)
        PurgeVI(source, 0, 1);
}

// Built from the source both when the clone is made and when its name is unpatched, so that
// together with the number both calls name the same clone.
LinkIdentity CloneCaller(VirtualInstrument const* vi) {
    return LinkIdentity(kCloneCallerName, vi->GetContext(), nullptr, LinkIdentity::kArchiveUnknown);
}

// Belongs to the poster until the post succeeds, then to DisposeClone, which deletes it on every
// path.
struct PendingDisposal {
    std::unique_ptr<LinkObjWatcher> watcher;
    VirtualInstrument* clone;
};

int32_t DisposeClone(intptr_t arg, intptr_t, intptr_t, intptr_t) {
    std::unique_ptr<PendingDisposal> const pending(reinterpret_cast<PendingDisposal*>(arg));
    VirtualInstrument* const clone = pending->clone;
    // The same clone may have been posted twice: the first run erases the entry, and the second
    // finds none and returns before touching the clone.
    auto const entry = ClientClones().find(clone);
    if (entry == ClientClones().end())
        return 0;
    FPPForgetRemotePanelByte(entry->second.ds);
    // A clone that went meanwhile left no link object to watch.
    if (!pending->watcher->Get()) {
        // The entry goes even though the clone is gone, since a later VI at the same address would
        // otherwise be taken for a client clone.
        ClientClones().erase(entry);
        return 0;
    }
    int32_t const number = entry->second.number;
    // Moved out before the erase, which would otherwise destroy the hold and let the source go
    // before the clone's data space is disposed.
    std::unique_ptr<SourceHold> hold = std::move(entry->second.sourceHold);
    ClientClones().erase(entry);
    VirtualInstrument* const source = clone->CloneSource();
    DataSpace* const ds = clone->GetDataBlock();
    if (ds)
        ExecReset(ds, 1);
    if (!source)
        return 0;
    UnpatchCloneName(source, clone->GetCNum(), CloneCaller(source), number, 0, nullptr, 1);
    if (ds)
        DisposeParallelDS(ds, FindDSLinkObj(source->GetDataBlock()));
    // Asked before the reset, which drops the watcher. The purge comes after it, because the
    // source is not purgeable while held, and is skipped when the source's link object has gone.
    bool const held = hold && hold->Holds();
    hold.reset();
    if (held)
        PurgeSourceWhenFree(source);
    return 0;
}

VirtualInstrument* NewClientClone(VirtualInstrument* vi) {
    // Advanced even when the clone then cannot be made, so a failed attempt uses up its number.
    int32_t const number = ++gFP.cloneCounter;
    VirtualInstrument* const clone = NewCloneVI(vi, CloneCaller(vi), number, 0, nullptr);
    if (!clone)
        return nullptr;
    DataSpace* const ds = clone->GetDataBlock();
    FPPSetRemotePanelByte(ds, 1);
    if (ds)
        ExecReset(ds, 1);
    ClientClones()[clone] = ClientClone{number, HoldSource(vi), ds};
    return clone;
}

}  // namespace

MgErr FPPOpenClientVIRef(FPServerConnection* conn, VirtualInstrument* vi, unsigned char const* name, int32_t flag,
                         VIReference_t* ref, VirtualInstrument** out) {
    *ref = 0;
    if (out)
        *out = nullptr;
    if (!vi)
        return 1;
    VirtualInstrument* target = vi;
    bool cloned = false;
    // A remote-debug connection gets the VI itself, and a VI that is already a clone is not cloned
    // again.
    if (!conn->remoteDebug && vi->IsReentrant() && !vi->IsClone()) {
        target = NewClientClone(vi);
        if (!target)
            return mFullErr;
        cloned = true;
    }
    MgErr err = GetVIRefForVI(target, ref, kClientRefOptions, nullptr);
    if (err == mgNoErr && (err = conn->AddVIRef(*ref, name, flag)) != mgNoErr) {
        VIRefRelease(*ref);
        *ref = 0;
    }
    if (err != mgNoErr) {
        // A clone made here has no observer yet, so it qualifies for disposal at once; a VI that
        // was not cloned is left alone.
        if (cloned)
            FPPDisposeCloneWhenUnobserved(target);
        return err;
    }
    if (out)
        *out = target;
    return mgNoErr;
}

int32_t FPPClientCloneNumber(VirtualInstrument const* vi) {
    auto const entry = ClientClones().find(vi);
    return entry == ClientClones().end() ? 0 : entry->second.number;
}

void FPPDisposeCloneWhenUnobserved(VirtualInstrument* vi) {
    if (!vi || !ClientClones().contains(vi) || VIHasRemotePanelObserver(vi))
        return;
    auto* const pending = new (std::nothrow) PendingDisposal{nullptr, vi};
    if (!pending)
        return;
    pending->watcher.reset(new (std::nothrow) LinkObjWatcher(vi->GetLinkObj()));
    // When the watcher cannot be made or the post fails, the record is freed here and the clone
    // keeps its map entry, so a later call can try again.
    if (!pending->watcher ||
        WPostUserProc(DisposeClone, 0, 0, reinterpret_cast<intptr_t>(pending), 0, 0, 0, 0, nullptr) != mgNoErr)
        delete pending;
}
