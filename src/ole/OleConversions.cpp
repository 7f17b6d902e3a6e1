/*
 * Turns conversion requests into fixed error codes, some after a type lookup whose result is
 * dropped. The one call that can do more is SetOLEVariantErrorIOClust, which forwards to the
 * routine held in s_setter, so SetOleErrorIOClustSetter has to run before it.
 * InstallOleGenCallbacks makes five of the routines reachable by slot; ConvertToZBData is not
 * among them.
 */
#include "ole/OleConversions.h"

#include <atomic>

#include "manager/app/GenCallbackSlots.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

// Atomic, so one thread may install the setter while another forwards through it.
std::atomic<SetErrorIOClustProc> s_setter{nullptr};

// The type goes into a local and is discarded, so callers return the same code whatever the lookup
// finds. A null map skips it.
void LookUp(DSTM const* map, int32_t index) {
    TDR type;
    if (map)
        MakeTDRFromDSTM(map, static_cast<uint32_t>(index), &type);
}

}  // namespace

void SetOleErrorIOClustSetter(SetErrorIOClustProc setter) {
    s_setter = setter;
}

bool OleVariantIsNonScalarType(int32_t typeCode) {
    switch (typeCode) {
    case 12: case 13: case 14: case 51: case 64: case 79: case 80: case 83: case 84:
        return true;
    default:
        return false;
    }
}

extern "C" {

MgErr ConvertToZBData(ZBContext*, void const*, void const*, void*, int32_t, int32_t) {
    return mgNotSupported;
}

MgErr OleVariantCreateForAutoCall(ZBContext*, DSTM const* map, int32_t index, int32_t, int32_t) {
    LookUp(map, index);
    return mgArgErr;
}

}  // extern "C"

MgErr DBConvertVarToData(void const*, void const*, void const*, void const*) {
    return mgNotSupported;
}

MgErr ConvertToOLEVariant(ZBContext*, DSTM const* map, int32_t index, void const*, DSTM const* map2, int32_t index2,
                          int32_t) {
    LookUp(map, index);
    LookUp(map2, index2);
    return mgArgErr;
}

MgErr ConvertToZBDataDSTM(ZBContext*, DSTM const* map, void const*, int32_t srcIndex, int32_t dstIndex, void*) {
    LookUp(map, srcIndex);
    LookUp(map, dstIndex);
    return mgNotSupported;
}

MgErr SetOLEVariantErrorIOClust(OleErrorIOClust* cluster, int32_t status, int32_t code, int32_t, DSHeader* ds) {
    // Read once, so the null test and the call use the same pointer even if another thread stores
    // a new one in between.
    SetErrorIOClustProc const setter = s_setter;
    return setter ? setter(cluster, status, code, kOleErrorSourceKind, nullptr, ds) : mgNotSupported;
}

MgErr InstallOleGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(664, DBConvertVarToData),        ZB_GEN_SLOT(665, ConvertToOLEVariant),
        ZB_GEN_SLOT(666, ConvertToZBDataDSTM),       ZB_GEN_SLOT(667, SetOLEVariantErrorIOClust),
        ZB_GEN_SLOT(668, OleVariantCreateForAutoCall),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
