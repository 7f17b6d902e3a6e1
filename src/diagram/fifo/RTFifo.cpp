/*
 * Implements the calls compiled code makes on real-time FIFOs, between the refnum records and the
 * library's bound entry points. RTFIFOSysInit comes first, as it makes the jar and locks used by
 * the rest. RTFIFOCreate gathers its arguments in a FifoRequest and, under both locks, opens the
 * FIFO of that name or makes a new one, then registers a cleanup procedure for the refnum.
 * Transfers run inside FifoTransfer, which holds a use of the refnum while the library may block.
 * Deletion removes the cleanup entry, hints to the instance and drops the creation use, leaving
 * the records to the last user.
 */
#include "diagram/fifo/RTFifo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "diagram/fifo/FifoLibrary.h"
#include "diagram/fifo/FifoRecords.h"
#include "diagram/fifo/FifoTransfer.h"
#include "exec/dataspace/CleanupTable.h"
#include "manager/threads/ThreadManager.h"

namespace {

// What a create asks for, its sizes in 64 bits.
struct FifoRequest {
    std::string name;
    // True for an empty name too; it only chooses between -2202 and -2203 when nothing may be
    // created.
    bool hasNameHandle;
    uint32_t typeKey;
    int64_t depth;
    int64_t valuesPerElement;
    // For a waveform this includes its samples and can exceed 32 bits: 300,000,000 samples of 8
    // bytes are 2,400,000,000.
    int64_t valueSize;
    int32_t bytesPerSample;
    int32_t arrayHeaderSize;
    bool createIfMissing;
    uint32_t readMode;
    uint32_t writeMode;

