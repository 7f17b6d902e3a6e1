// The walkers of VI parameter data. Flat descriptors are read only within
// their own size words and built whole before any datum is touched.
#include "data/core/ArraySizing.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "server/cintf/CIntDescriptors.h"
#include "server/cintf/ZBCInterface.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/FlatTDChildren.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "server/cintf/CIntDataAccess";
constexpr uint8_t kArrayCode = 0x40;
constexpr uint8_t kClusterCode = 0x50;
constexpr uint32_t kFirstClusterEltAt = 6;
constexpr uint32_t kArrayDimsAt = 6;
constexpr uint32_t kFuncCountAt = 4;

void* Misuse(char const* text) {
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << text;
    return nullptr;
}

// The array descriptor at the stripped flat position: its dimension count
// and element, both inside its bytes; false otherwise.
bool FlatArrayParts(TDIter array, int32_t* dims, TDIter* elt) {
    if (!array || FlatTDCode(array) != kArrayCode)
        return false;
    *dims = flattd::I16(array, 4);
    if (*dims < 0)
        return false;
    *elt = flattd::WholeAt(array, kArrayDimsAt + 4 * static_cast<uint32_t>(*dims));
    return static_cast<bool>(*elt);
}

// The array type of a handle: its element and dimension count; false for
// another kind.
bool ArrayShape(TDR const& array, TDR* elt, int32_t* dims) {
    if (!array.IsArray())
        return false;
    *elt = EltOf(array);
    *dims = NumDims(array);
    return !elt->IsEmpty();
}

// The handle sized for n elements, its first dimension n and any others 1.
MgErr SizeArray(TDR const& array, int32_t n, DSHandle* h) {
    TDR elt;
    int32_t dims = 0;
    if (!h || n < 0 || !ArrayShape(array, &elt, &dims))
        return mgArgErr;
    if (MgErr err = SetArraySizeFromTDR(elt, dims, h, n))
        return err;
    if (!*h && !(*h = DSNewHClr(static_cast<uint32_t>(ArrayHeaderSize(elt, dims)))))
        return mFullErr;
    auto* const words = reinterpret_cast<int32_t*>(**h);
    for (int32_t i = 0; i < dims; ++i)
        words[i] = i == 0 ? n : 1;
    return mgNoErr;
}

unsigned char** NewArray(TDR const& array, int32_t n) {
    DSHandle h = nullptr;
    if (SizeArray(array, n, &h)) {
        DSDisposeHandle(h);
        return nullptr;
    }
    return reinterpret_cast<unsigned char**>(h);
}

// The array type of a flat descriptor, wrappers stepped over.
TDR FlatArrayTD(void const* td) {
    TDIter const array = CIntStrippedFlat(td);
    return array ? TDRFromFlatTD(array, 0, kFlatTDCurrentVersion) : TDR();
}

unsigned char* NewCluster(TDR const& cluster, int* size) {
    if (cluster.IsEmpty() || !size)
        return nullptr;
    int32_t const bytes = cluster.DataSizeCore(0);
    if (bytes < 0)
        return nullptr;
    UPtr const block = DSNewPClr(static_cast<uint32_t>(bytes));
    if (block)
        *size = bytes;
    return block;
}

uintptr_t AlignAddress(uintptr_t address, TDR const& td) {
    // The alignment is where an offset of 1 rounds up to.
    auto const align = static_cast<uintptr_t>(td.AlignDatumCore(1, 0));
    return align > 1 ? (address + align - 1) / align * align : address;
}

MgErr Deflate(TDR const& td, unsigned char* data) {
    if (td.IsEmpty() || !data)
        return mgArgErr;
    DeflateDataTDR(td, data);
    return mgNoErr;
}

}  // namespace

