#include "vi/VIDataContextHook.h"

#include "data/core/VIDataContext.h"
#include "vi/VirtualInstrument.h"

void InstallVIDataContextHook() {
    InstallVIDataContextFn([](VirtualInstrument const* vi) { return vi->Identity().GetContext(); });
}
