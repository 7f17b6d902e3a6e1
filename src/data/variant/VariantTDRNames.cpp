#include "data/variant/VariantTDRNames.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<UPtr (*)(CPStrList const&)> gJoin{"data.InstallVariantTDRNameProcs.join"};
HookSlot<MgErr (*)(LStr const*, CPStrList*)> gSplit{"data.InstallVariantTDRNameProcs.split"};

}  // namespace

void InstallVariantTDRNameProcs(VariantTDRNameProcs const& procs) {
    gJoin.store(procs.qualifiedNameHandle);
    gSplit.store(procs.delimitedNameToList);
}

UPtr VariantTDRQualifiedNameHandle(CPStrList const& names) {
    auto const join = gJoin.load();
    return join ? join(names) : nullptr;
}

MgErr VariantTDRSplitQualifiedName(LStr const* text, CPStrList* list) {
    auto const split = gSplit.load();
    return split ? split(text, list) : mgNotSupported;
}
