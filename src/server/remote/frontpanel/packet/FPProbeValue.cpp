#include "server/remote/frontpanel/packet/FPProbeValue.h"

#include "data/flatten/FlattenEntryPoints.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/ThMutex.h"
#include "server/remote/frontpanel/packet/FPPacketTail.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/paneldata/RTBlocks.h"
#include "typedesc/container/TDArrayHandles.h"

namespace {

MgErr Build(void* data, TDR const& type, UHandle packet, bool* written, uint32_t* tailLength) {
    if (!data || type.IsEmpty() || type.IsSubStringOnly())
        return mgNoErr;
    MgErr err = mgNoErr;
    if (type.IsArrayBase()) {
        int32_t const dims = TDRArrayBase(type.GetTDImpPtr(), 1).GetNumDims();
        auto const h = *static_cast<DSHandle*>(data);
        if (type.IsSubArrayOnly() || !h || !*h || dims <= 0 || DSGetHandleSize(h) < 4 * dims)
            return mgNoErr;
        uint8_t* const out = FPGrowTail(packet, 4 + 4 * uint64_t(dims), &err);
        if (!out)
            return err;
        SetALong(out, dims);
        // The handle may have moved with the packet's growth: read it again.
        auto const* const sizes = reinterpret_cast<int32_t const*>(**static_cast<DSHandle*>(data));
        for (int32_t i = 0; i < dims; ++i)
            SetALong(out + 4 + 4 * i, sizes[i]);
        *tailLength = 4 + 4 * static_cast<uint32_t>(dims);
    } else {
        int32_t const size = FlatSizeTDR(type, data, 0);
        if (size < 0)
            return mgNoErr;
        uint8_t* const out = FPGrowTail(packet, static_cast<uint32_t>(size), &err);
        if (!out)
            return err;
        FlattenDataTDR(out, static_cast<uint32_t>(size), type, data, 0, &err);
        if (err)
            return err;
        *tailLength = static_cast<uint32_t>(size);
    }
    *written = true;
    return mgNoErr;
}

}  // namespace

MgErr FPBuildProbeValue(DSHeader* ds, int32_t probe, UHandle packet, FPPacketHeader* header, bool* written,
                        uint32_t* tailLength) {
    *written = false;
    *tailLength = 0;
    auto const find = GetRTBuildHooks().findProbeValue;
    if (!ds || !find)
        return mgNoErr;
    ThMutex const rights = ds->viEntry.dsRights;
    if (rights)
        ThMutexAcquire(rights);
    void* data = nullptr;
    TDR type;
    MgErr err = mgNoErr;
    if (probe > 0 && find(ds, probe, false, &data, &type))
        err = Build(data, type, packet, written, tailLength);
    if (rights)
        ThMutexRelease(rights);
    if (*written) {
        header->w[kFPWordArg0] = static_cast<uint32_t>(probe);
        header->w[kFPWordArg0 + 1] = *tailLength;
        header->w[kFPWordArg0 + 2] = 0;
    }
    return err;
}
