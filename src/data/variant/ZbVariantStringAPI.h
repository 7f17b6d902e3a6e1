// The exported variant functions that take text from the in-house string
// interface: as a long string, as String contents, as attribute names.
#pragma once

#include <cstdint>

#include "data/variant/ZbVariant.h"

class IQLStr;

// The string's text: up to its first NUL byte, at most its size; empty for
// a null string, a null text or a size below 1.
ZBSubString IQLStrText(IQLStr const* str);

extern "C" {

// *out receives a new handle of the string's size plus 4 bytes, zero-filled,
// holding its text (IQLStrText); the former value of *out is not read. 1
// for a null output or string, 2 when memory runs out.
MgErr IQLStrToLStr(IQLStr* str, LStr*** out);
// The variant's contents become a String of the text, its attributes kept
// and its former contents freed: 1 for a missing or inconsistent variant or
// a null string, 2 when memory runs out.
MgErr ZbVariantSetIQLStr(ZbVariant* variant, IQLStr* str);

// Set a named attribute of the text's name, making the variant when *slot
// holds none: 1 for a null handle, an inconsistent variant or an empty
// name, 2 when memory runs out.
MgErr ZbVariantSetDBLAttr(ZbVariant** slot, IQLStr* name, double value);
MgErr ZbVariantSetUI32Attr(ZbVariant** slot, IQLStr* name, uint32_t value);

}  // extern "C"
