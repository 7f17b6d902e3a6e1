// The conversion of object identities read from data of an older version
// (this thread's previous version) to the current form: VISA and IVI kinds
// renumbered, the IVI class name moved, and the connector pane or control
// type that object references carry rewritten like any older descriptor.
// The old block stays in place on every failure.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZBContext;

// Converts the identity in the pointer block *rido of *size bytes, storing a
// new block and its size when it changes. 1 for a null argument, 0 for a
// null identity, 2 without memory, a rewrite's error, or 42, reported, when
// no identity is left without an error.
MgErr MutateRIDoBefore80(unsigned char** rido, uint32_t* size, ZBContext* context);

// Rewrites the descriptor embedded in an object reference (toPrevious
// nonzero: to the older form). 0 when there is none (reported) or nothing
// changes.
MgErr MutateRidoEmbeddedTD(unsigned char** rido, uint32_t* size, int32_t toPrevious, int32_t context);

// Kind 15 for an IVI identity (10, 15), else 14; the writing direction is
// reported. 0, or 1 for a block without its kind word.
MgErr MutateVisaIviKind(unsigned char* rido, uint32_t size, int32_t toPrevious);
// A new block, 2 bytes longer, holding the IVI identity in the current form.
// 0; 2 without memory; 74 for a body that does not convert.
MgErr MutateIVIOMIdHandle(unsigned char** rido, uint32_t* size);

// The identity inside the flat refnum descriptor at td (avail bytes), after
// typedef wrappers; null when there is none.
unsigned char* RefnumFlatTDOMId(unsigned char* td, uint32_t avail);
// 1 with reject set; else checks the class length of an automation identity
// (0, 1, 49 or 69, others reported) and returns 0.
MgErr OleStandardizeRefnumTD(unsigned char* td, uint32_t avail, int32_t reject);

