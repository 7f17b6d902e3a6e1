// Turns arbitrary directory texts, as registrations of driver libraries give
// them, into library paths and back into their normalised text. The path
// never climbs, holds no empty component and reads back as the same path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "objmgr/generic/RCGenPaths.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (!MemManagerIsInitialized())
        MemManagerInit(nullptr);
    if (size > 1 << 16)
        return 0;
    // The registration's text ends at its first NUL.
    std::string const text(reinterpret_cast<char const*>(data), size);
    Path_t** p = nullptr;
    if (BuildPathFromText(&p, nullptr, text.c_str(), "drv.so") == mgNoErr) {
        Check(FIsAbsPath(p));
        for (int32_t i = 0; i < FDepth(p); ++i) {
            unsigned char name[256];
            Check(FNthName(p, i, name) == mgNoErr);
            Check(name[0] != 0);
            Check(!(name[0] == 2 && name[1] == '.' && name[2] == '.'));
        }
        char* normal = nullptr;
        Check(PathToTextNoLeadingSlash(p, &normal) == mgNoErr);
        if (normal) {
            Path_t** again = nullptr;
            Check(BuildPathFromText(&again, nullptr, normal, nullptr) == mgNoErr);
            Check(FPathCmp(again, p) == 0);
            FDestroyPath(&again);
            DSDisposePtr(reinterpret_cast<UPtr>(normal));
        }
    }
    FDestroyPath(&p);
    return 0;
}
