#include "exec/dataspace/CopyRoutines.h"

#include <cstring>

#include "data/core/CopyData.h"
#include "data/core/PathCopy.h"
#include "data/core/StringCopy.h"
#include "data/measure/MDTCopyConvert.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "objmgr/sessions/GenericSessions.h"
#include "typedesc/container/TDArrayData.h"
#include "typedesc/measure/TDMeasureHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/CopyRoutines";
// Flat copies up to this size are made without the block move.
constexpr int32_t kUnrolledBytes = 32;

// The error cluster as compiled code lays it out.
struct ErrorCluster {
    uint8_t status;
    int32_t code;
    LStrHandle source;
};

template <size_t N>
MgErr CopyBytes(DSHeader*, DCORecord*, void* src, void* dst) {
    std::memcpy(dst, src, N);
    return mgNoErr;
}

MgErr CopyFlatBytes(DSHeader*, DCORecord* record, void* src, void* dst) {
    int32_t const n = record->eltOffset;
    if (n < 0)
        return mgArgErr;
    if (n > kUnrolledBytes) {
        MoveBlock(src, dst, static_cast<uint32_t>(n));
        return mgNoErr;
    }
    auto const* s = static_cast<uint8_t const*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    for (int32_t i = 0; i < n; ++i)
        d[i] = s[i];
    return mgNoErr;
}

MgErr CopyStringData(DSHeader*, DCORecord*, void* src, void* dst) {
    return CopyLStr(*static_cast<LStrHandle*>(src), static_cast<LStrHandle*>(dst));
}

MgErr CopyPathData(DSHeader*, DCORecord*, void* src, void* dst) {
    return CopyPath(*static_cast<Path_t***>(src), static_cast<Path_t***>(dst));
}

MgErr CopyFlatArrayData(DSHeader*, DCORecord* record, void* src, void* dst) {
    return CopyFlatArray(DCOByte(record, kDCOByteHeaderSize), *static_cast<DSHandle*>(src),
                         static_cast<DSHandle*>(dst), DCOByte(record, kDCOByteDims),
                         DCOWord(record, kDCOWordEltSize));
}

// The bytes of a fixed-bound array: the element size times the product of
// the dimension sizes, plus the header; -1 when they do not fit the block.
int64_t FixedBoundBytes(DSHandle h, int32_t dims, int32_t eltSize, int32_t headerSize) {
    int64_t const size = DSGetHandleSize(h);
    if (eltSize < 0 || int64_t{dims} * 4 > size)
        return -1;
    auto const* const sizes = reinterpret_cast<int32_t const*>(*h);
    int64_t bytes = eltSize;
    for (int32_t i = 0; i < dims; ++i) {
        if (sizes[i] < 0)
            return -1;
        bytes *= sizes[i];
        if (bytes > INT32_MAX)
            return -1;
    }
    bytes += headerSize;
    return bytes <= size ? bytes : -1;
}

MgErr CopyFixBndFlatArrayData(DSHeader*, DCORecord* record, void* src, void* dst) {
    DSHandle const from = *static_cast<DSHandle*>(src);
    if (!from) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "NULL source handle ??? why";
        return mgNoErr;
    }
    DSHandle const to = *static_cast<DSHandle*>(dst);
    int64_t const bytes = FixedBoundBytes(from, DCOByte(record, kDCOByteDims), DCOWord(record, kDCOWordEltSize),
                                          DCOByte(record, kDCOByteHeaderSize));
    if (!to || bytes < 0 || bytes > DSGetHandleSize(to))
        return mgArgErr;
    MoveBlock(*from, *to, static_cast<uint32_t>(bytes));
    return mgNoErr;
}

MgErr CopyMeasureData(DSHeader* ds, DCORecord* record, void* src, void* dst) {
    TDR const type = DCOValueType(ds, record);
    int32_t const flavor = TDRMeasureData(type.GetTDImpPtr(), 1).GetFlavor();
    return CopyConvertMeasureData(src, dst, flavor, flavor, 0);
}

