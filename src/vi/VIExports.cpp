/*
 * Serves flat C entries; the lookup identity has a name and the main context but no path.
 */
#include "vi/VIExports.h"

#include "context/app/HierarchyOpen.h"
#include "vi/VILookup.h"

extern "C" VirtualInstrument* FindVIByName(unsigned char const* name) {
    if (!name)
        return nullptr;
    return FindVIByIdentity(LinkIdentity(name, gMyComputerZBContext, nullptr, LinkIdentity::kArchiveUnknown));
}

extern "C" MgErr SaveRunTimeDialogVIs(void) {
    return mgNotSupported;
}
