// Opens arbitrary bytes as the VI image a client sends, through the
// resource-file reader and the linker's load: until the VI loader is
// installed every image opens as a failed load, so an error comes back and
// never a VI, no VI is left in memory, no load state stays pushed and the
// image stays the caller's.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "context/app/ContextServices.h"
#include "context/app/VIImages.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LoadState.h"
#include "linker/locate/VILoadHooks.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/resfile/ResourceManager.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    EnsureUserInterfaceThread();
    InitResourceManager();
    InstallLinkerServices();
    if (!gBuckets)
        Check(CreateLinkBuckets());
    if (size > 1 << 20)
        return 0;
    UHandle image = DSNewHandle(uint32_t(size));
    if (!image)
        return 0;
    if (size)
        std::memcpy(*image, data, size);
    static constexpr char kPath[] = "/c/vis/Fuzz.vi";
    Path_t** path = nullptr;
    Check(FTextToPath(kPath, sizeof kPath - 1, &path) == mgNoErr);
    int32_t flags = 0;
    VirtualInstrument* vi = nullptr;
    uint32_t ref = 1;
    const MgErr err = OpenVIFromImage(nullptr, image, &flags, path, &ref, &vi);
    Check(err != mgNoErr && vi == nullptr);
    Check(err == mgArgErr || ref == 0);
    Check(size != 0 || err == mgArgErr);
    // A readable resource file reaches the loader, which is not there.
    Check(err != kLoaderMissingErr || flags == kImageLoadFlags);
    Check(!gLoadState);
    Check(DSGetHandleSize(image) == static_cast<int32_t>(size) && (size == 0 || !std::memcmp(*image, data, size)));
    unsigned char name[256] = {};
    Check(FNamePtr(path, name) == mgNoErr);
    VIIdentityRef const named{name, nullptr, path, 0};
    Check(!GetContextServices().findRealVIByIdentity(&named));
    Check(!GetContextServices().closeOpInProgress());
    FDestroyPath(&path);
    DSDisposeHandle(image);
    return 0;
}
