// The two forms of an IVI identity body (after its kind word): the older
// one, the class name as a Pascal string; the current one, a class-length
// byte (name length + 2), the Pascal-string class name and one zero byte.
// Both are padded to an even length; the current form is 2 bytes longer.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

inline constexpr int32_t kIVIFormGrowth = 2;

// The padded length of the body at body (avail bytes there) in the form
// given; -1 when it does not lie within avail or, in the current form, its
// class length is not the name length + 2.
int32_t IVIBodyLength(uint8_t const* body, uint32_t avail, bool currentForm);

// Rewrites the body at body, of IVIBodyLength bytes in the form it has, into
// the other form; room must hold the longer of the two. 0, or 74 for a body
// that IVIBodyLength refuses or no room.
MgErr ConvertIVIBody(uint8_t* body, uint32_t room, bool toPrevious);

// MutateIVIOMId on an identity block of used bytes within room: converts
// the body (kind 15 set when reading). 0, or 74.
MgErr MutateIVIOMId(uint8_t* id, uint32_t room, uint32_t used, int32_t toPrevious);
