// Arbitrary qualified names, as VI files, link records and remote requests
// carry them, go through the file locator against a fixed tree: whatever is
// found lies inside the searched folders, and a name that could leave them
// (holding "/" or a zero byte, "." or "..") is never joined to a path. The
// locator looks in every way (searching, a quick look-up, no search), twice
// under one load state.
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "linker/LinkerInit.h"
#include "linker/base/LoadState.h"
#include "linker/locate/FileLocator.h"
#include "linker/locate/LocateNames.h"
#include "linker/locate/PathCase.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/FileManager.h"
#include "manager/report/FourCharCode.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/text/HObjList.h"
#include "manager/text/ZBSubString.h"
#include "platform/PlatformFiles.h"
#include "vi/LinkNameSegments.h"

namespace {

// The tree: the folder "/c/s/in", searched recursively, with two names that
// differ only in case and a link back to the folder; the folder "/c/s/only",
// searched alone and, through its file, as an entry that names a file; and
// beside them, files that a name must never reach.
char const* const kFiles[] = {"c/s/in/Sub.vi", "c/s/in/deep/Deep.vi", "c/s/in/deep/more/Sub.vi",
                              "c/s/in/deep/more/Two.vi", "c/s/in/deep/more/TWO.vi", "c/s/only/Flat.vi",
                              "c/s/secret.vi", "c/secret.vi"};
// The search path: first the place of the folders earlier searches found
// files in, and two pseudo-paths that nothing resolves here.
char const* const kSearchPath[] = {"/c/s/found", "/c/s/only", "/c/s/only/Flat.vi/*", "/<vilib>/*", "/<userlib>",
                                   "/c/s/in/*"};

Path_t** EnginePath(char const* text) {
    Path_t** p = nullptr;
    FTextToPath(text, static_cast<int32_t>(std::strlen(text)), &p);
    return p;
}

bool Start() {
    if (StartTypeDescTarget() != 0)
        return false;
    EnsureUserInterfaceThread();
    if (InitLinker() != mgNoErr)
        return false;
    static std::string const root =
        (std::filesystem::temp_directory_path() / ("zb-locfuzz-" + std::to_string(::getpid()))).string();
    // The tree goes when the run ends.
    static struct Remover {
        ~Remover() {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    } const remover;
    for (char const* f : kFiles) {
        std::filesystem::path const host = std::filesystem::path(root) / f;
        std::error_code ec;
        std::filesystem::create_directories(host.parent_path(), ec);
        std::ofstream(host) << "x";
    }
    std::error_code ec;
    std::filesystem::create_directory_symlink("../..", std::filesystem::path(root) / "c/s/in/deep/more/up", ec);
    PlatformSetHostRoot(root.c_str());
    UHandle list = DSNewHandle(kHObjListHeader);
    if (!list)
        return false;
    HObjListData(list)->count = 0;
    for (int32_t i = 0; i < int32_t(sizeof kSearchPath / sizeof kSearchPath[0]); ++i)
        if (HObjListInsert(list, EnginePath(kSearchPath[i]), i) != mgNoErr)
            return false;
    gZBConfigSettings.viSearchPath = list;
    gFoundVIPathIndex = 0;
    return true;
}

bool Inside(Path_t** path) {
    char text[kFileSystemStringSize];
    return FPathToFileSystemCStr(path, text) == mgNoErr &&
           (std::strncmp(text, "/c/s/in/", 8) == 0 || std::strncmp(text, "/c/s/only/", 10) == 0) &&
           std::strstr(text, "secret") == nullptr;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    Check(started);
    if (size > 4096)
        return 0;
    CPStrList names;
    Check(DelimitedNameToCPStrList(ZBSubString(data, int32_t(size)), &names) == mgNoErr);
    if (names.Count() == 0)
        return 0;
    ConstPStr const last = names.Get(names.Count() - 1);

    AutoPath folder(EnginePath("/c/s/in"));
    AutoPath joined;
    MgErr const joinErr = LocatorJoinPath(folder.Get(), last, joined.Var());
    Check((joinErr == mgNoErr) == LocatorNameIsSafe(last));
    if (joinErr == mgNoErr) {
        unsigned char name[256];
        Check(FNthName(joined.Get(), -1, name) == mgNoErr && std::memcmp(name, last, last[0] + 1u) == 0);
        Check(FDepth(joined.Get()) == FDepth(folder.Get()) + 1);
        if (FixPathCase(joined.Get()))
            Check(Inside(joined.Get()));
    }

    // The expected place is the folder the names come with. Each way of
    // looking runs twice under one load state, which the first run tells
    // what it missed and what it found elsewhere.
    LinkIdentity const id(names, nullptr, joined.Get() ? joined.Get() : folder.Get(), LinkIdentity::kArchiveUnknown);
    for (int32_t flags : {0, int32_t(kLoadQuickLookUp), int32_t(kLoadNoSearch)}) {
        TempLoadState temp(id, flags);
        for (int run = 0; run < 2; ++run) {
            FileLocator locator(id, FourCharCode("VI* "), temp.get(), 0);
            MgErr const err = locator.LocateFile();
            Check(err == mgNoErr || err == fnfErr || err == kLocateNeedsPromptErr);
            Check((locator.LocaterResults() != kLocateNotFound) == (err == mgNoErr));
            if (err == mgNoErr) {
                Check(LocatorNameIsSafe(last));
                Check(Inside(locator.Identity().GetPath()));
                Check(LocatorPathIsSafe(locator.Identity().GetPath()));
            }
        }
    }
    return 0;
}
