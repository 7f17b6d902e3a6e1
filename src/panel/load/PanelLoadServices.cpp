#include "panel/load/PanelLoadServices.h"

#include "linker/locate/VILoadHooks.h"
#include "panel/load/LoadInstrument.h"
#include "panel/load/VIFileLocate.h"
#include "panel/load/VIOpenByPath.h"

void InstallPanelLoadServices() {
    gVILoadHooks.findVIFile.store([](LinkIdentity* id, uint32_t fileType, LoadState* ls, RsrcFile_t** file) {
        return LocateAndOpenVIFile(id, fileType, file, ls);
    });
    InstallVILoader();
    InstallVIOpenByPath();
}
