// Reads arbitrary bytes as the raw event block a driver library hands over
// when it fires an event. The first byte gives the element count, one byte
// per element picks its type (numbers, Booleans, C and Pascal strings,
// pointers to numbers); the rest is the block, of which only the given
// length may be read. Each string slot becomes a pointer into a text pool
// made from the input (its first byte 0: a null pointer). A block shorter
// than the type needs is refused; otherwise every number arrives unchanged
// and every text as a long string of at most the bound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "objmgr/generic/RCGenEventData.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDAddressImp.h"
#include "typedesc/scalar/TDPtrToImp.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

constexpr int32_t kStringEntry = 15;
constexpr uint32_t kMaxElts = 8;
// Room after the pool's end, so that a Pascal length never reads past it.
constexpr size_t kPoolTail = 256;

TDR EltOfKind(uint8_t pick) {
    switch (pick % 9) {
    case 0: return TDRInt32();
    case 1: return TDRInt8();
    case 2: return TDRInt16();
    case 3: return TDRFloat64();
    case 4: return TDRBoolean();
    case 5: return TDRCStr(nullptr);
    case 6: return TDRPStr(nullptr);
    case 7: return TDRPtrTo(TDRInt32(), nullptr);
    default: return TDRPtrTo(TDRFloat64(), nullptr);
    }
}

std::string LongText(UPtr at) {
    LStrHandle h = nullptr;
    std::memcpy(&h, at, sizeof h);
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = [] {
        StartTypeDescTarget();
        GetTDServices().builtInTD = [](int32_t entry) { return entry == kStringEntry ? TDR(TDRString()) : TDR(); };
        return true;
    }();
    (void)started;
    if (size < 1 || size > 1 << 16)
        return 0;
    uint32_t const n = data[0] % (kMaxElts + 1);
    if (size < 1 + n)
        return 0;
    TDWCluster w;
    for (uint32_t i = 0; i < kRCGenFirstEventParam; ++i)
        Check(w.AppendEltTD(TDRInt32()) == mgNoErr);
    for (uint32_t i = 0; i < n; ++i)
        Check(w.AppendEltTD(EltOfKind(data[1 + i])) == mgNoErr);
    TDRCluster const param(w);
    TDRCluster native{TDImpPtr()};
    Check(BuildRCGenNativeType(param, &native) == mgNoErr);
    Check(native.GetNumElts() == static_cast<int32_t>(n));

    // The block in aligned memory, its string slots turned into pointers.
    size_t const rawSize = size - 1 - n;
    std::vector<void*> storage(rawSize / sizeof(void*) + 1);
    auto* const raw = reinterpret_cast<unsigned char*>(storage.data());
    std::memcpy(raw, data + 1 + n, rawSize);
    std::vector<char> pool(data + 1 + n, data + size);
    pool.resize(pool.size() + kPoolTail, 0);
    size_t const needed = RCGenRawEventSize(param);
    std::vector<char const*> texts(n, nullptr);
    size_t offset = 0;
    for (uint32_t i = 0; i < n; ++i) {
        TDR const elt = param.GetEltTD(kRCGenFirstEventParam + i);
        bool const isText = elt.GetTypeCode() == kTDCStrCode || elt.GetTypeCode() == kTDPStrCode;
        TDR const dataType =
            elt.GetTypeCode() == TDPtrToImp::kCode ? TDRSingleContainer(elt.GetTDImpPtr(), 1).GetEltTD() : elt;
        if (isText) {
            offset = (offset + alignof(void*) - 1) / alignof(void*) * alignof(void*);
            if (offset + sizeof(void*) <= rawSize && raw[offset]) {
                texts[i] = pool.data() + raw[offset] % (pool.size() - kPoolTail);
                std::memcpy(raw + offset, &texts[i], sizeof texts[i]);
            } else if (offset + sizeof(void*) <= rawSize) {
                std::memset(raw + offset, 0, sizeof(void*));
            }
            offset += sizeof(void*);
        } else {
            offset = static_cast<size_t>(dataType.AlignDatumCore(static_cast<int32_t>(offset), 0)) +
                     static_cast<size_t>(dataType.DataSizeCore(0));
        }
    }
    Check(offset == needed);

    UPtr out = nullptr;
    MgErr const err = ConvertRCGenEventData(param, native, raw, rawSize, &out);
    if (needed > rawSize) {
        Check(err == mgArgErr && !out);
        return 0;
    }
    Check(err == mgNoErr && out);
    for (uint32_t i = 0; i < n; ++i) {
        TDR const elt = param.GetEltTD(kRCGenFirstEventParam + i);
        if (elt.GetTypeCode() != kTDCStrCode && elt.GetTypeCode() != kTDPStrCode)
            continue;
        std::string const got = LongText(out + native.GetEltOffset(i, 0));
        std::string want;
        if (texts[i] && elt.GetTypeCode() == kTDCStrCode)
            want.assign(texts[i], strnlen(texts[i], kRCGenMaxEventCStr));
        else if (texts[i])
            want.assign(texts[i] + 1, static_cast<unsigned char>(texts[i][0]));
        Check(got == want);
    }
    DisposeRCGenNativeData(native, &out);
    Check(!out);
    return 0;
}
