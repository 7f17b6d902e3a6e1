/* The entry points of the real-time FIFO library, which the engine loads by
 * file name and binds by symbol name. Plain C, so that a library can include
 * it alone. Every integer is unsigned 32-bit; transfers and callbacks return
 * a signed 32-bit error. */
#ifndef ZB_DIAGRAM_NBFIFOINTERFACE_H
#define ZB_DIAGRAM_NBFIFOINTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's file name; the host loads it from the resource folder. */
#define ZB_NBFIFO_LIBRARY_NAME "nbfifo.dll"

/* Read and write modes of a FIFO. */
enum { kNBFifoPolling = 0, kNBFifoBlocking = 1 };

/* A library FIFO, null on failure. */
typedef void* (*CreateCNBFIFOProc)(uint32_t depth, uint32_t elementBytes, uint32_t readMode, uint32_t writeMode);
/* One user's handle on a library FIFO, null on failure. */
typedef void* (*CreateCNBFIFOInstanceProc)(void* fifo);
typedef void (*DestroyCNBFIFOInstanceProc)(void* instance);
/* The instance is about to go: transfers blocked on it give up. */
typedef void (*DestroyHintCNBFIFOInstanceProc)(void* instance);
typedef void (*DestroyCNBFIFOProc)(void* fifo);
/* *byteCount receives the bytes of the element read; *timedOut starts at 1. */
typedef int32_t (*ReadCNBFIFOProc)(void* instance, void* buffer, uint32_t* byteCount, uint32_t timeout,
                                   uint32_t* timedOut, uint32_t* remaining, uint32_t mode);
typedef int32_t (*WriteCNBFIFOProc)(void* instance, void const* buffer, uint32_t byteCount, uint32_t timeout,
                                    uint32_t* timedOut, uint32_t* remaining, uint32_t mode);
typedef int32_t (*ResetCallbackCNBFIFOProc)(uint32_t word);
typedef int32_t (*UnreserveCallbackCNBFIFOProc)(uint32_t word);

#ifdef __cplusplus
}
#endif

#endif
