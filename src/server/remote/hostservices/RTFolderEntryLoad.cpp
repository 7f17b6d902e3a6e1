#include "server/remote/hostservices/RTFolderEntryLoad.h"

#include <string>

#include "linker/locate/VIByPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "panel/load/VIFileLocate.h"
#include "server/remote/download/RTDownload.h"
#include "vi/LinkIdentity.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

DebugStream Report(int line) {
    return DebugStream(kRTCompileFolderModule, line, _rcsid_, kDPrintf);
}

// True when a VI of the name is in memory from another path (reported).
bool NameTakenElsewhere(VirtualInstrument* loaded, Path_t** path, std::string const& text) {
    Path_t** const loadedPath = loaded->Identity().GetPath();
    if (loadedPath && FPathCmp(loadedPath, path) == 0)
        return false;
    std::string const other = loadedPath ? PathTextString(loadedPath) : std::string();
    Report(__LINE__) << "Could not load (" << text.c_str() << ") because (" << other.c_str() << ") in memory";
    return true;
}

}  // namespace

MgErr LoadFolderEntry(Path_t** path, unsigned char const* name, uint32_t fileType, ZBContext* context,
                      int32_t archiveState) {
    std::string const text = PathTextString(path);
    LinkIdentity id(name, context, path, archiveState);
    if (VirtualInstrument* const loaded =
            FindVIByIdentity(LinkIdentity(name, context, nullptr, LinkIdentity::kArchiveUnknown))) {
        if (NameTakenElsewhere(loaded, path, text))
            return mgNoErr;
    } else {
        uint32_t found = 0;
        if (LocateVIFile(&id, fileType, &found) != mgNoErr) {
            Report(__LINE__) << "CompileFolder: skipping " << text.c_str();
            return mgNoErr;
        }
    }
    VirtualInstrument* vi = nullptr;
    MgErr err = mgNoErr;
    if (!LoadVIByPath(id, &vi, kDownloadLoadFlags, nullptr, &err, nullptr, 0) || !vi) {
        Report(__LINE__) << "Failed to load (" << text.c_str() << ")";
        return fnfErr;
    }
    unsigned char const* const qualified = vi->Identity().GetQualifiedPName();
    Report(__LINE__) << "Loading " << DbgFmtPStr(qualified ? qualified : vi->Identity().GetSimpleName());
    return mgNoErr;
}
