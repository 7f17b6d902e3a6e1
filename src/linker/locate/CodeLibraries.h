// The libraries of code-interface nodes and external functions that data-
// space references load.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class LinkIdentity;
class LinkObj;
class LoadState;
class ZBContext;

// Code-interface nodes hold processor code of the target that cannot run
// here: *err becomes 53 and null is answered without a search or a read,
// with a report naming the node; its reference stays unresolved.
LinkObj* LoadCINLibrary(MgErr* err, LinkIdentity* id, LoadState* ls);
// Starting a loaded node's code: 53, with the same report.
MgErr InitLoadedCIN(unsigned char const* name, int32_t rsrcNum, void* code, int32_t arg, ZBContext* context);

// The external-function link object of the identity (its last segment a
// linker name) with its library beside the function's path, found or made;
// a library found under another name renames the function, and the load
// records the old identity's replacement. *err gets the creation's error.
LinkObj* LoadExtFuncLinkObj(MgErr* err, LinkIdentity* id, LoadState* ls);

// The external-library link objects, which the linker's library layer
// installs. Without them: no library is made (53) and nothing is linked.
struct ExtLibHooks {
    // A new library object of the identity, completed under the load state.
    HookSlot<LinkObj* (*)(MgErr* err, LinkIdentity const& library, LoadState* ls)> newExtLibLinkObj{
        "ExtLibHooks.newExtLibLinkObj"};
    // The reference from the function's object to its library's.
    HookSlot<MgErr (*)(LinkObj* function, LinkObj* library)> linkFuncToLib{"ExtLibHooks.linkFuncToLib"};
};

extern ExtLibHooks gExtLibHooks;

// The link objects of that name, of the type code (0: 'ZBSB' and 'XLib').
LinkObj* FindCINLinkObj(LinkIdentity const& id, uint32_t type);
LinkObj* FindExtLibLinkObj(LinkIdentity const& id, uint32_t type);
