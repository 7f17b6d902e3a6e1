// The compiled image of a VI as the protocols send it: the bytes of its VI
// file, for the code type of this build's processor.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

// The image of the VI in a new handle (*mustDispose 1) and its size (0 on
// an error).
MgErr GetVIImage(VirtualInstrument* vi, int32_t* mustDispose, int32_t* size, UHandle* image);

namespace rtvi {

// The image for a code type: this build's (kZBProcessorCode) is the VI's
// own; another gives 1 without a code context, and no image (0) when the
// context holds no VI of that name compiled for it.
MgErr GetVIImageForCodeID(VirtualInstrument* vi, int32_t* mustDispose, int32_t* size, UHandle* image,
                          uint32_t codeType, ZBContext* codeContext);

}  // namespace rtvi

// Installs the image routine as the context layer's FlattenVIForCodeID.
void InstallVIImageServices();
