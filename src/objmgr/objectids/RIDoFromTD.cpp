#include "objmgr/objectids/RIDoFromTD.h"

#include <string>

#include "manager/report/DebugStream.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/string/TDTagImp.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "objmgr/RIDo";
constexpr uint32_t kUserDefinedTagKind = 2000;

TDROMIdConst TagClassRIDo(TDUserDefinedTagImp const& tag) {
    if (!tag.HasClassName())
        return TDROMIdConst();
    ConstPStr const name = tag.GetClassName();
    std::string const kindName(reinterpret_cast<char const*>(name + 1), name[0]);
    TDOMIdImpPtr const id = TDUserDefinedRIDoKind::New(kUserDefinedTagKind, kindName.c_str(), nullptr);
    return id ? TDROMIdConst(TDWOMId(id)) : TDROMIdConst();
}

}  // namespace

void RIDoFromTDR(TDROMId* out, TDR const& td) {
    if (!out)
        return;
    TDImp const* const imp = td.GetTDImpPtr().get();
    if (auto const* tag = dynamic_cast<TDUserDefinedTagImp const*>(imp)) {
        *out = TagClassRIDo(*tag);
    } else if (auto const* refnum = dynamic_cast<TDRefnumImp const*>(imp)) {
        *out = TDROMIdConst(refnum->GetRIDo());
    } else {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "Trying to get an RIDo, but TDR isn't a refnum or user defined tag.";
        *out = TDROMIdConst();
    }
}

void RIDoFromTDW(TDWOMId* out, TDW const& td) {
    if (!out)
        return;
    TDWRefnum const refnum(td.GetTDImpPtr(), 1);
    if (refnum.IsEmpty()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Trying to get an RIDo, but TDW isn't a refnum.";
        *out = TDWOMId();
        return;
    }
    *out = refnum.GetRIDo();
}
