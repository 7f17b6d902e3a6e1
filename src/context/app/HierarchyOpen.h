// The open functions of the hierarchy: each returns the object of the name
// with one more reference, or makes, initialises and references a new one;
// and the getters of the start-up chain (the local host node with the local
// real-time target, the default process). The globals each hold the one
// reference their open function returned, null until then.
#pragma once

#include <cstdint>

#include "context/app/ZBHierarchy.h"
#include "manager/report/MgErr.h"

class CfgAccess;

inline constexpr unsigned char kDefaultZBSystemName[] = "\x10" "Default ZBSystem";
inline constexpr unsigned char kLocalHostName[] = "\x09" "localhost";
inline constexpr unsigned char kDefaultZBProcessName[] = "\x07" "Zembrol";

enum : MgErr {
    kOpenFoundErr = 42,            // a reused system: the error stays at this
    kContextNameTakenErr = 5,      // must be new, and the name is taken
    kContextOtherConceptionErr = 1427
};

extern ZBSystem* gDefaultZBSystem;
extern CompNode* gLocalHost;
extern ZBProcess* gDefaultZBProcess;
extern ZBSystem* gFPZBSystem;
extern ZBContext* gMyComputerZBContext;

// The system of the name (null or empty: "Default ZBSystem"). With reuse a
// found system gets one more reference and the error stays 42 (a non-null
// result is the success); otherwise a new system, error 0. Null with the
// failure's code. The configuration access is not passed on.
ZBSystem* OpenZBSystemObj(unsigned char const* name, int32_t reuse, MgErr* err, CfgAccess* cfg);
// The node of the alias whose target is the held one (the target then stays
// in the holder), or a new node that takes the target. Throws ZBExcept.
CompNode* OpenCompNodeObj(ZBSystem* system, unsigned char const* alias, ZBTargetHolder& target, CfgAccess* cfg);
// gLocalHost, made on first use under gDefaultZBSystem with a new local
// real-time target; null (and gLocalHost null) when it cannot be made.
// Never throws.
CompNode* GetLocalHostNode(CfgAccess* cfg);
// The process of the name on the node, or a new one. Throws ZBExcept.
ZBProcess* OpenZBProcessObj(CompNode* node, unsigned char const* name, CfgAccess* cfg);
// gDefaultZBProcess, made on first use on gLocalHost; throws as
// OpenZBProcessObj.
ZBProcess* GetDefaultZBProcess();
