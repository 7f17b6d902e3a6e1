// The in-place rewrite of one flat type descriptor between the form of an
// older version and the current one, in either direction. Every offset,
// size word, count and name length is checked against the buffer before it
// is used; growth never writes past the buffer's limit.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/flat/TDIter.h"

// The class name of data-acquisition refnums, and the one older data held
// in its place.
inline constexpr char kDAQClassName[] = "DIDOZ";
inline constexpr char kOldDAQClassName[] = "ZBDAQ";

// Nonzero stops the sub-string and sub-array rules.
extern int32_t gDoNotMutateSubTypeTDs;

// Rewrites (apply nonzero) or only measures the descriptor at *td, whose
// buffer's used bytes end at *end and which may grow up to limit (a null
// limit: *end). toPrevious nonzero writes the older form, 0 reads it;
// saturate turns a size word above 65534 into 0xFFFF; version 0 is this
// thread's previous version. changed, sizeChange and peakChange may be null.
// 0; 1 for a null descriptor or buffer, an insane or too deeply nested
// descriptor, no room to grow or a refnum kind of 35 and above; 74 for an
// IVI identity that does not convert; the results are 0 after any failure
// but a null argument or an empty buffer, which leave them untouched.
MgErr TypeMutationCoreBefore80(unsigned char** td, unsigned char** end, unsigned char* limit, int32_t toPrevious,
                               int32_t apply, int32_t saturate, int32_t version, int32_t* changed,
                               int32_t* sizeChange, int32_t* peakChange, int32_t context, int32_t context2);

// The peak change of the descriptor at *td (avail bytes there), measured with
// the buffer's end just past it by its size word; 0 when it cannot be
// measured, the cause then in *err (err may be null, and is 0 otherwise).
int32_t TypeMutationSizeChange(unsigned char** td, uint32_t avail, int32_t toPrevious, int32_t version,
                               int32_t* changed, int32_t context, MgErr* err = nullptr);

// Converts the IVI identity of the refnum descriptor at *td between the older
// and the current form, moving the rest of the buffer (used up to *end, room
// up to limit) by sizeChange. 0; 1 for null arguments; 74 for a corrupt
// descriptor or a size change that does not match.
MgErr MutateIVICOMRefNum(unsigned char** td, unsigned char** end, unsigned char* limit, int32_t toPrevious,
                         int32_t sizeChange);

// The descriptor-service forms: the peak change (and whether a rewrite is
// needed) of the flat descriptor, or the error that kept it from being
// measured, and its rewrite within the room of the iterator, the used bytes
// being its size word's.
MgErr OldFlatTDSizeChange(TDIter flat, uint32_t options, uint32_t version, int32_t* needsMutation,
                          int32_t* change);
MgErr MutateOldFlatTD(TDIter flat, uint32_t options, uint32_t version);
