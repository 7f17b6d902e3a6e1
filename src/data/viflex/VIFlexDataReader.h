// The reader of the VI flex-data form, bounded by the blob's length: every
// tag, length, count and record is checked against the end and the form's
// limits, and a fault gives -1 (42 at the top) before anything past the end
// is read or written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZbVariant;

// The blob of length bytes into the variant (its attributes stay; records
// before the item are added with keepAttributes): 1 for a null blob or an
// item without data, 2 when memory runs out, 42 for a blob that cannot be
// read.
MgErr ReadVIFlexDataIntoZbVariant(ZbVariant* variant, unsigned char const* blob, std::size_t length,
                                  bool keepAttributes);

// One item from the type cursor (and the value cursor; null: the type
// cursor), none of it at or past end. origin is where the blob starts, for
// the evenness of fields. Without a data cursor only the type is read.
// 0, -1 for an unreadable item, 2 when memory runs out.
int32_t UnFlattenFromVIFlexData(unsigned char const* origin, unsigned char const* end, unsigned char const** typeCursor,
                                unsigned char const** valueCursor, ZbVariant* attributes, TDR* type,
                                unsigned char** data, int32_t mode, int32_t depth, bool keepAttributes);

// The fast route for scalars, strings and one-dimensional numeric arrays;
// *handled 1 when it read the item.
MgErr UnFlattenSimpleFromVIFlexData(ZbVariant* variant, unsigned char const* blob, std::size_t length,
                                    int32_t* handled);

// The packet check of the support library's flexible data: 0 when the
// packet reads.
int32_t CheckVIFlexPacket(unsigned char const* packet, std::size_t length);
// Installs it.