    int64_t ElementBytes() const { return valuesPerElement * valueSize; }
    // Sizes a library FIFO and the array routines can carry.
    bool Sized() const {
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        // The value size is bounded before ElementBytes() multiplies, so the 64-bit product of two
        // 31-bit numbers cannot overflow. Leaving room for the header keeps an array's whole size
        // within int32_t.
        return depth >= 1 && valueSize >= 1 && valuesPerElement >= 1 && valueSize <= kMax &&
               arrayHeaderSize >= 0 && ElementBytes() <= kMax - arrayHeaderSize;
    }
};

MgErr Register(MagicCookie_t refnum) {
    RTSetCleanupProc(RTFIFODeleteByRefNum, refnum, kCleanupOutermostDS);
    return mgNoErr;
}

// The refnum record without its FIFO reference: a failed open.
void DiscardOpen(FIFORefInfo* info) {
    // No reference to the FIFO is released, because OpenExisting counts one only after the open
    // has succeeded. DeleteFifoRefInfo would take away a reference belonging to another refnum.
    if (!info)
        return;
    if (info->instance)
        FifoProc<DestroyCNBFIFOInstanceProc>(kFifoDestroyInstance)(info->instance);
    delete info;
}

MgErr OpenExisting(FIFOID* fifo, FifoRequest const& r, MagicCookie_t* refnum) {
    FIFORefInfo* info = NewFifoRefInfo(fifo);
    MgErr err = mgNoErr;
    // A different type key gives -2201 when creation was allowed and -2204 when it was not. With
    // equal keys the element sizes must agree: a request for 4 values of 8 bytes, 32, does not
    // open a FIFO of 64-byte elements. Depth and modes are not compared.
    if (r.typeKey != fifo->TypeKey())
        err = r.createIfMissing ? kFifoElementMismatch : kFifoTypeMismatch;
    else if (r.ElementBytes() != static_cast<int64_t>(fifo->ElementBytes()))
        err = kFifoElementMismatch;
    MagicCookie_t cookie = 0;
    if (!err && info && info->instance)
        cookie = MCNewCookie(gFifoJar, &info);
    if (!err && !cookie)
        err = FifoDefaultCreateFailErr();
    if (err) {
        DiscardOpen(info);
        return err;
    }
    // From here the refnum record owns a reference, which DeleteFifoRefInfo gives back.
    fifo->Retain();
    *refnum = cookie;
    return Register(cookie);
}

FIFOID* NewRecord(void* libraryFifo, FifoRequest const& r) {
    auto const values = static_cast<int32_t>(r.valuesPerElement);
    auto const size = static_cast<int32_t>(r.valueSize);
    // Only a positive sample size makes a waveform record, the same test by which RTFIFOCreate
    // enlarges the value size.
    if (r.bytesPerSample > 0)
        return new (std::nothrow) WaveformFIFOID(libraryFifo, r.typeKey, values, size, r.arrayHeaderSize,
                                                 static_cast<uint32_t>(r.bytesPerSample));
    return new (std::nothrow) FIFOID(libraryFifo, r.typeKey, values, size, r.arrayHeaderSize);
}

MgErr CreateNew(FifoRequest const& r, LStrHandle* name, uint8_t* created, MagicCookie_t* refnum) {
    if (!r.createIfMissing)
        return r.hasNameHandle ? kFifoNameNotFound : kFifoNoNameNotFound;
    if (!r.Sized())
        return kFifoBadDimensions;
    void* const libraryFifo = FifoProc<CreateCNBFIFOProc>(kFifoCreate)(
        static_cast<uint32_t>(r.depth), static_cast<uint32_t>(r.ElementBytes()), r.readMode, r.writeMode);
    if (!libraryFifo)
        return FifoDefaultCreateFailErr();
    FIFOID* const fifo = NewRecord(libraryFifo, r);
    if (!fifo) {
        // No record owns the library FIFO yet, so it is destroyed by hand; later failures leave
        // that to the FIFOID destructor.
        FifoProc<DestroyCNBFIFOProc>(kFifoDestroy)(libraryFifo);
        return mFullErr;
    }
    FIFORefInfo* const info = NewFifoRefInfo(fifo);
    MagicCookie_t cookie = 0;
    int err = mgNoErr;
    // Init runs last because the name enters the table only once the whole creation has succeeded.
    // It also fills the record's name, which serves as the key below.
    if (info && info->instance && (cookie = MCNewCookie(gFifoJar, &info)) != 0 && fifo->Init(&err, name)) {
        *created = 1;
        if (!r.name.empty())
            FIFOID::M_fifoNameMap()[fifo->Name()] = fifo;
        *refnum = cookie;
        return Register(cookie);
    }
    // The cookie goes before the record its word points to. Releasing the only reference then
    // deletes the FIFOID and its library FIFO, directly if there is no refnum record.
    if (cookie)
        MCDisposeCookie(gFifoJar, cookie, nullptr);
    if (info) {
        DeleteFifoRefInfo(info);
    } else {
        ThMutexLock const lock(gFifoDescriptorLock);
        fifo->Release();
    }
    // An error set by Init wins; otherwise the failure came from the record, the instance or the
    // cookie.
    return err ? err : FifoDefaultCreateFailErr();
}

// Closes one refnum: its cleanup entry, a hint to its instance and its creation use.
MgErr CloseRefnum(MagicCookie_t refnum) {
    // Unless the cleanup entry is removed here, the close stops with -2206 and the creation use is
    // left alone.
    if (RTSetCleanupProc(RTFIFODeleteByRefNum, refnum, kCleanupRemove) != 1)
        return kFifoBadRefnum;
    uintptr_t word = 0;
    if (MCGetCookieInfo(gFifoJar, refnum, &word) != mgNoErr || !word)
        return kFifoBadRefnum;
    // The hint precedes the drop so that transfers blocked on the instance give up and return
    // their uses.
    if (void* instance = reinterpret_cast<FIFORefInfo*>(word)->instance)
        FifoProc<DestroyHintCNBFIFOInstanceProc>(kFifoDestroyHint)(instance);
    return DropFifoCreationUse(refnum);
}

// The FIFO record of a live refnum, with a reference the caller releases.
FIFOID* RetainFifoOf(MagicCookie_t refnum) {
    ThMutexLock const lock(gFifoDescriptorLock);
    uintptr_t word = 0;
    // A closed refnum may still have a live cookie while a transfer finishes, so the flag is
    // tested as well.
    if (MCGetCookieInfo(gFifoJar, refnum, &word) != mgNoErr || !word || reinterpret_cast<FIFORefInfo*>(word)->closed)
        return nullptr;
    FIFOID* const fifo = reinterpret_cast<FIFORefInfo*>(word)->fifo;
    if (fifo)
        fifo->Retain();
    return fifo;
}

bool NamesFifo(MagicCookie_t refnum, FIFOID const* fifo) {
    ThMutexLock const lock(gFifoDescriptorLock);
    uintptr_t word = 0;
    if (MCGetCookieInfo(gFifoJar, refnum, &word) != mgNoErr || !word)
        return false;
    auto const* info = reinterpret_cast<FIFORefInfo const*>(word);
    return !info->closed.load() && info->fifo == fifo;
}

MgErr CloseAllOf(MagicCookie_t refnum) {
    // The extra reference keeps the record alive after its refnums are closed, so the pointer
    // NamesFifo compares cannot come to mean another FIFO.
    FIFOID* const fifo = RetainFifoOf(refnum);
    MgErr err = CloseRefnum(refnum);
    if (!fifo)
        return err;
    UHandle list = nullptr;
    if (MCGetCookieList(gFifoJar, &list) == mgNoErr && list) {
        int32_t count = 0;
        // The list is a 32-bit count followed by the cookies, so entry 0 starts 4 bytes in; memcpy
        // makes no assumption about alignment.
        std::memcpy(&count, *list, sizeof count);
        for (int32_t i = 0; i < count; ++i) {
            MagicCookie_t other = 0;
            std::memcpy(&other, *list + sizeof count + static_cast<size_t>(i) * sizeof other, sizeof other);
            // The list is a snapshot of the whole jar, other FIFOs' refnums included, so each
            // cookie is looked up afresh. The first refnum is skipped as already closed.
            if (other != refnum && NamesFifo(other, fifo)) {
                MgErr const closed = CloseRefnum(other);
                // The first error is kept and the remaining refnums are still closed.
                err = err ? err : closed;
            }
        }
        DSDisposeHandle(list);
    }
    // This may be the last reference, and the deletion then edits the name table under this lock.
    ThMutexLock const lock(gFifoDescriptorLock);
    fifo->Release();
    return err;
}

using ReadFn = ReadCNBFIFOProc;
using WriteFn = WriteCNBFIFOProc;

}  // namespace

