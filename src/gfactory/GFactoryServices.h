// What the generic prototypes read from the layers above: the engine's own
// string lists, an ability VI's connector pane and link object, and the
// extension-node abilities. The shell side installs them at start-up; until
// then each gives the answer stated with it.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ImplGAbility;
class LinkObj;
class VirtualInstrument;
struct GIErrorInfo;

struct GFactoryHooks {
    // Entry index (1-based) of string list id of the engine's own resource
    // file into out (a 256-byte Pascal buffer); 0 when found. Without it:
    // never found.
    HookSlot<MgErr (*)(int32_t id, int32_t index, unsigned char* out)> indString{"GFactoryServices.indString"};
    // The VI's connector-pane type. Without it: none.
    HookSlot<TDR (*)(VirtualInstrument const* vi)> conPane{"GFactoryServices.conPane"};
    // The VI's link object. Without it: none.
    HookSlot<LinkObj* (*)(VirtualInstrument const* vi)> linkObj{"GFactoryServices.linkObj"};
    // A new extension-node ability of a kind from 4 to 51 (the caller's).
    // Without it: none.
    HookSlot<ImplGAbility* (*)(int32_t kind)> zidevAbility{"GFactoryServices.zidevAbility"};
};

extern GFactoryHooks gGFactoryHooks;

// Each with its answer without a service (and for a null VI).
MgErr GFactoryIndString(int32_t id, int32_t index, unsigned char* out);
TDR GFactoryConPane(VirtualInstrument const* vi);
LinkObj* GFactoryLinkObj(VirtualInstrument const* vi);

// The validation errors of an ability VI go through AddGIError, which keeps
// nothing and answers 0 (go on). A recorder, when set, sees each error as it
// is added (the name is the caller's and gone after the call); it changes no
// result.
using GIErrorRecorder = void (*)(GIErrorInfo* errors, LinkObj* where, int32_t code, LStrHandle name);
void SetGIErrorRecorder(GIErrorRecorder recorder);
int32_t AddGIError(GIErrorInfo* errors, LinkObj* where, int32_t code, LStrHandle name, int32_t, int32_t);