MgErr CopyErrorCluster(DSHeader*, DCORecord*, void* src, void* dst) {
    auto const* const from = static_cast<ErrorCluster const*>(src);
    auto* const to = static_cast<ErrorCluster*>(dst);
    to->status = from->status;
    to->code = from->code;
    return CopyLStr(from->source, &to->source);
}

MgErr CopyFixBndStringData(DSHeader*, DCORecord*, void* src, void* dst) {
    LStrHandle const from = src ? *static_cast<LStrHandle*>(src) : nullptr;
    if (!from)
        return mgNoErr;
    LStrHandle const to = *static_cast<LStrHandle*>(dst);
    int64_t const bytes = int64_t{(*from)->cnt} + 4;
    if (!to || (*from)->cnt < 0 || bytes > DSGetHandleSize(reinterpret_cast<UHandle>(from)) ||
        bytes > DSGetHandleSize(reinterpret_cast<UHandle>(to)))
        return mgArgErr;
    MoveBlock(*from, *to, static_cast<uint32_t>(bytes));
    return mgNoErr;
}

MgErr CallCustomCopy(DSHeader* ds, DCORecord* record, void* src, void* dst) {
    if (!ds->codeBase)
        return mgArgErr;
    auto const copy = reinterpret_cast<DCOCopyRoutine>(ds->codeBase + static_cast<uintptr_t>(static_cast<uint32_t>(
                                                                           DCOWord(record, kDCOWordCustomCopy))));
    return copy(ds, record, src, dst);
}

MgErr CopyRufnumByVal(DSHeader* ds, DCORecord* record, void* src, void* dst) {
    TDR const type = DCOValueType(ds, record);
    if (!type.IsUserDefinedRef())
        return bogusError;
    if (!src || !dst)
        return mgNoErr;
    return GMCopySesnByVal(type, static_cast<uint32_t*>(src), static_cast<uint32_t*>(dst));
}

}  // namespace

extern "C" {

DCOCopyRoutine const gDCOCopyRoutines[kDCOCopyRoutineCount] = {
    NormalVIDCOCopyProc,  CopyBytes<1>,         CopyBytes<2>,     CopyBytes<4>,         CopyBytes<8>,
    CopyBytes<16>,        CopyFlatBytes,        CopyStringData,   CopyPathData,         CopyFlatArrayData,
    CopyFixBndFlatArrayData, CopyMeasureData,   CopyErrorCluster, CopyFixBndStringData, CopyArrayOfLStrsProc,
    CallCustomCopy,       CopyRufnumByVal,
};

MgErr NormalVIDCOCopyProc(DSHeader* ds, DCORecord* record, void* src, void* dst) {
    return CopyDataTDR(DCOValueType(ds, record), src, dst, 0, ExecVIContext(static_cast<VirtualInstrument*>(ds->vi)));
}

MgErr CopyArrayOfLStrsProc(DSHeader*, DCORecord*, void* src, void* dst) {
    LStrArrayHandle const from = *static_cast<LStrArrayHandle*>(src);
    auto* const to = static_cast<LStrArrayHandle*>(dst);
    int32_t const n = from && *from ? (*from)->dimSize : 0;
    if (n < 0 || (from && static_cast<int64_t>(LStrArraySize(n)) > DSGetHandleSize(reinterpret_cast<UHandle>(from))))
        return mgArgErr;
    if (MgErr const err = LStrArraySetSize(to, n))
        return err;
    if (n == 0)
        return mgNoErr;
    if (!*from || !*to || !**to) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL Arrays in CopyArrayOfLStrs";
        return mgArgErr;
    }
    for (int32_t i = 0; i < n; ++i)
        if (MgErr const err = CopyLStr((*from)->elt[i], &(**to)->elt[i]))
            return err;
    return mgNoErr;
}

}  // extern "C"

MgErr CopyDCOValue(DSHeader* ds, DCORecord* record, void* src, void* dst) {
    if (record->copyRoutine >= kDCOCopyRoutineCount) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "copyProcIdx is out of range fpe->copyProcIdx:" << static_cast<int>(record->copyRoutine);
        return mgArgErr;
    }
    return gDCOCopyRoutines[record->copyRoutine](ds, record, src, dst);
}
