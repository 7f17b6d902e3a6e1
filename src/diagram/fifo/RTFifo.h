// Real-time FIFOs for compiled code: creating and opening FIFOs by name,
// reading and writing values, arrays and waveforms, and deleting refnums.
// The transport is the FIFO library's; without it every entry stays on its
// fallback. Refnums are cookies of gFifoJar; Booleans are bytes.
#pragma once

#include <cstdint>

#include "data/measure/WaveformCOM.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

inline constexpr MgErr kFifoBadDimensions = -1;
inline constexpr MgErr kFifoNoLibraryYet = -2200;
inline constexpr MgErr kFifoElementMismatch = -2201;
inline constexpr MgErr kFifoNameNotFound = -2202;
inline constexpr MgErr kFifoNoNameNotFound = -2203;
inline constexpr MgErr kFifoTypeMismatch = -2204;
inline constexpr MgErr kFifoBadRefnum = -2206;

extern "C" {

// Makes the refnum jar and the locks and binds the library when it is not
// bound; a library that does not load is tried again on the next call.
MgErr RTFIFOSysInit(void);
// Pass the word to the library; always 0.
MgErr RTFIFOReset(uint32_t word);
MgErr RTFIFOUnreserve(uint32_t word);
// modes: read mode then write mode (0 polling, 1 blocking); null for both 0.
// bytesPerSample above 0 makes a waveform FIFO, whose value size grows by
// samplesPerWaveform × bytesPerSample.
MgErr RTFIFOCreate(int32_t depth, int32_t valuesPerElement, int32_t samplesPerWaveform, LStrHandle* name,
                   uint32_t typeKey, int32_t valueSize, int32_t bytesPerSample, int32_t arrayHeaderSize,
                   uint8_t createIfMissing, uint8_t* created, MagicCookie_t* refnum, int16_t const* modes);
MgErr RTFIFORead(MagicCookie_t* refnum, void* value, uint8_t* timedOut, uint32_t timeout, uint32_t* remaining,
                 uint32_t mode);
MgErr RTFIFOWrite(MagicCookie_t* refnum, void const* value, uint8_t* timedOut, uint32_t timeout,
                  uint32_t* remaining, uint32_t mode);
// all: every refnum of the refnum's FIFO.
MgErr RTFIFODelete(MagicCookie_t* refnum, uint8_t all);
// *array is made or grown to hold an element; its length counts values.
MgErr RTFIFOReadArray(MagicCookie_t* refnum, UHandle* array, uint8_t* timedOut, uint32_t timeout,
                      uint32_t* remaining, uint32_t mode);
// An array longer than an element, or than its handle holds, is refused
// with 1 before the library is called.
MgErr RTFIFOWriteArray(MagicCookie_t* refnum, UHandle array, uint8_t* timedOut, uint32_t timeout,
                       uint32_t* remaining, uint32_t mode);
MgErr RTFIFOReadWaveform(MagicCookie_t* refnum, ZBCOMDataRec* waveform, uint8_t* timedOut, uint32_t timeout,
                         uint32_t* remaining, uint32_t mode);
MgErr RTFIFOWriteWaveform(MagicCookie_t* refnum, ZBCOMDataRec* waveform, uint8_t* timedOut, uint32_t timeout,
                          uint32_t* remaining, uint32_t mode);

// The cleanup procedure of every FIFO refnum: drops its creation use.
MgErr RTFIFODeleteByRefNum(uint32_t refnum);

}  // extern "C"
