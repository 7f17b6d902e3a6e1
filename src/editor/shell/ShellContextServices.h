// The application shell's services of the context layer, as far as they are
// built: closing the link objects of contexts, posting to the user-interface
// thread, whether the engine is a hosted client, the internal debug
// commands by name (run on the user-interface thread) and the tagged data
// tables of contexts. Installed by
// InstallShellContextServices.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkObjBuckets;
class ZbVariant;
class ZBContext;

// Inside one close operation (started here when none runs, with purge XOR 1
// and arg): each link object of the context (of every context for null),
// bucket by bucket, purged with (purge, arg) when doIt is set. 0.
MgErr CloseContextVIs(ZBContext* context, int32_t purge, int32_t arg, unsigned char const* name, int32_t doIt,
                      int32_t ignored);
// The same over the buckets given.
MgErr CloseContextVIsIn(LinkObjBuckets* buckets, ZBContext* context, int32_t purge, int32_t arg, int32_t doIt);
// The debug command of the name from gZBCmds, on the user-interface thread:
// from any other thread it is posted there and waited for at most
// kDebugCommandWaitMs (then 56, and the command does not run late).
inline constexpr int32_t kDebugCommandWaitMs = 10000;
MgErr RunDebugCommand(char const* name, ZbVariant* input, ZbVariant** output, int32_t caller);

void InstallShellContextServices();
