// Compiled VIs: the code-platform identifiers of the platforms a host names,
// the image of a VI for a platform, and the opening of a VI from an image a
// client sends.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ContextDeploymentRecord;
class VirtualInstrument;
class ZBContext;
struct Path_t;

// The load flags an image is opened with, and those of a VI image.
inline constexpr int32_t kImageLoadFlags = 0x90100;
inline constexpr int32_t kVIImageFlags = 0x10201004;

// The identifier of the (system code, processor code) pair a host sends; 0
// for any other pair.
uint32_t GetTargetCodeID(uint32_t systemCode, uint32_t processorCode);
// The VI flattened for the platform into *image: its size in the first
// 32-bit word (big-endian), then the bytes. 1 for a null VI or output or a
// zero identifier.
MgErr GetVIImageForCodeID(VirtualInstrument* vi, UHandle* image, int32_t flags, uint32_t codeID,
                          ContextDeploymentRecord* record);
// The VI's file image for the platform into the long string (created or
// resized), saved with the options and, when given, towards the record's
// deployment context. 1 for a null VI or output or a zero identifier.
MgErr SaveVIToBufferForTarget(VirtualInstrument* vi, LStrHandle* out, int32_t options, uint32_t codeID,
                              ContextDeploymentRecord* record);
// Opens the VI that the image holds in the context (found in memory when it
// is there already): 1 for a missing or empty image, the resource file's
// error for an image it cannot read, 7 when no VI results. A VI-reference
// cookie and the VI are handed back when asked for.
MgErr OpenVIFromImage(ZBContext* context, UHandle image, int32_t* loadFlags, Path_t** path, uint32_t* viRef,
                      VirtualInstrument** vi);
