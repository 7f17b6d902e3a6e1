// The XML flatten and unflatten entry points: the text of a datum in a long
// string, sized exactly first, and a datum read back from such a text.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;

// The bytes of the text the writer produces for the datum (null: the empty
// form); the flags take no part.
int32_t XMLFlatSize(TDR const& td, void const* datum, int32_t flags);
// The text in *var, resized or allocated; a null datum writes the empty
// form. 0; 1 when the text differs from its size; the memory manager's error.
MgErr FlattenToXMLTDR(LStrHandle* var, TDR const& td, void const* datum, int32_t flags);
MgErr FlattenInZBXML(LStrHandle* var, DSTM const* map, int32_t index, void const* datum, int32_t flags);
// The text in a string; 0 or the writer's error.
MgErr XmlTextOf(TDR const& td, void const* datum, std::string* text);

// Reads the text into the datum, which becomes a fresh default on an
// error; a null datum only checks the text. 1102 for a null string.
MgErr UnFlattenFromXMLTDR(LStrHandle str, TDR const& td, void* datum, ZBContext const* context, int32_t option);
// Bit 22 of the flags lets fixed arrays be resized.
MgErr UnFlattenInZBXML(LStrHandle str, DSTM const* map, int32_t index, void* datum, ZBContext const* context,
                       int32_t flags);