MgErr RTFIFOSysInit(void) {
    // The jar and locks remain when the binding fails, so a later call only has to repeat the
    // binding.
    if (MgErr err = InitFifoBookkeeping())
        return err;
    return BindFifoLibrary();
}

MgErr RTFIFOReset(uint32_t word) {
    // The library's own result is dropped.
    FifoProc<ResetCallbackCNBFIFOProc>(kFifoResetCallback)(word);
    return mgNoErr;
}

MgErr RTFIFOUnreserve(uint32_t word) {
    FifoProc<UnreserveCallbackCNBFIFOProc>(kFifoUnreserveCallback)(word);
    return mgNoErr;
}

MgErr RTFIFOCreate(int32_t depth, int32_t valuesPerElement, int32_t samplesPerWaveform, LStrHandle* name,
                   uint32_t typeKey, int32_t valueSize, int32_t bytesPerSample, int32_t arrayHeaderSize,
                   uint8_t createIfMissing, uint8_t* created, MagicCookie_t* refnum, int16_t const* modes) {
    FifoRequest r{};
    r.hasNameHandle = name && *name;
    if (r.hasNameHandle && **name && (**name)->cnt > 0)
        r.name.assign(reinterpret_cast<char const*>((**name)->str), static_cast<size_t>((**name)->cnt));
    r.typeKey = typeKey;
    r.depth = depth;
    r.valuesPerElement = valuesPerElement;
    r.valueSize = valueSize;
    r.bytesPerSample = bytesPerSample;
    r.arrayHeaderSize = arrayHeaderSize;
    r.createIfMissing = createIfMissing != 0;
    r.readMode = modes ? static_cast<uint32_t>(modes[0]) : 0;
    r.writeMode = modes ? static_cast<uint32_t>(modes[1]) : 0;
    // With a value size of 16 and 100 samples of 8 bytes, the value size becomes 16 + 800 = 816.
    // The cast makes the product 64-bit before it is checked.
    if (bytesPerSample > 0)
        r.valueSize += static_cast<int64_t>(samplesPerWaveform) * bytesPerSample;

    // Both locks are held from the lookup to the table entry, so two creations with one name
    // cannot both miss it and make two FIFOs.
    ThMutexLock const outer(gCreateDestroyLock);
    ThMutexLock const inner(gFifoDescriptorLock);
    uint8_t createdFlag = 0;
    MagicCookie_t cookie = 0;
    auto& names = FIFOID::M_fifoNameMap();
    // A FIFO without a name is never looked up, so each such request goes to CreateNew.
    auto const existing = r.name.empty() ? names.end() : names.find(r.name);
    MgErr const err = existing != names.end() ? OpenExisting(existing->second, r, &cookie)
                                              : CreateNew(r, name, &createdFlag, &cookie);
    // The outputs are written on failure too, as 0; opening an existing FIFO also leaves the
    // created flag at 0.
    if (created)
        *created = createdFlag;
    if (refnum)
        *refnum = cookie;
    return err;
}

