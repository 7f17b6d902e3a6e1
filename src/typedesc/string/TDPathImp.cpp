#include "typedesc/string/TDPathImp.h"

#include "manager/format/BinDataReader.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "typedesc/string/TDStringServices.h"

namespace {

Path_t*** PathSlot(void* data) {
    return static_cast<Path_t***>(data);
}

Path_t** PathDatum(void const* data) {
    return *static_cast<Path_t** const*>(data);
}

}  // namespace

MgErr TDPathImp::InflateDefData(void* data, int32_t fill) const {
    Path_t*** const slot = PathSlot(data);
    if (!fill)
        *slot = nullptr;
    else if (*slot)
        return mgNoErr;
    *slot = FEmptyPath(nullptr);
    return *slot ? mgNoErr : mFullErr;
}

int32_t TDPathImp::DeflateData(void* start, void* end, int32_t release) const {
    if (!start || reinterpret_cast<uintptr_t>(start) >= reinterpret_cast<uintptr_t>(end))
        return 0;
    Path_t*** const slot = PathSlot(start);
    if (!*slot)
        return 0;
    if (release)
        FDestroyPath(slot);
    else if (Path_t** const emptied = FEmptyPath(*slot))
        *slot = emptied;
    return 0;
}

int32_t TDPathImp::ShrinkData(void* start, void*, int32_t mode) const {
    if (mode != 0 || !start || !*PathSlot(start))
        return 0;
    return FShrinkPath(*PathSlot(start));
}

int32_t TDPathImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!reader || !reader->GetBuffer())
        return 0;
    InputBuf* const buffer = reader->GetBuffer();
    uint32_t const before = buffer->GetBytesRead();
    if (count == 0 || (err && *err))
        return 0;
    Path_t*** slot = data ? PathSlot(data) : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        MgErr const e = ReadFlatPath(buffer, slot, &reader->GetEndianizer());
        if (err)
            *err = e;
        if (e)
            break;
        if (slot)
            ++slot;
    }
    return static_cast<int32_t>(buffer->GetBytesRead() - before);
}

MgErr TDPathImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    return StrCopyPath(PathDatum(src), PathSlot(dst));
}

MgErr TDPathImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    if (!dst->IsPath()) {
        ReportTDStringBase("CopyDataConvert:  destination is not a path!", __LINE__, kDWarn);
        return mgArgErr;
    }
    return StrCopyPath(PathDatum(src), PathSlot(dstData));
}

MgErr TDPathImp::ResetToDefaultData(void* data) const {
    Path_t*** const slot = PathSlot(data);
    if (*slot) {
        if (Path_t** const emptied = FEmptyPath(*slot))
            *slot = emptied;
    }
    return mgNoErr;
}

int32_t TDPathImp::CmpTD(TDImp const* other, int32_t options) const {
    return StringBaseCmpTD(this, other, options);
}
