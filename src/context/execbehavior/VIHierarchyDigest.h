// The digest of a VI hierarchy: the MD5 of the 16-byte values of a VI and of
// every VI it calls, directly or not, each value once, in ascending byte
// order.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

enum : int32_t {
    kVIDigestSignature = 0,   // the signature a host's download compares
    kVIDigestIdentifier = 1   // the identifier of the VI's file
};

// Writes the 16-byte digest as a long string into *out (made or resized).
// Each VI is visited once, so recursive hierarchies end. 1 for a null VI or
// output, 2 when memory runs out; the two integers are not used.
MgErr ComputeVIHierarchyDigest(VirtualInstrument* vi, LStr*** out, int32_t a, int32_t b, int32_t selector);
