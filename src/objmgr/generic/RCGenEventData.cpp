#include "objmgr/generic/RCGenEventData.h"

#include <cstring>

#include "manager/text/StringLStr.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/scalar/TDAddressImp.h"
#include "typedesc/scalar/TDPtrToImp.h"

namespace {

constexpr int32_t kBuiltInString = 15;

bool IsTextElt(TDTypeCode code) {
    return code == kTDCStrCode || code == kTDPStrCode;
}

TDR PointedTo(TDR const& elt) {
    return TDRSingleContainer(elt.GetTDImpPtr(), 1).GetEltTD();
}

// Where a parameter element lies in the library's block and how many bytes
// it takes there; the type whose data stand in place (none for texts).
struct RawSlot {
    std::size_t offset;
    std::size_t size;
    TDR data;
};

RawSlot NextSlot(TDR const& elt, std::size_t offset) {
    TDTypeCode const code = elt.GetTypeCode();
    if (IsTextElt(code)) {
        std::size_t const align = alignof(void*);
        return {(offset + align - 1) / align * align, sizeof(void*), TDR()};
    }
    TDR const data = code == TDPtrToImp::kCode ? PointedTo(elt) : elt;
    auto const at = static_cast<std::size_t>(data.AlignDatumCore(static_cast<int32_t>(offset), 0));
    return {at, static_cast<std::size_t>(data.DataSizeCore(0)), data};
}

// The text a pointer of the block points to, as a long string (null for a
// null pointer: the empty string).
MgErr TextOf(TDTypeCode code, unsigned char const* slot, LStrHandle* out) {
    char const* text = nullptr;
    std::memcpy(&text, slot, sizeof text);
    *out = nullptr;
    if (!text)
        return mgNoErr;
    if (code == kTDPStrCode)
        return LStrFromPtr(out, static_cast<unsigned char>(text[0]), text + 1);
    return LStrFromPtr(out, static_cast<int32_t>(strnlen(text, kRCGenMaxEventCStr)), text);
}

}  // namespace

MgErr BuildRCGenNativeType(TDRCluster const& paramType, TDRCluster* native) {
    TDWCluster built;
    if (built.IsEmpty())
        return mFullErr;
    auto const builtIn = GetTDServices().builtInTD;
    int32_t const n = paramType.GetNumElts();
    for (int32_t i = kRCGenFirstEventParam; i < n; ++i) {
        TDR elt = paramType.GetEltTD(static_cast<uint32_t>(i));
        TDTypeCode const code = elt.GetTypeCode();
        if (IsTextElt(code)) {
            TDW text(builtIn ? builtIn(kBuiltInString) : TDR());
            if (elt.HasName())
                text.SetNamePStr(elt.GetName());
            elt = TDR(text);
        } else if (code == TDPtrToImp::kCode) {
            elt = PointedTo(elt);
        }
        if (MgErr err = built.AppendEltTD(elt))
            return err;
    }
    *native = TDRCluster(built);
    return native->IsEmpty() ? mFullErr : mgNoErr;
}

std::size_t RCGenRawEventSize(TDRCluster const& paramType) {
    std::size_t end = 0;
    int32_t const n = paramType.GetNumElts();
    for (int32_t i = kRCGenFirstEventParam; i < n; ++i) {
        RawSlot const slot = NextSlot(paramType.GetEltTD(static_cast<uint32_t>(i)), end);
        end = slot.offset + slot.size;
    }
    return end;
}

MgErr ConvertRCGenEventData(TDRCluster const& paramType, TDRCluster const& native, void const* raw,
                            std::size_t rawSize, UPtr* data) {
    *data = nullptr;
    if (native.IsEmpty())
        return mFullErr;
    std::size_t const needed = RCGenRawEventSize(paramType);
    if (needed > rawSize || (needed && !raw))
        return mgArgErr;
    UPtr const block = DSNewPClr(static_cast<uint32_t>(native.DataSizeCore(0)));
    if (!block)
        return mFullErr;
    auto const* const bytes = static_cast<unsigned char const*>(raw);
    std::size_t offset = 0;
    MgErr err = mgNoErr;
    int32_t const n = paramType.GetNumElts();
    for (int32_t i = kRCGenFirstEventParam; i < n && !err; ++i) {
        TDR const elt = paramType.GetEltTD(static_cast<uint32_t>(i));
        RawSlot const slot = NextSlot(elt, offset);
        offset = slot.offset + slot.size;
        auto* const dst = block + native.GetEltOffset(static_cast<uint32_t>(i) - kRCGenFirstEventParam, 0);
        if (slot.data.IsEmpty()) {
            LStrHandle text = nullptr;
            err = TextOf(elt.GetTypeCode(), bytes + slot.offset, &text);
            if (!err)
                std::memcpy(dst, &text, sizeof text);
        } else {
            err = slot.data.CopyData(bytes + slot.offset, dst, nullptr, 0);
        }
    }
    if (err) {
        UPtr failed = block;
        DisposeRCGenNativeData(native, &failed);
        return err == mgArgErr ? mgArgErr : mFullErr;
    }
    *data = block;
    return mgNoErr;
}

void DisposeRCGenNativeData(TDRCluster const& native, UPtr* data) {
    if (!*data)
        return;
    native.DeflateData(*data, 1);
    DSDisposePtr(*data);
    *data = nullptr;
}
