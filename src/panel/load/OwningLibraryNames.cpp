#include "panel/load/OwningLibraryNames.h"

#include "linker/locate/ResFileLocator.h"
#include "vi/VILookup.h"

VirtualInstrument* ApplyOwningLibraryNames(RsrcFile_t* file, LinkIdentity* identity) {
    if (!identity || ReadLibraryQualifiedName(file, identity) != mgNoErr)
        return nullptr;
    return FindVIByIdentity(*identity);
}
