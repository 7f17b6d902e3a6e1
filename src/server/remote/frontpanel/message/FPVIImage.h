// A VI image a client sends (kFPDownloadVI, kFPDownloadProbeVI): the
// 580-byte descriptor, whose words are big-endian, and the blocks after it
// (a length word, native once the packet was standardized, and that many
// bytes), every offset and length checked against the tail first.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class FPConnection;
class VirtualInstrument;
class ZBContext;

inline constexpr uint32_t kFPImageDescriptorSize = 580;
inline constexpr MgErr kFPErrNotStandardVI = 1035;

struct FPByteSpan {
    uint8_t const* data = nullptr;
    uint32_t size = 0;
};

struct FPVIImage {
    int32_t viType = 0;          // word 536
    uint32_t word528 = 0;
    uint32_t word532 = 0;
    uint8_t stateByte = 0;       // low byte of word 544
    uint8_t panelByte = 0;       // low byte of word 548
    uint32_t flags = 0;          // word 8
    uint32_t probeVIRef = 0;     // word 564
    uint32_t probeNode = 0;      // word 568
    uint32_t probeParam = 0;     // word 572
    uint32_t dsHeaderWord = 0;   // word 576
    unsigned char name[256] = {};           // the Pascal string at 16
    unsigned char requestedName[256] = {};  // the Pascal string at 272
    FPByteSpan code;       // the compiled image
    FPByteSpan path;       // remote debugging: the flattened path
    FPByteSpan panelData;
};

// 0, or 1 when the tail is shorter than the descriptor or a block runs
// past it.
MgErr FPPParseVIImage(uint8_t const* tail, uint32_t size, bool remoteDebug, FPVIImage* out);

// Loads the image the connection received into the context: 1011 without
// a context, 1 for an image that does not parse, 1035 (logged) for a VI
// type other than 2, 10, 11, 12 and 13 on a panel connection.
MgErr LoadVIFromMemImage(ZBContext* context, uint8_t const* tail, uint32_t size, VirtualInstrument** vi,
                         FPConnection const* conn);
