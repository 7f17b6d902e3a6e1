// The releases of the references a server connection hands out, by kind:
// VI, object, project, target and application references. Project
// references reach their service through a hook it installs; without it
// nothing is released (53).
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

enum TSRefKind : int32_t {
    kTSVIRefs = 0,
    kTSObjRefs = 1,
    kTSProjRefs = 2,
    kTSTargetRefs = 3,
    kTSAppRefs = 4,
    kTSRefKinds = 5,
};

// A request on a reference the connection does not hold.
enum : MgErr { kTSForeignVIRefErr = 1026, kTSForeignObjRefErr = 1055 };

struct TSRefReleaseHooks {
    HookSlot<MgErr (*)(uint32_t ref)> projRefRelease{"TSRefReleaseHooks.projRefRelease"};
};
TSRefReleaseHooks& GetTSRefReleaseHooks();

// The release of one reference of the kind. A VI reference that no longer
// resolves, or is already released, is skipped (1026).
MgErr TSReleaseServerRef(TSRefKind kind, uint32_t ref);
// A VI reference named by a client's release: one whose run through it has
// not ended is released later on the user-interface thread; a call started
// on it goes with it.
MgErr TSReleaseClientVIRef(uint32_t ref);
