#include "data/variant/VariantTDRNames.h"

#include <atomic>

namespace {

std::atomic<UPtr (*)(CPStrList const&)> gJoin{nullptr};
std::atomic<MgErr (*)(LStr const*, CPStrList*)> gSplit{nullptr};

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
