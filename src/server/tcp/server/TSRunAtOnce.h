// Whether a request may run on the thread that read it instead of being
// posted to the user-interface thread. atRoot: the user-interface event
// loop is not nested. Flags are those of the engine's class descriptors,
// never a word the peer sent; all ones where the class describes no such
// member.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

struct ZBObjParamRec;

// An open by path needs the root level; one by name only when its type is
// a connector pane or a strict VI reference.
bool TSOpenRunsAtOnce(bool atRoot, bool byPath, TDR const& type);
// A property vector, nested, only when none of its sets names a property
// that needs the root level or whose flags are unknown.
bool TSPropertiesRunAtOnce(bool atRoot, int32_t classId, ZBObjParamRec const* records, int32_t n);
// A method flagged for posting never; another nested only when it does not
// need the root level.
bool TSMethodRunsAtOnce(bool atRoot, uint64_t flags);
uint64_t TSMethodFlags(int32_t classId, int32_t selector);
