// Reads arbitrary bytes as a VI file through the application methods that
// read a VI file without loading it. Whatever the bytes, each answers 0 or
// an error, reads nothing past the file and leaves the unattended flag; the
// connector pane's signature needs the editor context, which the target
// lacks, and an unknown selector is refused.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSandbox.h"
#include "FuzzSupport.h"
#include "linker/base/LoadState.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/resfile/ResourceManager.h"
#include "server/vis/app/VIInfoFromDisk.h"

namespace {

constexpr char kFile[] = "/c/v/Info.vi";
constexpr int32_t kSelectors[] = {2041, 2053, 2054, 2182, 2144, 2107, 2143, 0};

std::string const* gRoot = nullptr;

bool Start() {
    if (InitResourceManager() != mgNoErr)
        return false;
    gRoot = &MakeFuzzSandbox("zb-infofuzz", {"c/v"});
    return true;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    static bool const started = Start();
    Check(started);
    if (size > 1 << 16)
        return 0;
    {
        std::ofstream out(std::filesystem::path(*gRoot) / "c/v/Info.vi", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), std::streamsize(size));
    }
    Path_t** path = nullptr;
    Check(FTextToPath(kFile, sizeof kFile - 1, &path) == mgNoErr);
    int32_t const unattended = gUnattended;
    for (int32_t selector : kSelectors) {
        LStrHandle text = nullptr;
        int32_t number = 0;
        bool const text2 = selector == 2041 || selector == 2053 || selector == 2054;
        void* const out2 = text2 ? static_cast<void*>(&text) : static_cast<void*>(&number);
        int32_t version = 0;
        MgErr const err = GetVIInfoFromDisk(path, selector, &version, out2);
        if (selector == 2107 || selector == 2143 || selector == 0)
            Check(err == mgArgErr);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        Check(gUnattended == unattended);
    }
    for (int32_t selector : {2183, 2184})
        for (bool instance : {false, true}) {
            LStrHandle text = nullptr;
            MgErr const err = GetVIFileIdentity(path, selector, instance, &text);
            // The file's name is no instance name.
            Check(!instance || err != mgNoErr);
            if (err == mgNoErr)
                Check(text && (*text)->cnt == 16);
            DSDisposeHandle(reinterpret_cast<UHandle>(text));
        }
    FDestroyPath(&path);
    return 0;
}
