#include "execsupp/errors/ErrorOutOccurred.h"

#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "execsupp/errors/CallChain.h"
#include "execsupp/errors/DiagramNames.h"
#include "manager/app/EventQueue.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "vi/VirtualInstrument.h"

namespace {

VirtualInstrument* VIOf(DSHeader const* ds) {
    return ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
}

// Without a default handler, a chain under a proxy caller and a VI whose
// remote panel controls it keep their errors.
bool KeptWithoutDefaultHandler(DSHeader* ds, VirtualInstrument* vi) {
    VirtualInstrument const* const top = VIOf(ChainTopDS(ds));
    if (top && top->GetVIType() == VirtualInstrument::kPxCallerVI)
        return true;
    auto const observer = GetMainEventServices().viHasRemotePanelObserver;
    return observer && observer(vi);
}

}  // namespace

MgErr ErrorOutOccurred(DSHeader* ds, QElement* element, ErrorIOClust* cluster, int32_t code, int32_t listId,
                       intptr_t word) {
    if (!gZBConfigSettings.token399)
        return mgArgErr;
    VirtualInstrument* const vi = VIOf(ds);
    if (!vi)
        return mgArgErr;
    if (!gZBConfigSettings.defaultErrorHandlerPath && KeptWithoutDefaultHandler(ds, vi))
        return mgArgErr;
    if (!vi->VIAutoErrorHandling())
        return mgArgErr;
    int32_t const reported = cluster && cluster->status ? cluster->code : code;
    LStrHandle text = nullptr;
    unsigned char name[256];
    if (listId && GetAppString(listId, 1, name) == mgNoErr)
        PToLHStr(name, &text);
    // Not posted, nothing would put the element back: the VI keeps the error.
    if (WPostZBMessage(static_cast<int32_t>(wAPPWIND), kMsgErrorOut, reported, reinterpret_cast<intptr_t>(element),
                       reinterpret_cast<intptr_t>(cluster), word, reinterpret_cast<intptr_t>(text), 0, 0, 1)) {
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        return mgArgErr;
    }
    return mgNoErr;
}
