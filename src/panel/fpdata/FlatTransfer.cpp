/*
 * Moves values without inner handles, or with one handle of flat data, between a caller's buffer
 * and an object's transfer value. The writes first test the record's notify flags: when a panel is
 * to hear of the change they hand over to WriteDCOTransferData, otherwise they copy under the
 * record's lock and mark an update as owed. The reads copy under the same lock and leave the flags
 * alone. For handles, the size argument becomes a byte count that bounds both the source check and
 * the copy. The latched Boolean reset writes one byte and queues the panel's update itself.
 */
#include "panel/fpdata/FlatTransfer.h"

#include <cstring>

#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/FPLock.h"
#include "panel/fpdata/TransferData.h"
#include "panel/fpdata/TransferProfiling.h"
#include "panel/fpdata/UpdateQueue.h"

static const char _rcsid_[] = "";

namespace zb::fpdata {

namespace {

constexpr char kModule[] = "panel/fpexec";
constexpr int32_t kDefaultHeader = 4;

// The full path is taken while a remote panel observes or the local panel
// is shown and notified.
bool TakesFullPath(DCOView const& v) {
    uint8_t const notify = v.record->notifyFlags;
    return (notify & kNotifyRemote) ||
           (RelaxedLoad(v.ds->frontPanel) && RelaxedLoad(v.ds->panelNotify) && !(notify & kNotifyNoLocal));
}

// Gives the record's lock back before returning, so the caller can go on to WriteDCOTransferData,
// which takes the same lock.
bool FullPath(DCOView const& v) {
    FPLock const lock(v.record->mutex);
    return TakesFullPath(v);
}

// Values marked as two words move like any other: every copy is made under
// the record's lock.
void CopyValue(DCOView const& v, void const* from, void* to) {
    std::memcpy(to, from, static_cast<size_t>(v.size));
}

// The caller holds the record's lock. pendingForPanel alone would tell a later
// WriteDCOTransferData that an update is already under way; updateOwed makes it treat the update
// as still to be queued.
void MarkFlatWrite(DCOTransferRecord* rec) {
    rec->newForDiagram = rec->pendingForPanel = rec->updateOwed = 1;
}

int32_t HeaderSize(DCOView const& v) {
    int32_t const h = v.Byte(kEntHeaderSize);
    return h ? h : kDefaultHeader;
}

// The bytes of an array value of this object in the handle: element size
// times its dimension sizes plus the header; -1 when the handle does not
// hold its dimension sizes or they are negative.
int64_t ArrayBytes(DCOView const& v, UHandle h, int32_t eltSize) {
    // A stored dimension count of 0 is taken as 1.
    int32_t const dims = v.Byte(kEntDims) ? v.Byte(kEntDims) : 1;
    if (!h || !*h || DSGetHandleSize(h) < 4 * dims)
        return -1;
    // Dimensions of 3 and 5 with 8-byte elements and an 8-byte header give 8, 24, 120 and finally
    // 128. A dimension of 0 leaves just the header.
    int64_t count = eltSize;
    for (int32_t d = 0; d < dims; ++d) {
        int32_t const n = zb::LoadNative<int32_t>(*h + 4 * d);
        if (n < 0)
            return -1;
        count *= n;
        // Checked after each factor, so the next product still fits 64 bits. The header is added
        // in 64 bits too, and HandleCount refuses a sum above INT32_MAX.
        if (count > INT32_MAX)
            return -1;
    }
    return count + HeaderSize(v);
}

// The byte count of a flat handle transfer from the handle; -1 when it is
// refused (reported with the text).
int64_t HandleCount(DCOView const& v, UHandle from, int32_t size, int32_t eltSize, char const* text) {
    // Only the low 31 bits count: -2147483632 (0x80000010) asks for 16 bytes, whatever the
    // dimensions say. The handle is not looked at here, so the callers compare its size with the
    // count before copying.
    if (size < -1)
        return size & 0x7FFFFFFF;
    if (size == 0)
        return from ? DSGetHandleSize(from) : 0;
    int64_t const count = ArrayBytes(v, from, eltSize);
    // For -1 the mask gives 2147483647, the widest limit. A size of 100 refuses an array that
    // needs 128 bytes.
    if (count < 0 || count > (size & 0x7FFFFFFF)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << text;
        return -1;
    }
    return count;
}

// *to sized to hold count bytes (never shrunk below them); 2 when it cannot be.
MgErr Reserve(UHandle* to, int64_t count) {
    // A handle that is already large enough keeps its size; a caller that needs the exact size
    // sets it afterwards.
    if (*to && DSGetHandleSize(*to) >= count)
        return mgNoErr;
    if (!*to) {
        *to = DSNewHandle(static_cast<uint32_t>(count));
        return *to ? mgNoErr : mFullErr;
    }
    return DSSetHandleSize(*to, static_cast<uint32_t>(count)) ? mFullErr : mgNoErr;
}

void ClearHeader(DCOView const& v, UHandle h) {
    int32_t const header = HeaderSize(v);
    if (!h || !*h || DSGetHandleSize(h) < header)
        return;
    if (header > kDefaultHeader)
        std::memset(*h, 0, static_cast<size_t>(header));
    else
        zb::StoreNative<int32_t>(*h, 0);
}

}  // namespace

MgErr WriteFlatTransferData(DSHeader* ds, uint32_t index, void* source, QElement* element, void* profile) {
    TransferProfiling const profiling(element, profile);
    DCOView v;
    if (!source || !ViewDCO(ds, index, &v))
        return mgArgErr;
    {
        // The notify flags are tested and the value copied under one hold of the lock, so
        // SetDCOTransferFlags cannot come in between. The block closes before the full path, which
        // locks the same record again.
        FPLock const lock(v.record->mutex);
        if (!TakesFullPath(v)) {
            CopyValue(v, source, v.transfer);
            MarkFlatWrite(v.record);
            return mgNoErr;
        }
    }
    // Element and profile are null because the profiling object above already spans this call.
    return WriteDCOTransferData(ds, index, source, kWriteBoth, nullptr, nullptr);
}

MgErr ReadFlatTransferData(DSHeader* ds, uint32_t index, void* destination, QElement* element, void* profile) {
    TransferProfiling const profiling(element, profile);
    DCOView v;
    if (!destination || !ViewDCO(ds, index, &v))
        return mgArgErr;
    FPLock const lock(v.record->mutex);
    CopyValue(v, v.transfer, destination);
    return mgNoErr;
}

MgErr WriteFlatHandleTransferData(DSHeader* ds, uint32_t index, void** source, QElement* element, void* profile,
                                  int32_t size) {
    TransferProfiling const profiling(element, profile);
    DCOView v;
    if (!source || !ViewDCO(ds, index, &v, sizeof(UHandle)))
        return mgArgErr;
    if (FullPath(v))
        return WriteDCOTransferData(ds, index, source, kWriteBoth, nullptr, nullptr);
    auto const from = static_cast<UHandle>(*source);
    auto* const to = reinterpret_cast<UHandle*>(v.transfer);
    FPLock const lock(v.record->mutex);
    int64_t const count =
        HandleCount(v, from, size, v.Word(kEntValueSize), "bad handle size in WriteFlatHandleTransferData()");
    if (count < 0)
        return mgArgErr;
    MgErr err = mgNoErr;
    if (count > 0) {
        // The source must hold what is copied; the transfer handle grows to it.
        if (!from || !*from || DSGetHandleSize(from) < count)
            return mgArgErr;
        if ((err = Reserve(to, count)) != mgNoErr)
            return err;
        std::memcpy(**to, *from, static_cast<size_t>(count));
        // With size 0 a later read takes its count from the transfer handle's own size, so a
        // handle of 200 bytes is cut back when the count is 128.
        if (size == 0 && DSGetHandleSize(*to) != count && DSSetHandleSize(*to, static_cast<uint32_t>(count)))
            return mFullErr;
    } else if (*to) {
        // Size 0 with a null or empty source comes here. The handle shrinks to its header, which
        // is then zeroed, so an empty array remains instead of old data.
        if (size == 0 && DSSetHandleSize(*to, static_cast<uint32_t>(HeaderSize(v))))
            return mFullErr;
        ClearHeader(v, *to);
    }
    MarkFlatWrite(v.record);
    return err;
}

MgErr ReadFlatHandleTransferData(DSHeader* ds, uint32_t index, void** destination, QElement* element, void* profile,
                                  int32_t size) {
    TransferProfiling const profiling(element, profile);
    DCOView v;
    if (!destination || !ViewDCO(ds, index, &v, sizeof(UHandle)))
        return mgArgErr;
    auto* const to = reinterpret_cast<UHandle*>(destination);
    FPLock const lock(v.record->mutex);
    auto const from = *reinterpret_cast<UHandle*>(v.transfer);
    int64_t const count =
        HandleCount(v, from, size, v.Word(kEntEltSize), "bad handle size in ReadFlatHandleTransferData()");
    if (count < 0)
        return mgArgErr;
    // Checked before the destination is touched: a refused read leaves the caller's handle as it
    // was.
    if (count > 0 && (!from || !*from || DSGetHandleSize(from) < count))
        return mgArgErr;
    // Size 0 makes the destination match the transfer handle exactly, down to no handle at all for
    // 0 bytes. Other sizes go through Reserve, which may leave the destination longer than the
    // count.
    if (size == 0) {
        if (count == 0) {
            DSDisposeHandle(*to);
            *to = nullptr;
            return mgNoErr;
        }
        if (!*to) {
            *to = DSNewHandle(static_cast<uint32_t>(count));
            if (!*to)
                return mFullErr;
        } else if (MgErr err = DSSetHandleSize(*to, static_cast<uint32_t>(count))) {
            return err;
        }
    } else if (count > 0) {
        if (MgErr err = Reserve(to, count))
            return err;
    }
    if (count > 0)
        std::memcpy(**to, *from, static_cast<size_t>(count));
    return mgNoErr;
}

MgErr LatchedBoolTxDataHasBeenRead(DSHeader* ds, uint32_t index, DCOTransferRecord* record, uint8_t* data,
                                   int32_t element, int32_t, int32_t byte, uint32_t states) {
    // Bit 0 is the state that was read, bit 1 the state to return to. A states value of 1 writes 0
    // and 2 writes 1; 0 and 3 change nothing.
    uint8_t const read = states & 1;
    uint8_t const reset = (states >> 1) & 1;
    if (read == reset)
        return mgNoErr;
    DCOView v;
    if (!ViewDCO(ds, index, &v) || record != v.record || !data)
        return mgArgErr;
    // Element 3 with byte 1 gives data + 7. The element is widened before doubling so the product
    // cannot overflow, and DSAddress must accept the offset before the byte is written.
    uint8_t* const target = data + 2 * int64_t{element} + byte;
    auto const base = reinterpret_cast<uint8_t*>(ds);
    if (!DSAddress(ds, target - base, 1))
        return mgArgErr;
    bool queue = false;
    {
        FPLock const lock(record->mutex);
        // A pending value with no update owed counts as already queued, so no second update is
        // added for it.
        queue = !record->pendingForPanel || record->updateOwed;
        *target = reset;
        record->newForDiagram = record->pendingForPanel = 1;
        if (queue)
            record->updateOwed = 0;
    }
    // Both calls wait until the record's lock is released, since QueueUpdate takes the queue's
    // lock.
    SignalFPActivity(ds);
    return queue ? QueueUpdate(ds, index, 0, kUQDCOUpdate) : mgNoErr;
}

MgErr ReadZBGlobal(DSHeader* ds, int32_t index, void* destination, QElement* element, void* profile) {
    TransferProfiling const profiling(element, profile);
    DataSpace* const space = DataSpaceOf(ds);
    return space ? CallDCOCopyFrOpProc(space, index, destination) : mgArgErr;
}

MgErr WriteZBGlobal(DSHeader* ds, int32_t index, void* source, QElement* element, void* profile) {
    TransferProfiling const profiling(element, profile);
    DataSpace* const space = DataSpaceOf(ds);
    return space ? CallDCOCopyToOpProc(space, index, source) : mgArgErr;
}

}  // namespace zb::fpdata
