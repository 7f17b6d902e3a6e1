#include "context/app/VIImages.h"

#include <cstring>

#include "context/app/ContextServices.h"
#include "context/target/PlatformCodes.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"

static const char _rcsid_[] = "";

namespace {

// The bytes of the VI for the platform handed to store(size, bytes); the
// copy the flattening made is disposed of afterwards.
template <class Store>
MgErr FlattenForCodeID(VirtualInstrument* vi, int32_t flags, uint32_t codeID, ContextDeploymentRecord* record,
                       Store store) {
    ContextServices const& s = GetContextServices();
    if (codeID == kZBProcessorCode && s.viIsBroken && s.viIsBroken(vi))
        DebugStream("context/VIImages", __LINE__, _rcsid_, kDPrintf) << static_cast<void const*>(vi) << " is broken";
    int32_t size = 0;
    UHandle bytes = nullptr;
    bool copy = false;
    MgErr err = s.flattenVIForCodeID ? s.flattenVIForCodeID(vi, flags, &size, &bytes, &copy, codeID, record)
                                     : MgErr{mgNotSupported};
    if (err == mgNoErr && size >= 0)
        err = store(size, bytes);
    if (copy)
        DSDisposeHandle(bytes);
    return err;
}

// At most what the flattened handle holds.
void CopyImage(unsigned char* out, int32_t size, UHandle bytes) {
    const int32_t have = bytes ? DSGetHandleSize(bytes) : 0;
    if (bytes && size > 0)
        std::memcpy(out, *bytes, static_cast<std::size_t>(size <= have ? size : have));
}

}  // namespace

uint32_t GetTargetCodeID(uint32_t systemCode, uint32_t processorCode) {
    // The platform code of the pair; values beyond 31 bits name none.
    return PlatformCodeFromOSAndCPU(static_cast<int32_t>(systemCode), static_cast<int32_t>(processorCode));
}

MgErr GetVIImageForCodeID(VirtualInstrument* vi, UHandle* image, int32_t flags, uint32_t codeID,
                          ContextDeploymentRecord* record) {
    if (!vi || !image || codeID == 0)
        return mgArgErr;
    return FlattenForCodeID(vi, (flags & 3) | kVIImageFlags, codeID, record, [image](int32_t size, UHandle bytes) {
        MgErr const err = DSSetHandleSizeOrNewHandle(image, static_cast<uint32_t>(size) + 4);
        if (err == mgNoErr) {
            const uint32_t n = static_cast<uint32_t>(size);
            unsigned char* out = reinterpret_cast<unsigned char*>(**image);
            out[0] = static_cast<unsigned char>(n >> 24);
            out[1] = static_cast<unsigned char>(n >> 16);
            out[2] = static_cast<unsigned char>(n >> 8);
            out[3] = static_cast<unsigned char>(n);
            CopyImage(out + 4, size, bytes);
        }
        return err;
    });
}

MgErr SaveVIToBufferForTarget(VirtualInstrument* vi, LStrHandle* out, int32_t options, uint32_t codeID,
                              ContextDeploymentRecord* record) {
    if (!vi || !out || codeID == 0)
        return mgArgErr;
    return FlattenForCodeID(vi, options, codeID, record, [out](int32_t size, UHandle bytes) {
        MgErr const err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(out),
                                                     static_cast<uint32_t>(size) + sizeof(int32_t));
        if (err == mgNoErr) {
            (**out)->cnt = size;
            CopyImage((**out)->str, size, bytes);
        }
        return err;
    });
}
