// The record a host sends with a VI download: fixed words at their tail
// offsets, two signature blocks and six length-prefixed blocks. Every field
// and block is checked against the tail's size before it is read; the
// blocks point into the tail.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// The fixed part ends where the blocks start.
inline constexpr int32_t kDownloadFixedSize = 376;
inline constexpr int32_t kDownloadSignatureSize = 16;
// A tail that is shorter than its fields or blocks say.
inline constexpr MgErr kDownloadRecordErr = 1;

struct RTBlock {
    uint8_t const* data = nullptr;
    int32_t size = 0;
};

struct RTDownloadRecord {
    uint32_t probeFlags = 0;      // added to the probe VI's flags
    uint32_t instrState = 0;      // the host's instrument-state word
    unsigned char name[256] = {};  // Pascal string
    uint32_t idWords[2] = {};
    uint32_t loadCopy = 0;        // 1: load even when one is in memory
    uint8_t windowBytes = 0;
    uint8_t debugFlags = 0;
    uint8_t windowOpen = 0;
    uint32_t fpHeap = 0;
    uint32_t probeNode = 0;
    uint32_t probeNumber = 0;
    uint32_t signalChannel = 0;   // 0 for an ordinary VI
    bool signatureOk = false;     // its block had 16 bytes
    uint8_t signature[kDownloadSignatureSize] = {};
    bool typeMapSignatureOk = false;
    uint8_t typeMapSignature[kDownloadSignatureSize] = {};
    RTBlock image;
    RTBlock skipped;
    RTBlock received;  // kept by the host, not read here
    RTBlock path;      // flattened
    RTBlock panelData;
    RTBlock debugData;
};

// 0, or kDownloadRecordErr when the tail is shorter than the fixed part or
// a block's length is negative or runs past the tail.
MgErr ReadDownloadRecord(uint8_t const* tail, int32_t tailSz, RTDownloadRecord* rec);

// The length-prefixed block at *at of a buffer of size bytes; *at moves past
// it. kDownloadRecordErr for a negative or too long length.
MgErr ReadLengthBlock(uint8_t const* buf, int32_t size, int32_t* at, RTBlock* block);
