/*
 * Fills a .NET node's error cluster through two hooks that a higher layer stores with
 * SetDotNetErrorClusterServices. The source is the cluster's own text if it has one, else a string
 * from the list; if neither can be had, the setter receives null.
 */
#include "dotnet/DotNetErrorCluster.h"

#include "dotnet/DNText.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/text/StringLStr.h"

namespace {

HookSlot<SetErrorIOClustProc> gSetErrorIOClust{"dotnet.SetDotNetErrorClusterServices.setErrorIOClust"};
HookSlot<GetDiagramNameStringProc> gGetDiagramNameString{"dotnet.SetDotNetErrorClusterServices.getDiagramNameString"};

}  // namespace

void SetDotNetErrorClusterServices(DotNetErrorClusterServices services) {
    gSetErrorIOClust.store(services.setErrorIOClust);
    gGetDiagramNameString.store(services.getDiagramNameString);
}

MgErr DotNetSetErrorIOClust(ErrorIOClust* cluster, int status, int code, int listId, DSHeader* ds) {
    DSHeapCheck(1);
    DNText copy;
    char const* source = nullptr;
    // The text is copied because it belongs to the cluster that the setter is about to fill.
    if (cluster && LHStrLen(cluster->source) > 0 &&
        copy.Assign({reinterpret_cast<char const*>(LStrBuf(*cluster->source)),
                     static_cast<std::size_t>(LHStrLen(cluster->source))}))
        source = copy.Get();
    unsigned char name[256];
    GetDiagramNameStringProc const getName = gGetDiagramNameString.load();
    if (!source && getName && getName(listId, 1, name, 1) == mgNoErr) {
        // Converted in place: the bytes 3, a, b, c become a, b, c, 0. A full 255-character name
        // still fits the 256 bytes.
        PToCStr(name, reinterpret_cast<char*>(name));
        source = reinterpret_cast<char const*>(name);
    }
    SetErrorIOClustProc const set = gSetErrorIOClust.load();
    return set ? set(cluster, status, code, kErrorSourceCStr, source, ds) : mgNotSupported;
}
