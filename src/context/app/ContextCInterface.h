// The flat interface over contexts: closing by pointer, going on line,
// naming new contexts, finding contexts by name or by their path in the
// hierarchy, and comparing their machines.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class ZBContext;
class ZBSystem;
struct Path_t;

enum : MgErr { kContextPathErr = 1425 };

// The number of the last untitled context name (starts at 1).
extern int32_t gUntitledZBContextCounter;

extern "C" {
// 0 for a null argument or context; a live context is released once and the
// pointer cleared; otherwise reported and 1424, the pointer left alone.
MgErr CloseZBContextObj(ZBContext** context);
}

// 1424 for a context that is not live, else the context's GoOnline.
MgErr GoOnline(ZBContext* context, int32_t a, int32_t b);
// Posts the context's going on line to the main event procedure: 55 when
// posted, else the posting error.
MgErr PostGoOnline(ZBContext* context, int32_t a, int32_t b);
// True when a live context has exactly that name.
bool ZBContextNameInUse(unsigned char const* name);
// "<prefix> Untitled  <n>" (prefix "AppInstance" by default) into the
// 256-byte buffer, with the next number (31 bits, never 0) whose name is
// free; the number.
int32_t NewUntitledZBContextName(unsigned char* out, unsigned char const* prefix);
// The first context of the name in the system, on nodes of the machine name
// when one is given.
ZBContext* FindZBContextInSystem(ZBSystem* system, unsigned char const* machine, unsigned char const* name);
// The context a hierarchy path of 1 to 4 components names (the inverse of
// ZBContext::GetPath); null with 1425 otherwise.
ZBContext* FindContextByPath(Path_t** path, MgErr* err);
// The hierarchy paths of the live contexts, as texts, into the array of
// long strings (resized to their number): 1 for a null array.
MgErr GetZBContextPathList(UHandle array);
bool ZBContextsOnSameMachine(ZBContext* a, ZBContext* b);
unsigned char const* GetZBContextMachineName(ZBContext* context);
