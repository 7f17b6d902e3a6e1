#include "data/viflex/VIFlexExports.h"

#include <new>
#include <utility>

#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "data/viflex/CQLLBlob.h"
#include "data/viflex/CQLLStr.h"
#include "data/viflex/SharewireStatus.h"
#include "manager/memory/MemoryManager.h"

extern "C" {

MgErr VRQFlexToZbVar(void const* block, uint32_t size, ZbVariant** handle) {
    if (!block || size == 0 || size > INT32_MAX || !handle || (*handle && !(*handle)->CheckSanity(0)))
        return mgArgErr;
    if (MgErr const err = ZbVariantAllocateIfNeeded(handle))
        return err;
    CQLLBlobNoDispose const blob(static_cast<unsigned char*>(const_cast<void*>(block)), static_cast<int32_t>(size));
    return SharewireStatusToMgErr((*handle)->SetFlexDataStr(&blob));
}

MgErr ZbVarToVRQFlex(ZbVariant* variant, void** block, uint32_t* size) {
    if (!variant || !block || !variant->CheckSanity(0))
        return mgArgErr;
    *block = nullptr;
    CQLLBlobNoDispose blob;
    MgErr const err = SharewireStatusToMgErr(variant->GetFlexDataStr(&blob));
    if (err || !blob.GetWritePtr()) {
        DSDisposePtr(blob.GetWritePtr());
        return err ? err : mFullErr;
    }
    *block = blob.GetWritePtr();
    if (size)
        *size = static_cast<uint32_t>(blob.GetSize());
    return mgNoErr;
}

void FlattenToVIFlexDataDLL(ZbVariant** handle, LStr*** text) {
    if (!handle || !*handle || !text)
        return;
    auto* const str = new (std::nothrow) CQLLStr(static_cast<LStrHandle>(nullptr));
    if (!str)
        return;
    CQLLBlob blob(str);
    if ((*handle)->GetFlexDataStr(&blob))
        return;
    DSDisposeHandle(reinterpret_cast<UHandle>(std::exchange(*text, str->TakeHandle())));
}

}  // extern "C"
