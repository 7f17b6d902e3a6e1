// The writer of the VI flex-data form: the general recursive writer, the
// attribute records, the waveform marker and the fast route for simple
// contents.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class IQLBlob;
class ZbVariant;

// Writes the datum of type at *data (advanced past it, aligned first) to *out
// (advanced; a null out only measures) in the mode's parts. The bytes
// written, or -1.
int32_t FlattenToVIFlexData(ZbVariant* context, TDR const* type, unsigned char** data, unsigned char** out,
                            int32_t mode, int32_t depth, int32_t markerDepth);
// All attribute records of the variant, last first; their length or -1.
int32_t FlattenAttrsToVIFlexData(ZbVariant const* variant, unsigned char** out);
// Adds 52 to *size and writes the marker record of the flavour.
void WriteVIFlexDataMDTMarker(unsigned char** out, int32_t flavor, int32_t* size);

// The fast route: *handled 1 when it wrote the blob.
// The blob form of the variant's contents: its length word, then the flex
// data (the fast route first).
MgErr WriteVIFlexDataOfZbVariant(ZbVariant const* variant, IQLBlob* blob);
MgErr FlattenSimpleToVIFlexData(ZbVariant const* variant, IQLBlob* blob, int32_t* handled);
// The fast route's blob starts: the total, the tag, and for an array its
// dimension, element type and count; the payload position out. 1 for a null
// blob or result, 42 for a blob without a write pointer.
MgErr StartVIFlexDataBlob(IQLBlob* blob, int32_t size, int32_t flextype, unsigned char** payload);
MgErr StartVIFlexData1DArray(IQLBlob* blob, int32_t count, int32_t eltSize, int32_t eltFlextype,
                             unsigned char** elements);
