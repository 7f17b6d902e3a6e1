/*
 * Carries a VI's new name to places that still hold the old one. RenameClones builds each clone's
 * identity from the VI's present identity and the clone's number, so the VI must already bear its
 * new name when it is called. RenameCallerInCloneMap works on the other side: it rewrites matching
 * caller identities in a clone name map and then puts the map back in order.
 */
#include "linker/vilife/VICloneRename.h"

#include <vector>

#include "linker/vilife/CloneNameMap.h"
#include "linker/vilife/CloneNames.h"
#include "linker/vilife/VIRename.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/cloneVI";

}  // namespace

void RenameClones(VirtualInstrument* vi) {
    VIList const* const clones = vi ? vi->Clones() : nullptr;
    if (!clones || !vi->IsReentrant() || clones->Size() == 0)
        return;
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
        << "RenameClones of vi " << vi->Identity() << ", has " << clones->Size() << " clones";
    // A copy: each rename goes through the link graph.
    std::vector<VirtualInstrument*> const list(clones->begin(), clones->begin() + clones->Size());
    for (VirtualInstrument* clone : list) {
        LinkIdentity identity;
        // A clone whose identity cannot be made keeps its old name, and the loop goes on with the
        // next one.
        if (clone && MakeCloneIdentity(vi->Identity(), clone->GetCNum(), &identity) == mgNoErr)
            ChangeVIName(clone, identity, 1, 0);
    }
}

void RenameCallerInCloneMap(VirtualInstrument* vi, LinkIdentity const& oldCaller, LinkIdentity const& newCaller) {
    CloneNameMap* const map = vi && vi->IsReentrant() ? vi->GetCloneNameMap() : nullptr;
    if (!map)
        return;
    bool const everyEntry = (vi->GetVIFlags3() & VirtualInstrument::kRemoteVI) != 0;
    bool changed = false;
    for (int32_t i = 0; i < map->Size(); ++i) {
        VINameMap* const entry = map->At(i);
        if ((entry->patched || everyEntry) && entry->callerIdentity == oldCaller) {
            entry->callerIdentity = newCaller;
            changed = true;
        }
    }
    // Sorting waits until the loop is done: inside it, entries would move under the index i and
    // could be skipped.
    if (changed)
        map->Sort();
}
