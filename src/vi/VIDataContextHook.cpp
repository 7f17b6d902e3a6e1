#include "vi/VIDataContextHook.h"

#include "data/VIDataContext.h"
#include "vi/VirtualInstrument.h"

void InstallVIDataContextHook() {
    InstallVIDataContextFn([](VirtualInstrument const* vi) { return vi->Identity().GetContext(); });
}
