// Variants from and to the forms external code hands over: a type string
// (a flat descriptor in a long string, or an int32 count of 16-bit words
// followed by them) and the datum flattened big-endian in a long string.
// Both come from outside: every count is checked against the handle that
// holds it before anything is read.
#pragma once

#include <cstdint>

#include "data/variant/ZbVariant.h"

class VirtualInstrument;

// A type string of 16-bit words: the count (native order), then the words
// of the flat descriptor (big-endian, its first word its size in bytes).
struct _Int16Array {
    int32_t cnt;
    int16_t elt[1];
};

extern "C" {

// The handle's variant holds the default value of the type flattened in
// the string, its attributes dropped; a null or empty string is the void type (so an empty handle
// stays null). 1 for a null handle, a count past the handle, a descriptor
// that does not lie within the count or cannot be built, or a type whose
// default datum would be far larger than the string; 2 when memory runs
// out. Refused strings leave the handle as it was; a type that builds but
// does not store gives the store's error and leaves the value void.
MgErr TypeStringToZbVariant(LStr** typeString, ZbVariant** slot);

// Reads the flattened datum of the type string into the handle's variant
// (its attributes dropped; a void type clears the contents and keeps them),
// the data read in the context of the VI when one is given. A null handle
// only checks. 1 with the handle as it was for a missing or malformed type
// string, a descriptor that cannot be built, a data count past its handle
// or a type whose datum would be far larger than the bytes given; once the
// type is accepted, data that do not read or do not store give 1 and a lack
// of memory 2, and the contents of the variant the handle holds are cleared
// (a failed store has dropped its attributes already, so it is freed).
MgErr ConvertFlatGDataToZbVariant(LStr** flat, _Int16Array** typeString, ZbVariant** slot, VirtualInstrument* vi);

// Flattens the variant's datum (a null variant as the empty one) into the
// long string *flat (made when null), then, when that worked, writes its
// type as a type string into *typeString (made when null). Either output
// may be null. The first error.
MgErr ConvertZbVariantToFlatGData(ZbVariant* variant, LStr*** flat, _Int16Array*** typeString);

}  // extern "C"
