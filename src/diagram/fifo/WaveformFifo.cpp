// Waveform transfers: each direction's translator under its own mutex.
#include "diagram/fifo/FifoLibrary.h"
#include "diagram/fifo/FifoRecords.h"
#include "diagram/fifo/FifoTransfer.h"
#include "diagram/fifo/RTFifo.h"
#include "manager/threads/ThreadManager.h"

// FifoTransfer gets the refnum, the flags and a callback; the callback finds the translator, lets
// the library fill its element buffer and then unpacks that buffer into the waveform.
MgErr RTFIFOReadWaveform(MagicCookie_t* refnum, ZBCOMDataRec* waveform, uint8_t* timedOut, uint32_t timeout,
                         uint32_t* remaining, uint32_t mode) {
    return FifoTransfer(refnum, 1, timedOut, remaining, [&](FIFORefInfo* info, uint32_t* flag, uint32_t* left) {
        // A FIFO of another kind makes the cast null, so the refnum is refused before any lock is
        // taken.
        auto* fifo = dynamic_cast<WaveformFIFOID*>(info->fifo);
        if (!fifo)
            return kFifoBadRefnum;
        // Held across both the library read and the unpacking: they share one element buffer, and
        // a second reader would overwrite it in between.
        ThMutexLock const lock(fifo->ReadMutex());
        NBWaveformTranslator& translator = fifo->ReadTranslator();
        uint32_t bytes = 0;
        MgErr err = FifoProc<ReadCNBFIFOProc>(kFifoRead)(info->instance, translator.ElementBuffer(), &bytes, timeout,
                                                         flag, left, mode);
        // After an error or with the flag set the buffer is not unpacked, so the caller's waveform
        // keeps its contents.
        if (!err && !*flag)
            err = translator.ToWaveform(waveform, bytes);
        return err;
    });
}

MgErr RTFIFOWriteWaveform(MagicCookie_t* refnum, ZBCOMDataRec* waveform, uint8_t* timedOut, uint32_t timeout,
                          uint32_t* remaining, uint32_t mode) {
    return FifoTransfer(refnum, FifoWriteFlag(timedOut), timedOut, remaining,
                        [&](FIFORefInfo* info, uint32_t* flag, uint32_t* left) {
                            auto* fifo = dynamic_cast<WaveformFIFOID*>(info->fifo);
                            if (!fifo)
                                return kFifoBadRefnum;
                            // Packing and sending stay under one lock, since buffer points into
                            // the translator's own memory until the library call returns.
                            ThMutexLock const lock(fifo->WriteMutex());
                            void* buffer = nullptr;
                            uint32_t bytes = 0;
                            MgErr err = fifo->WriteTranslator().FromWaveform(&buffer, waveform, &bytes);
                            // A waveform that cannot be packed leaves nothing to send, so the
                            // library is not called.
                            if (!err)
                                err = FifoProc<WriteCNBFIFOProc>(kFifoWrite)(info->instance, buffer, bytes, timeout,
                                                                             flag, left, mode);
                            return err;
                        });
}
