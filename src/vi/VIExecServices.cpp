#include "vi/VIExecServices.h"

#include "exec/core/ExecVIServices.h"
#include "exec/core/VICodeVIServices.h"
#include "vi/VirtualInstrument.h"

void InstallVIExecServices() {
    ExecVIServices& s = GetExecVIServices();
    s.viType = [](VirtualInstrument const* vi) { return vi->GetVIType(); };
    s.viFlags = [](VirtualInstrument const* vi) { return vi->GetVIFlags(); };
    s.setVIFlags = [](VirtualInstrument* vi, uint32_t flags) { vi->SetVIFlags(flags); };
    s.viPriority = [](VirtualInstrument const* vi) { return vi->GetPriority(); };
    s.viPrefExecSystem = [](VirtualInstrument const* vi) { return vi->GetPrefExecSystem(); };
    s.viTypeMap = [](VirtualInstrument const* vi) { return vi->GetDSTM(); };
    s.viContext = [](VirtualInstrument const* vi) { return vi->Identity().GetContext(); };
    s.viName = [](VirtualInstrument const* vi) { return vi->Identity().GetSimpleName(); };
    gVICodeVIHooks.mainDataSpace.store([](VirtualInstrument const* vi) { return vi->GetDataBlock(); });
}
