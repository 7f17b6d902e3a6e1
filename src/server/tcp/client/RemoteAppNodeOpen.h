// Open Application Reference of another engine, as the node's posted
// procedure asks for it: the open over the VI server, whose greeting
// completes the node later.
#pragma once

#include <cstdint>

#include "diagram/calls/AppRefNode.h"

// An OpenRemoteAppRefFn: 55 while the greeting is awaited (*async the open),
// its end given to the node's completion; else the open's error or 0 with
// the reference in *out. The time limit is in milliseconds.
MgErr TSOpenRemoteAppRefForNode(ZBContext* context, unsigned char const* name, uint16_t port, uintptr_t timeLimit,
                                uint32_t* out, unsigned char* errText, void** async, AppRefCompletionFn done,
                                ExecPostedProcRec* record);