MgErr RTFIFODelete(MagicCookie_t* refnum, uint8_t all) {
    if (!refnum)
        return kFifoBadRefnum;
    // Only the outer lock is taken here; the helpers take the descriptor lock for short steps,
    // after it, as the lock order requires.
    ThMutexLock const lock(gCreateDestroyLock);
    return all ? CloseAllOf(*refnum) : CloseRefnum(*refnum);
}

MgErr RTFIFODeleteByRefNum(uint32_t refnum) {
    ThMutexLock const lock(gFifoDescriptorLock);
    // A refnum that is no longer live is passed over, and the result is 0 either way.
    if (RTFIFOIsValidRefNum(refnum))
        DropFifoCreationUse(refnum);
    return mgNoErr;
}

MgErr RTFIFORead(MagicCookie_t* refnum, void* value, uint8_t* timedOut, uint32_t timeout, uint32_t* remaining,
                 uint32_t mode) {
    return FifoTransfer(refnum, 1, timedOut, remaining, [&](FIFORefInfo* info, uint32_t* flag, uint32_t* left) {
        // The byte count is required by the library call but not passed on, so the caller's buffer
        // must have room for a whole element.
        uint32_t bytes = 0;
        return FifoProc<ReadFn>(kFifoRead)(info->instance, value, &bytes, timeout, flag, left, mode);
    });
}

MgErr RTFIFOWrite(MagicCookie_t* refnum, void const* value, uint8_t* timedOut, uint32_t timeout,
                  uint32_t* remaining, uint32_t mode) {
    return FifoTransfer(refnum, FifoWriteFlag(timedOut), timedOut, remaining,
                        [&](FIFORefInfo* info, uint32_t* flag, uint32_t* left) {
                            // One value is sent, not a whole element: for 8-byte values the size
                            // is 8, however many values an element has.
                            auto const size = static_cast<uint32_t>(info->fifo->ValueSize());
                            return FifoProc<WriteFn>(kFifoWrite)(info->instance, value, size, timeout, flag, left,
                                                                 mode);
                        });
}

