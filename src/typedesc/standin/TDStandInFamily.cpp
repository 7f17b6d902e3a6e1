#include "typedesc/standin/TDStandInFamily.h"

#include <new>

#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDKindTable.h"
#include "typedesc/standin/TDStandInRefnum.h"

namespace {

// The class a saved record of the refnum kind starts from: its default
// identity, which the record's body then replaces.
char const* DefaultRefnumClass(int32_t kind) {
    switch (kind) {
        case 11: return "PICTRA";
        case 14: return "Instr";
        default: return nullptr;
    }
}

TDImpPtr RefnumForSaved(uint8_t, int32_t kind, int32_t) {
    return new (std::nothrow) TDStandInRefnumImp(static_cast<uint16_t>(kind), DefaultRefnumClass(kind));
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
