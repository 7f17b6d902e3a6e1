// Turns arbitrary directory texts, as registrations of driver libraries give
// them, into library paths and back into their normalised text. The path
// never climbs, holds no empty component and reads back as the same path.
// Read against a base library's folder, the text adds the same components
// to at most the folder's, which ".." steps climb through first.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "objmgr/generic/RCGenPaths.h"

namespace {

constexpr char kName[] = "drv.so";

// Absolute, without empty or ".." components (an empty one writes as
// ".."), ending in the library's name: read from the path's text, whose
// parts are its components.
void CheckComponents(Path_t** p, std::string_view text) {
    Check(FIsAbsPath(p));
    int32_t parts = 0;
    std::string_view last;
    for (std::size_t start = 0;; ++parts) {
        std::size_t const end = std::min(text.find('/', start), text.size());
        last = text.substr(start, end - start);
        Check(!last.empty() && last != "..");
        if (end == text.size())
            break;
        start = end + 1;
    }
    Check(last == kName && parts + 1 == FDepth(p));
}

Path_t** BaseLibrary() {
    static constexpr char kBase[] = "/c/ql-rt/system/drivers/reg.so";
    Path_t** base = nullptr;
    Check(FTextToPath(kBase, sizeof kBase - 1, &base) == mgNoErr);
    return base;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (!MemManagerIsInitialized())
        MemManagerInit(nullptr);
    if (size > 1 << 16)
        return 0;
    // The registration's text ends at its first NUL.
    std::string const text(reinterpret_cast<char const*>(data), size);
    Path_t** p = nullptr;
    bool const built = BuildPathFromText(&p, nullptr, text.c_str(), kName) == mgNoErr;
    Check(built == (p != nullptr));
    if (built) {
        char* normal = nullptr;
        Check(PathToTextNoLeadingSlash(p, &normal) == mgNoErr && normal);
        if (normal) {
            CheckComponents(p, normal);
            Path_t** again = nullptr;
            Check(BuildPathFromText(&again, nullptr, normal, nullptr) == mgNoErr);
            Check(FPathCmp(again, p) == 0);
            FDestroyPath(&again);
            DSDisposePtr(reinterpret_cast<UPtr>(normal));
        }
    }
    Path_t** base = BaseLibrary();
    int32_t const folder = FDepth(base) - 1;
    Path_t** within = nullptr;
    if (BuildPathFromText(&within, base, text.c_str(), kName) == mgNoErr) {
        char* normal = nullptr;
        Check(PathToTextNoLeadingSlash(within, &normal) == mgNoErr && normal);
        CheckComponents(within, normal);
        DSDisposePtr(reinterpret_cast<UPtr>(normal));
        if (built) {
            // A text that names a pseudo-path or nothing leaves the folder out.
            bool const relative = text.c_str()[0] != 0 && text.c_str()[0] != '<';
            int32_t const extra = FDepth(within) - FDepth(p);
            Check(relative ? extra >= 0 && extra <= folder : FPathCmp(within, p) == 0);
        }
    } else {
        Check(!within);
    }
    FDestroyPath(&within);
    FDestroyPath(&base);
    FDestroyPath(&p);
    return 0;
}