namespace {

// Where an array's values start.
uint32_t ArrayDataOffset(FIFOID const* fifo) {
    // The header size is rounded down to a multiple of 4: 4 stays 4, and 6 gives 4.
    return static_cast<uint32_t>(fifo->ArrayHeaderSize()) & ~3u;
}

}  // namespace

MgErr RTFIFOReadArray(MagicCookie_t* refnum, UHandle* array, uint8_t* timedOut, uint32_t timeout,
                      uint32_t* remaining, uint32_t mode) {
    return FifoTransfer(refnum, 1, timedOut, remaining, [&](FIFORefInfo* info, uint32_t* flag, uint32_t* left) {
        FIFOID const* fifo = info->fifo;
        if (!array)
            return MgErr{mgArgErr};
        uint32_t const bytes = fifo->ElementBytes();
        uint32_t const offset = ArrayDataOffset(fifo);
        // The length word and the values, whatever the header size.
        uint32_t const needed =
            std::max<uint32_t>(std::max<uint32_t>(bytes + static_cast<uint32_t>(fifo->ArrayHeaderSize()),
                                                  offset + bytes),
                               sizeof(int32_t));
        // With 10 values of 8 bytes and a header of 4, 80 + 4 = 84 bytes are needed. A larger
        // handle keeps its size, and only a smaller one is grown.
        if (!*array) {
            if (!(*array = DSNewHandle(needed)))
                return MgErr{mFullErr};
        } else if (static_cast<uint32_t>(DSGetHandleSize(*array)) < needed && DSSetHandleSize(*array, needed)) {
            return MgErr{mFullErr};
        }
        uint32_t count = 0;
        MgErr const err =
            FifoProc<ReadFn>(kFifoRead)(info->instance, **array + offset, &count, timeout, flag, left, mode);
        // Never more than an element, whatever the library claims.
        count = std::min(count, bytes);
        // Without a timeout the byte count becomes a number of values: 80 bytes of 8-byte values
        // store a length of 10.
        if (!*flag)
            count /= static_cast<uint32_t>(fifo->ValueSize());
        std::memcpy(**array, &count, sizeof count);
        return err;
    });
}

MgErr RTFIFOWriteArray(MagicCookie_t* refnum, UHandle array, uint8_t* timedOut, uint32_t timeout,
                       uint32_t* remaining, uint32_t mode) {
    return FifoTransfer(refnum, FifoWriteFlag(timedOut), timedOut, remaining,
                        [&](FIFORefInfo* info, uint32_t* flag, uint32_t* left) {
                            FIFOID const* fifo = info->fifo;
                            // A null array or handle counts as empty: the length and room are 0,
                            // and the library is called with a null buffer and 0 bytes.
                            bool const held = array && *array;
                            int32_t length = 0;
                            if (held)
                                std::memcpy(&length, *array, sizeof length);
                            uint32_t const offset = ArrayDataOffset(fifo);
                            // In 64 bits: a length times the value size never wraps.
                            int64_t const bytes = static_cast<int64_t>(length) * fifo->ValueSize();
                            // The room is what follows the header: a 44-byte handle with its
                            // values at 4 has 40 bytes, enough for 5 values of 8.
                            int64_t const room = held ? DSGetHandleSize(array) - static_cast<int64_t>(offset) : 0;
                            // A shorter array passes and sends only its own bytes. With 80-byte
                            // elements of 8-byte values, a length of 5 sends 40 bytes and a length
                            // of 11, needing 88, is refused.
                            if (length < 0 || bytes > fifo->ElementBytes() || bytes > room)
                                return MgErr{mgArgErr};
                            return FifoProc<WriteFn>(kFifoWrite)(info->instance, held ? *array + offset : nullptr,
                                                                 static_cast<uint32_t>(bytes), timeout, flag, left,
                                                                 mode);
                        });
}
