#include "data/DataTDServices.h"

#include "data/PathCopy.h"
#include "data/StringCopy.h"
#include "typedesc/core/TDServices.h"

void InstallDataTDServices() {
    TDServices& services = GetTDServices();
    services.copyLStr = CopyLStr;
    services.copyBndFixString = CopyBndFixString;
    services.copySString = CopySString;
    services.copySBndFixString = CopySBndFixString;
    services.copyPath = CopyPath;
}
