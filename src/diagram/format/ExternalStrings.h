// Long strings to and from C strings (ended by a zero byte) and Pascal
// strings (a length byte, at most 255 bytes), also carried inside a long
// string.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// Flags: the external form is a Pascal string; its address is given
// directly (else through a handle or pointer variable).
inline constexpr int32_t kXStrPascal = 1;
inline constexpr int32_t kXStrDirect = 2;

extern "C" {

MgErr LStrToXStr(LStrHandle s, void* destination, int32_t flags);
MgErr XStrToLStr(void const* source, LStrHandle* var, int32_t flags);
// *var holds s's external form (flags 0 or 1 only, else 42).
MgErr LStrToInnerLStrXStr(LStrHandle s, LStrHandle* var, int32_t flags);
// *var holds the text of the external form inside inner, read no further
// than inner's count (flags 0 or 1 only, else 42).
MgErr InnerLStrXStrToLStr(LStrHandle inner, LStrHandle* var, int32_t flags);

}  // extern "C"
