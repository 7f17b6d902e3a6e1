/*
 * Packs bytes by leaving out the zeros, in one pass over the stream, chunk by chunk. The output
 * handle is kept one chunk larger than its contents while packing and trimmed at the end. The read
 * buffer is shared by the process and its lock is held for the whole packing, so packings run one
 * at a time.
 */
#include "editor/archive/ArchivePacker.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/threads/ThreadManager.h"

namespace {

constexpr uint32_t kHeaderSize = 4;
constexpr MgErr kEndOfData = fEOF;

struct CopyBuffer {
    UHandle buffer = nullptr;
    ThMutex lock = ThMutexCreateForProcess("archiveCopyBuffer");
};

CopyBuffer& gCopyBuffer() {
    static CopyBuffer s_buffer;
    return s_buffer;
}

}  // namespace

MgErr CompDataCompress(ByteStream* stream, UHandle* packed) {
    if (!packed)
        return mgArgErr;
    *packed = nullptr;
    if (!stream)
        return mgArgErr;
    CopyBuffer& copy = gCopyBuffer();
    ThMutexLock hold(copy.lock);
    if (!copy.buffer && !(copy.buffer = DSNewHandle(kPackChunk)))
        return mFullErr;
    int32_t const remaining = stream->Remaining();
    uint32_t const n = remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
    // One bit for each input byte, rounded up: 10 bytes take 2. The input 5, 0, 7 packs as the
    // size 3, one bitmap byte 5 (bits 0 and 2), then 5 and 7.
    uint32_t const bitmap = (n + 7) / 8;
    UHandle h = DSNewHClr(kHeaderSize + bitmap + kPackChunk);
    if (!h)
        return mFullErr;
    SetALong(*h, static_cast<int32_t>(n));
    uint32_t data = kHeaderSize + bitmap;
    for (uint32_t start = 0; start < n; start += kPackChunk) {
        int32_t got = 0;
        MgErr const err = stream->ReadBytes(static_cast<int32_t>(kPackChunk), &got, *copy.buffer);
        if (err && err != kEndOfData) {
            DSDisposeHandle(h);
            return err;
        }
        uint8_t const* in = *copy.buffer;
        for (uint32_t k = 0; k < static_cast<uint32_t>(got) && start + k < n; ++k) {
            uint8_t* out = *h;
            // Every byte is stored, but only a non-zero one moves the position on, so a zero is
            // overwritten by what follows or trimmed off.
            out[data] = in[k];
            if (in[k]) {
                ++data;
                out[kHeaderSize + (start + k) / 8] |= static_cast<uint8_t>(1u << ((start + k) % 8));
            }
        }
        if (err == kEndOfData || got <= 0)
            break;
        // Makes room for another whole chunk without a single zero.
        if (DSSetHSzClr(h, data + kPackChunk)) {
            DSDisposeHandle(h);
            return mFullErr;
        }
    }
    if (MgErr err = DSSetHandleSize(h, data)) {
        DSDisposeHandle(h);
        return err;
    }
    *packed = h;
    return mgNoErr;
}

MgErr CompDataCompressHandle(UHandle h, UHandle* packed) {
    int32_t const size = h && *h ? DSGetHandleSize(h) : 0;
    StringByteStream stream(size ? *h : nullptr, size);
    return CompDataCompress(&stream, packed);
}

// The null pointer makes the next packing allocate the buffer again.
void ArchiveFreeCopyBuffer() {
    CopyBuffer& copy = gCopyBuffer();
    ThMutexLock hold(copy.lock);
    DSDisposeHandle(copy.buffer);
    copy.buffer = nullptr;
}
