#include "data/core/AutoRefnumCount.h"

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/refnum/TDRefnumImp.h"

namespace {

int32_t CountWithInfo(TDImp* td, void* count) {
    auto const* refnum = td && td->IsAutoRef() ? dynamic_cast<TDRefnumImp const*>(td) : nullptr;
    auto const* id = refnum ? dynamic_cast<TDAutoRIDoImp const*>(refnum->GetRIDo().get()) : nullptr;
    if (id && id->GetHasGUIDs())
        ++*static_cast<int32_t*>(count);
    return 0;
}

}  // namespace

int32_t CountAutoRefnumsWithInfo(TDR const& td) {
    int32_t count = 0;
    if (TDImp* const imp = td.GetTDImpPtr().get())
        imp->Traverse(CountWithInfo, &count, TDShouldRecurse_Always);
    return count;
}

int32_t CountOfFlatTD(UHandle flat, int32_t off) {
    if (!flat || !*flat || off < 0 || off >= DSGetHandleSize(flat))
        return 0;
    auto const avail = static_cast<uint32_t>(DSGetHandleSize(flat) - off);
    return CountAutoRefnumsWithInfo(TDRFromFlatTD(*flat + off, avail, 0, kFlatTDCurrentVersion));
}
