// The descriptor factory: the one place where the type code of a stored
// descriptor becomes a descriptor of the right class, from the flat form or
// from a record of the saved form. The class of each code is the one the
// kind table holds; a code without one is invalid.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/flat/TDIter.h"

class TDDataReader;

// A new private descriptor in out from the flat descriptor at *pos (typedef
// wrappers included), which must lie whole within the bytes *pos gives; out
// is empty for a null position, bad bytes, too deep a nesting or an invalid
// code, flavor or kind (reported). The position is not advanced.
TDImpPtr& ConstructEltTD(TDImpPtr& out, TDIter* pos, uint32_t options, uint32_t version);

// The empty descriptor of the class that saved records of the code start
// from; null for an invalid code or one whose class needs fields of the
// record (the selector of measurement data, refnums, tags, external data).
TDImpPtr NewTDForSavedCode(uint8_t code);

// Reads one record of the saved form, checks its descriptor in and appends
// it to the reader's records; its slot there, or the null holder on failure.
// A record read before in the same form is taken from the flat-type cache.
// An invalid code, flavor or kind is reported and sets the reader's error
// to 42.
TDImpPtr const& ConstructEltTD(TDDataReader* reader);
