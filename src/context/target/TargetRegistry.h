// The target class registry: the directory chain that every target shares
// and the registration of targets.
#pragma once

#include <cstdint>

#include "context/target/DeviceTypeNames.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBTarget;
class ZBTargetDirChain;
struct Path_t;

// The run-time directory chain: its folder and its library folder are both
// the engine's library folder. Made by the first target's Init and freed
// with the UnInit of the last target that took it.
extern ZBTargetDirChain* gRunTimeDirChain;

// Records nothing on this target; 0.
MgErr RegisterZBTarget(LStr const* const* className, Path_t** dir, Path_t** libDir, Path_t** cfgPath,
                       DeviceClass kind);
// Accepts every target; 0.
MgErr RegisterNewTarget(ZBTarget* target);
// The run-time chain (made on first use) whatever the class; each call takes
// a share of it for the calling target.
ZBTargetDirChain* GetTargetClassDirChain(LStr const* const* className);
// Gives up the target's share of the run-time chain, freeing the chain with
// the last share; 0.
MgErr UnRegisterTarget(ZBTarget* target);
