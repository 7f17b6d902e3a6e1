// The parameter block that compiled code fills for a data-connection node.
// On the 32-bit target every field is one 32-bit word (60 bytes, pointers at
// 24, 28, 40, 44, 48, 52 and 56); on a host with wider pointers the pointer
// fields are pointer-sized, in the same order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class ATime128;
class DSTM;
struct QElement;

struct DiagramSWParamBlock {
    MagicCookie_t occurrence;  // the time-out occurrence while the node waits
    MagicCookie_t handler;     // its occurrence handler
    MagicCookie_t refnum;      // the connection; kept between calls of a URL-wired node
    int32_t timeout;           // milliseconds
    int32_t waitForUpdated;    // read: wait for a value newer than the last one read
    int32_t accessMode;        // YKSWAccessModes
    void* data;                // the read output or the write input
    DSTM const* typeMap;       // the calling VI's type map
    int32_t typeIndex;         // the data's entry in it
    MgErr result;              // read by the node after it wakes
    uint8_t* timedOut;         // Boolean output, or null
    QElement* qElement;        // the sleeping node, or null
    ATime128* timestamp;       // or null
    uint64_t* quality;         // or null
    uint32_t* status;          // or null
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DiagramSWParamBlock) == 60 && offsetof(DiagramSWParamBlock, data) == 24 &&
                  offsetof(DiagramSWParamBlock, typeMap) == 28 && offsetof(DiagramSWParamBlock, result) == 36 &&
                  offsetof(DiagramSWParamBlock, timedOut) == 40 && offsetof(DiagramSWParamBlock, qElement) == 44 &&
                  offsetof(DiagramSWParamBlock, timestamp) == 48 && offsetof(DiagramSWParamBlock, quality) == 52 &&
                  offsetof(DiagramSWParamBlock, status) == 56,
              "parameter block layout of the target");
#endif
