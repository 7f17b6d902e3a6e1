// The object references a peer's answer to a property or method call of a
// panel object lists: a count, then that many 32-byte records, each the
// mapping record of an object the peer now holds a reference of.
#pragma once

#include <cstdint>
#include <functional>

#include "server/remote/paneldata/RTBlocks.h"

class DataSpace;
class RZBObjectReferenceMapping;
struct ZBObjReferenceInfo;

// The mapping record a listed record describes, for the object's data space.
ZBObjReferenceInfo ListedObjRefInfo(DDOAttrCallRecord const& record, DataSpace* ds);

// Reads the count at offset at of the tail and the records after it, each
// checked against the tail, and adds to the mapping each record whose
// remote reference it does not hold yet, with the data space dataSpaceOf
// gives it (a record given none is left out). False when the count is
// negative or its records do not fit the tail (nothing added); true for a
// tail without room for a count, which lists nothing.
bool AddListedObjRefs(uint8_t const* tail, int32_t tailSize, uint32_t at, RZBObjectReferenceMapping& mapping,
                      std::function<DataSpace*(DDOAttrCallRecord const&)> const& dataSpaceOf);
