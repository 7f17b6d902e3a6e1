#include "typedesc/refnum/TDOMIdUtility.h"

#include <cstring>

#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

namespace {

constexpr char kVRQ[] = "VRQ";

}  // namespace

TDROMId* TDROMIdFromTDOMIdImp(TDROMId* out, TDOMIdImp const* imp) {
    if (out)
        *out = TDROMId(imp ? imp->CheckIn() : TDOMIdImpPtr());
    return out;
}

MgErr GetRIDoImp(TDROMId const& rido, TDOMIdImp** out) {
    if (!out || !rido.HasRIDo())
        return mgArgErr;
    *out = rido.GetTDOMIdImpPtr().get();
    return mgNoErr;
}

MgErr SetRIDoFromImp(TDOMIdImp const* imp, TDROMId* out) {
    if (!out)
        return mgArgErr;
    TDROMIdFromTDOMIdImp(out, imp);
    return out->HasRIDo() ? mgNoErr : bogusError;
}

bool IsVRQRefnum(TDR const& td) {
    TDRefnumImp const* const refnum = AsRefnumImp(td.GetTDImpPtr().get());
    if (!refnum || !refnum->IsUserDefinedTagRef())
        return false;
    TDOMIdImpPtr const rido = refnum->GetRIDo();
    if (!rido || !rido->IsUserDefinedRIDo())
        return false;
    auto const* const ud = static_cast<TDUserDefinedRIDoImp const*>(rido.get());
    return ud->HasIOClass() && ud->HasUserDefinedKind() && std::strcmp(ud->GetIOClass(), kVRQ) == 0 &&
           std::strcmp(ud->GetUserDefinedKind(), kVRQ) == 0;
}
