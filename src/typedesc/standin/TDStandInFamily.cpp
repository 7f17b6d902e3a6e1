#include "typedesc/standin/TDStandInFamily.h"

#include <new>

#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDKindTable.h"
#include "typedesc/standin/TDStandInRefnum.h"

namespace {

TDImpPtr RefnumForSaved(uint8_t, int32_t kind, int32_t) {
    return new (std::nothrow) TDStandInRefnumImp(static_cast<uint16_t>(kind));
}

TDKindClass const kRefnum{.fromFlat = TDStandInRefnumImp::NewFromFlat,
                          .forSaved = RefnumForSaved,
                          .selector = TDKindSelector::kKind,
                          .validSelector = IsFactoryRefnumKind,
                          .selectorName = "refnum kind"};

}  // namespace

void RegisterTDStandInKinds() {
    RegisterTDKind(0x70, &kRefnum);
}
