// Tag lists for remote clients: the flattened request and tag list
// (big-endian, strings sent as 256-byte slots and named by their position
// among the message's slots), and the lists kept for them under the target
// name "localhost".
#pragma once

#include <cstdint>
#include <vector>

#include "IO/tags/TagList.h"

inline constexpr int32_t kFlatTagInfoHeader = 28;

// The list for the request under "localhost", made when missing; *send (when
// given) gets 1 when the client must be sent it. Null without a depot or for
// a kind no list class serves (*send unchanged).
TagList* GetTagListForRemote(CompatibilityTagInfo const& request, unsigned char const* address, int32_t id,
                             int32_t* send);
// Marks the client for update in every list, when there is a depot.
void MarkIPForUpdateAllLists(unsigned char const* address, int32_t id);

// The size pass (null buffer) fills the ordered set of string indices and
// *size, and answers null; the write pass writes the request with the same
// set and answers the end of the written data.
uint8_t* FlattenCompatibilityTagInfo(CompatibilityTagInfo const& request, uint8_t* buffer, int32_t* size,
                                     std::vector<int32_t>* indices);
// The bytes written, or the size for a null buffer; 0 for no list.
int32_t FlattenTagList(TagList const* list, uint8_t* buffer);
// Reads a request of the size bytes at buffer, interning its strings; the
// bytes consumed into *consumed. 1 for a missing argument, a buffer shorter
// than its header or its slots, or a negative slot count; nothing past size
// is read, and each slot is read as at most 255 characters.
MgErr UnflattenCompatibilityTagInfo(uint8_t const* buffer, int32_t size, CompatibilityTagInfo* out,
                                    int32_t* consumed);