extern "C" {

void* TDPNFromCPTM(const void* td, unsigned char n) {
    TDIter const function = CIntStrippedFlat(td);
    if (!function || FlatTDCode(function) != kFunctionCode || CIntFlatTD(td).IsEmpty())
        return nullptr;
    int32_t const count = flattd::I16(function, kFuncCountAt);
    if (n >= count)
        return nullptr;
    uint32_t offset = 8 + 2 * static_cast<uint32_t>(count);
    for (uint32_t i = 0;; ++i) {
        TDIter const elt = flattd::WholeAt(function, offset);
        if (!elt)
            return nullptr;
        if (i == n)
            return elt.Ptr();
        offset += elt.Avail();
    }
}

void* TypeDescNFromCPTM(const void* td, unsigned char n) {
    TDR const function = CIntLiveTD(td);
    return function.IsFunction() ? EltPartAt(function, n) : nullptr;
}

unsigned char** ZBAllocateArrayTDP(const void* td, int n) {
    return NewArray(FlatArrayTD(td), n);
}

unsigned char** ZBAllocateArrayTypeDesc(const void* td, int n) {
    return NewArray(CIntLiveTD(td), n);
}

MgErr ZBResizeArrayTDP(const void* td, int n, unsigned char*** handle) {
    return SizeArray(FlatArrayTD(td), n, reinterpret_cast<DSHandle*>(handle));
}

MgErr ZBResizeArrayTypeDesc(const void* td, int n, unsigned char*** handle) {
    return SizeArray(CIntLiveTD(td), n, reinterpret_cast<DSHandle*>(handle));
}

unsigned char* ZBArrayFirstEltTDP(void** td, unsigned char* data, int* eltSize) {
    if (!td || !data || !eltSize)
        return nullptr;
    TDIter const array = CIntStrippedFlat(*td);
    int32_t dims = 0;
    TDIter elt;
    if (!FlatArrayParts(array, &dims, &elt))
        return nullptr;
    TDR const arrayTD = TDRFromFlatTD(array, 0, kFlatTDCurrentVersion);
    TDR const eltTD = EltOf(arrayTD);
    if (eltTD.IsEmpty())
        return nullptr;
    *td = elt.Ptr();
    *eltSize = eltTD.DataSizeCore(0);
    return data + ArrayHeaderSize(eltTD, dims);
}

unsigned char* ZBArrayNextEltTDP(const void*, unsigned char* elt, int eltSize) {
    return elt ? elt + eltSize : nullptr;
}

unsigned char* ZBArrayFirstEltTypeDesc(void**, unsigned char*, int*) {
    return static_cast<unsigned char*>(
        Misuse("Should not be calling ZBArrayFirstEltFn from new version of C Interface function table. Call "
               "ZBArrayGetNthEltFn instead."));
}

unsigned char* ZBArrayNextEltTypeDesc(const void*, unsigned char*, int) {
    return static_cast<unsigned char*>(
        Misuse("Should not be calling ZBArrayNextEltFn from new version of C Interface function table. Call "
               "ZBArrayGetNthEltFn instead."));
}

unsigned char* ZBArrayGetNthElt(const void* td, unsigned char* data, int n, void** eltTD) {
    TDR elt;
    int32_t dims = 0;
    if (!data || n < 0 || !ArrayShape(CIntLiveTD(td), &elt, &dims))
        return nullptr;
    if (eltTD)
        *eltTD = CIntLiveAddress(elt);
    auto const offset = static_cast<uintptr_t>(ArrayHeaderSize(elt, dims)) +
                        static_cast<uintptr_t>(n) * static_cast<uintptr_t>(elt.DataSizeCore(0));
    return data + offset;
}

unsigned char* ZBAllocateClusterTDP(const void* td, int* size) {
    return NewCluster(CIntFlatTD(td), size);
}

unsigned char* ZBAllocateClusterTypeDesc(const void* td, int* size) {
    TDR const cluster = CIntLiveTD(td);
    return cluster.IsClust() ? NewCluster(cluster, size) : nullptr;
}

MgErr ZBDisposeCluster(unsigned char* data) {
    return DSDisposePtr(data);
}

void* ZBClustGetFirstEltTDP(void* td) {
    TDIter const cluster = CIntStrippedFlat(td);
    if (!cluster || FlatTDCode(cluster) != kClusterCode)
        return nullptr;
    TDIter const first = flattd::WholeAt(cluster, kFirstClusterEltAt);
    return first ? first.Ptr() : nullptr;
}

unsigned char* ZBClustNextEltTDP(void** td, unsigned char* elt) {
    if (!td || !elt)
        return nullptr;
    TDIter const current = CIntFlatBounds(*td);
    TDR const currentTD = CIntFlatTD(*td);
    if (!current || currentTD.IsEmpty())
        return nullptr;
    uint8_t* const next = current.Ptr() + current.Avail();
    TDR const nextTD = CIntFlatTD(next);
    if (nextTD.IsEmpty())
        return nullptr;
    *td = next;
    auto const address = reinterpret_cast<uintptr_t>(elt) + static_cast<uintptr_t>(currentTD.DataSizeCore(0));
    return reinterpret_cast<unsigned char*>(AlignAddress(address, nextTD));
}

void* ZBClustGetFirstEltTypeDesc(void*) {
    return Misuse("Should not be calling GetClustFirstEltTDPFn from new version of C Interface function table. Call "
                  "ZBClustGetNthEltFn instead.");
}

unsigned char* ZBClustNextEltTypeDesc(void**, unsigned char*) {
    return static_cast<unsigned char*>(
        Misuse("Should not be calling ClustNextEltFn from new version of C Interface function table. Call "
               "ZBClustGetNthEltFn instead."));
}

unsigned char* ZBClustGetNthElt(const void* td, unsigned char* data, int n, void** eltTD) {
    TDR const cluster = CIntLiveTD(td);
    if (!cluster.IsClust())
        return nullptr;
    if (eltTD)
        *eltTD = EltPartAt(cluster, n);
    int32_t const offset = EltOffsetAt(cluster, n);
    return data && offset >= 0 ? data + offset : nullptr;
}

MgErr DeflateDataWrapperTDP(const void* td, unsigned char* data) {
    return Deflate(CIntFlatTD(td), data);
}

MgErr DeflateDataWrapperTypeDesc(const void* td, unsigned char* data) {
    return Deflate(CIntLiveTD(td), data);
}

int GetScalarTypeFromTypeDesc(const void* td) {
    switch (CIntLiveTD(td).GetTypeCode()) {
        case 0x01: return kZBScalarInt8;
        case 0x05: return kZBScalarUInt8;
        case 0x02: return kZBScalarInt16;
        case 0x06: return kZBScalarUInt16;
        case 0x03: return kZBScalarInt32;
        case 0x07: return kZBScalarUInt32;
        case 0x04: return kZBScalarInt64;
        case 0x08: return kZBScalarUInt64;
        case 0x0B: return kZBScalarFloatExt;
        case 0x0A: return kZBScalarFloat64;
        case 0x09: return kZBScalarFloat32;
        case 0x0C: return kZBScalarComplex64;
        case 0x0D: return kZBScalarComplex128;
        case 0x0E: return kZBScalarComplexExt;
        case 0x21: return kZBScalarBoolean;
        default: return kZBScalarOther;
    }
}

}  // extern "C"
