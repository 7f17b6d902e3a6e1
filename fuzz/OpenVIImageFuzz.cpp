// Opens arbitrary bytes as the VI image a client sends, through the
// resource-file reader and the loader: either a VI comes back, named by the
// path it was opened under and found again from memory on a second open
// (which without a context makes no VI reference), or an error does, and
// the image stays the caller's. The VIs close under the linker's close
// operation, as a context purges its VIs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "context/app/ContextServices.h"
#include "context/app/ContextVIQueries.h"
#include "context/app/VIImages.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/graph/VIDisposal.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/resfile/ResourceManager.h"

namespace {

// The VI knows the name and path it was opened under, and no context.
void CheckIdentity(VirtualInstrument const* vi, Path_t** path) {
    ContextServices const& s = GetContextServices();
    VIIdentityRef identity{nullptr, nullptr, nullptr, 0};
    Check(s.viIdentity && s.viIdentity(vi, &identity));
    unsigned char name[256] = {};
    Check(FNamePtr(path, name) == mgNoErr);
    Check(identity.name && !std::memcmp(identity.name, name, name[0] + 1u));
    Check(identity.path && FPathCmp(identity.path, path) == 0);
    Check(!identity.context && !GetLinkIdentityZBContext(vi));
}

// A VI of no context is on no test set: it goes with its link object, in
// one close operation; a second start inside it changes nothing.
void PurgeVI(VirtualInstrument* vi) {
    ContextServices const& s = GetContextServices();
    ContextCloseOpScope const scope(true, 0, 0, 0);
    Check(s.closeOpInProgress && s.closeOpInProgress());
    Check(s.startCloseOp && s.startCloseOp(0, 0, 0) == mgNoErr);
    Check(s.closeOpInProgress());
    DisposeVIAndLinkObj(vi, 1);
}

}  // namespace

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
    const MgErr err = OpenVIFromImage(nullptr, image, &flags, path, nullptr, &vi);
    Check((err == mgNoErr) == (vi != nullptr));
    Check(size != 0 || err == mgArgErr);
    Check(err != mgNoErr || flags == kImageLoadFlags);
    if (vi) {
        CheckIdentity(vi, path);
        VirtualInstrument* again = nullptr;
        uint32_t ref = 1;
        Check(OpenVIFromImage(nullptr, image, nullptr, path, &ref, &again) == mgNotSupported);
        Check(again == vi && ref == 0);
    }
    Check(DSGetHandleSize(image) == static_cast<int32_t>(size) && (size == 0 || !std::memcmp(*image, data, size)));
    if (vi) {
        PurgeVI(vi);
        unsigned char name[256] = {};
        Check(FNamePtr(path, name) == mgNoErr);
        VIIdentityRef const named{name, nullptr, path, 0};
        Check(!GetContextServices().findRealVIByIdentity(&named));
    }
    Check(!GetContextServices().closeOpInProgress());
    FDestroyPath(&path);
    DSDisposeHandle(image);
    return 0;
}
