// The tag string table: type-class, sub-type-class and device strings of
// tag records and requests, kept as indices into slots of 256 bytes (at most
// 255 characters and a NUL). An index stays valid until the table is freed.
// Every operation takes gTagRights, since requests of remote clients and
// diagram code intern from their own threads; a string GetTagString hands
// out stays in place only while its caller holds gTagRights.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

inline constexpr int32_t kTagStringSlot = 256;

// -1 for a null or empty string; the index of the first slot equal to s
// ignoring case; else s is appended, cut to 255 characters (-1 when the
// table cannot grow).
int32_t InternTagString(char const* s);
// *out gets the slot's string, or null for an index out of range; 0.
MgErr GetTagString(int32_t index, char const** out);
// Copies the slot's string into the 256 bytes, an empty string for an
// index out of range; 0.
MgErr CopyTagString(int32_t index, char* dst);
// The number of slots used.
int32_t TagStringCount();
// Frees the table (at teardown).
void DisposeTagStringTable();
