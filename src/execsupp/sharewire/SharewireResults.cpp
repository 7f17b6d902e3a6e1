#include "execsupp/sharewire/SharewireResults.h"

#include <cstdint>

#include "data/viflex/SharewireStatus.h"

namespace {

constexpr uint32_t kEngineFacility = 0x800A0000u;
constexpr uint32_t kEngineCodeBase = 18000;
constexpr uint32_t kEngineCodeLast = 19999;

}  // namespace

namespace SWResult {

MgErr HResultToMgErr(HRESULT result) {
    if (result >= 0)
        return result;
    uint32_t const bits = static_cast<uint32_t>(result);
    uint32_t const low = bits & 0xFFFFu;
    if (((bits >> 16) & 0x7FFFu) == 10 && low > kEngineCodeBase && low <= kEngineCodeLast)
        return static_cast<MgErr>(low - kEngineCodeBase);
    MgErr code = result;
    SharewireStatusCode(result, &code);
    return code;
}

HRESULT MgErrToHResult(MgErr code) {
    if (code == mgNoErr)
        return S_OK;
    return static_cast<HRESULT>((static_cast<uint32_t>(code) + kEngineCodeBase) | kEngineFacility);
}

}  // namespace SWResult
