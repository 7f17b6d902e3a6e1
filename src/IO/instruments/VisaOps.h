// The VISA operations of compiled code that are one library call each: the
// refnum's session (opened on first use), the call, and outputs written
// only as each says. Values of 8, 16 and 32 bits are chosen by the width
// code 5, 6 or 7; another code does nothing.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaTypes.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"

class DSTM;

inline constexpr int32_t kVisaWidth8 = 5;
inline constexpr int32_t kVisaWidth16 = 6;
inline constexpr int32_t kVisaWidth32 = 7;
// Type codes of VisaGetAttribute's value.
inline constexpr int32_t kVisaAttrString = 0x30;
inline constexpr int32_t kVisaAttrBoolean = 0x21;

extern "C" {

ViStatus VisaAssertTrigger(uint32_t refnum, uint16_t protocol, DSTM const* map, int32_t entry);
// The status byte only on status 0.
ViStatus VisaReadSTB(uint32_t refnum, uint16_t* status, DSTM const* map, int32_t entry);
ViStatus VisaClear(uint32_t refnum, DSTM const* map, int32_t entry);
ViStatus VisaInXX(uint32_t refnum, uint16_t space, ViBusAddress offset, void* value, DSTM const* map, int32_t entry,
                  int32_t width);
// A null value sends 0.
ViStatus VisaOutXX(uint32_t refnum, uint16_t space, ViBusAddress offset, void const* value, DSTM const* map,
                   int32_t entry, int32_t width);
// The array sized to the count; a failure other than a bus or I/O error
// empties it.
ViStatus VisaMInXX(uint32_t refnum, uint16_t space, ViBusAddress offset, int32_t count, DSHandle* array,
                   int32_t width, DSTM const* map, int32_t entry);
// An empty or missing array: 0 at once.
ViStatus VisaMOutXX(uint32_t refnum, uint16_t space, ViBusAddress offset, DSHandle array, int32_t width,
                    DSTM const* map, int32_t entry);
ViStatus VisaUnlock(uint32_t refnum, DSTM const* map, int32_t entry);
ViStatus VisaMemAlloc(uint32_t refnum, ViBusSize size, ViBusAddress* offset, DSTM const* map, int32_t entry);
ViStatus VisaMemFree(uint32_t refnum, ViBusAddress offset, DSTM const* map, int32_t entry);
// Masks with any of the bits 0x0F: 0xBFFF003D.
ViStatus VisaSetBuf(uint32_t refnum, uint16_t mask, uint32_t size, DSTM const* map, int32_t entry);
ViStatus VisaFlush(uint32_t refnum, uint16_t mask, DSTM const* map, int32_t entry);
ViStatus VisaMove(uint32_t refnum, uint16_t srcSpace, ViBusAddress srcOffset, uint16_t srcWidth, uint16_t dstSpace,
                  ViBusAddress dstOffset, uint16_t dstWidth, ViBusSize length, DSTM const* map, int32_t entry);
ViStatus VisaGPIBREN(uint32_t refnum, uint16_t mode, DSTM const* map, int32_t entry);
ViStatus VisaCommandQuery(uint32_t refnum, uint16_t mode, uint32_t command, uint32_t* response, DSTM const* map,
                          int32_t entry);
ViStatus VisaAssertIntSig(uint32_t refnum, int16_t mode, uint32_t statusId, DSTM const* map, int32_t entry);
ViStatus VisaAssertUtilSig(uint32_t refnum, uint16_t line, DSTM const* map, int32_t entry);
ViStatus VisaMapTrigger(uint32_t refnum, int16_t source, int16_t destination, uint16_t mode, DSTM const* map,
                        int32_t entry);
ViStatus VisaUnMapTrigger(uint32_t refnum, int16_t source, int16_t destination, DSTM const* map, int32_t entry);
ViStatus VisaGpibControlAtn(uint32_t refnum, uint16_t mode, DSTM const* map, int32_t entry);
ViStatus VisaGpibPassControl(uint32_t refnum, uint16_t primary, uint16_t secondary, DSTM const* map, int32_t entry);
ViStatus VisaGpibSIC(uint32_t refnum, DSTM const* map, int32_t entry);
ViStatus VisaReadToFile(uint32_t refnum, Path_t** path, uint32_t count, uint32_t* returned, DSTM const* map,
                        int32_t entry);
ViStatus VisaWriteFromFile(uint32_t refnum, Path_t** path, uint32_t count, uint32_t* returned, DSTM const* map,
                           int32_t entry);
// A missing command: 1.
ViStatus VisaGpibCommand(uint32_t refnum, LStrHandle command, uint32_t* returned, DSTM const* map, int32_t entry);

// A null refnum: 1. The value goes as a 32-bit word.
ViStatus VisaSetAttribute(uint32_t refnum, ViAttr attr, uint32_t value, DSTM const* map, int32_t entry);
// Type code 0x30: a long string; 0x21: a Boolean byte (1 only for 1); any
// other: the attribute's own width into value.
ViStatus VisaGetAttribute(uint32_t refnum, ViAttr attr, void* value, int32_t typeCode, DSTM const* map,
                          int32_t entry);
// The text of the cluster's code (0 without one).
ViStatus VisaStatusDesc(uint32_t refnum, ErrorIOClust const* error, LStrHandle* text, DSTM const* map,
                        int32_t entry);
// Shared locks (2) pass the requested key and receive the access key;
// after a failure the access key is freed.
ViStatus VisaLock(uint32_t refnum, uint32_t timeout, uint32_t lockType, LStrHandle requestedKey,
                  LStrHandle* accessKey, DSTM const* map, int32_t entry);
// The array sized to the length, then to the count returned.
ViStatus VisaUSBCtrlIn(uint32_t refnum, uint16_t value, uint16_t index, int16_t requestType, int16_t request,
                       uint16_t length, DSHandle* array, DSTM const* map, int32_t entry);
// Arrays over 65535 bytes: 0xBFFF0083.
ViStatus VisaUSBCtrlOut(uint32_t refnum, uint16_t value, uint16_t index, int16_t requestType, int16_t request,
                        DSHandle array, DSTM const* map, int32_t entry);

}  // extern "C"

// The attribute's string into *text (made or resized); an empty one leaves
// *text as it was.
ViStatus VGetAttrString(ViSession session, ViAttr attr, LStrHandle* text);
