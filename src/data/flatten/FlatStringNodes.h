// The flatten-to-string and unflatten-from-string nodes of compiled code:
// the byte order, the leading size dropped or made up, the type string and
// the unread rest.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;

// The application context of the owner object of a VI's code; installed by
// the layer that knows VI objects. Without it: none.
using OwnerContextProc = ZBContext* (*)(void const* owner);
void SetOwnerContextProc(OwnerContextProc proc);

// The data size of a datum on the 32-bit controller: handles, pointers and
// variants take 4 bytes there, aligned to 4; the host's size otherwise.
int32_t TargetDataSize(TDR const& td);

MgErr FlattenInZBStr_Old(LStrHandle h, DSTM const* map, int32_t index, void const* datum, int32_t flags);
MgErr FlattenInZBStr_OldForNME(LStrHandle* var, DSTM const* map, int32_t index, void const* datum, int32_t flags);
// Bit 0x400 keeps the leading sizes of the type string; a type-string
// handle asks for the 7.0.8 form; prepend 0 drops the leading size of a
// top-level array or string.
MgErr FlattenInZBStr_OldForNMEEndnzr(LStrHandle* var, DSTM const* map, int32_t index, void const* datum,
                                     int32_t flags, UHandle typeString, int32_t prepend, int32_t byteOrder);
// Bit 22 of the flags reads Booleans of the old 16-bit form. Without a
// prepended size one is made up from the string's length. rest (when
// given) receives the unread tail: a long-string handle variable, or with
// restAsSubString a substring record (pointer, length, stride).
MgErr UnFlattenZBStrConvert_OldEndnzr(LStrHandle str, DSTM const* map, int32_t index, void* datum, int32_t flags,
                                      void const* owner, int32_t prepended, int32_t byteOrder, void* rest,
                                      int32_t restAsSubString);
