#include "project/library/ProjectLibraryServices.h"

#include <iterator>

#include "diagram/calls/VIServerNodeHooks.h"
#include "exec/sched/ExecCommandServices.h"
#include "linker/registry/LinkRefTypes.h"
#include "manager/app/GenCallbackSlots.h"
#include "project/library/LibraryVIServices.h"
#include "project/library/ProjectItem.h"
#include "project/library/ProjectRefs.h"
#include "project/library/VIToLibRef.h"
#include "project/library/ZBLibrary.h"
#include "vi/VILinkHooks.h"

namespace {

void InstallProjectRefServices() {
    gIsProjRefClass.store(IsProjRefClass);
    gProjRefRelease.store([](int32_t, uint32_t ref) { return ProjRefRelease(ref); });
    static const GenCallbackSlot kSlots[] = {ZB_GEN_SLOT(816, ProjRefRelease)};
    InstallGenCallbackSlots(kSlots, std::size(kSlots));
}

// The state of the library's link object: bit 0x1 while it is good; -1
// when no library of the identity is in memory.
int32_t LibraryState(LinkIdentity const& library) {
    LinkObj const* const obj = LinkObj::FindLinkObj(library, kLinkObjLibrary);
    return obj ? (obj->IsBad(nullptr) ? 0 : 1) : -1;
}

// What a member VI owes to its library beyond being listed: nothing while
// the library is good, the bad-library state (6) while it is bad.
int32_t LibraryMemberState(ZBLibrary* library, VirtualInstrument const*, int32_t, int32_t) {
    return library && library->IsBad(nullptr) ? 6 : 0;
}

}  // namespace

void InstallProjectLibraryServices() {
    gExecCommandHooks.onRunningVI.store(ProjectOnRunningVI);
    InstallLibraryVIServices();
    InstallProjectRefServices();
    // A VI's reference to its library is known before the first VI loads.
    AddLinkRefTypeRegistrar(RegisterLibraryRefTypes);
    gVILinkHooks.libraryState.store(LibraryState);
    gVILinkHooks.libraryMemberState.store(LibraryMemberState);
}
