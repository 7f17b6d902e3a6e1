// Opens arbitrary bytes as the VI image a client sends, through the
// resource-file reader and the loader: either a VI comes back, found again
// from memory on a second open, or an error does, and the image stays the
// caller's.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "context/app/ContextServices.h"
#include "context/app/VIImages.h"
#include "linker/LinkerServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/resfile/ResourceManager.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    InitResourceManager();
    InstallLinkerServices();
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
    if (vi) {
        VirtualInstrument* again = nullptr;
        Check(OpenVIFromImage(nullptr, image, nullptr, path, nullptr, &again) == mgNoErr && again == vi);
    }
    Check(DSGetHandleSize(image) == static_cast<int32_t>(size) && (size == 0 || !std::memcmp(*image, data, size)));
    CleanUpTestSet(0, 0, nullptr);
    Check(VIsInMemoryCount() == 0);
    FDestroyPath(&path);
    DSDisposeHandle(image);
    return 0;
}
