// Library texts as a development host sends them, loaded into a library of
// the link graph with its member tree: a load gives a library exactly when
// it succeeds, and removing what it made leaves no library, item or member
// reference behind. Asked again within the same load, the library is the one
// loaded, or refused again; the same text as the library's file loads from
// the file alike.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataFuzzSupport.h"
#include "FuzzSandbox.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LoadState.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "project/library/LibraryLinkRef.h"
#include "project/library/ZBLibrary.h"

namespace {

int StartGraph() {
    if (int const err = StartDataTarget())
        return err;
    EnsureUserInterfaceThread();
    InstallLinkerServices();
    return gBuckets || CreateLinkBuckets() ? 0 : 1;
}

void ClearGraph() {
    std::vector<LinkObj*> all;
    for (int32_t b = 0; b < kLinkBucketCount; ++b)
        for (LinkObj* obj : gBuckets[b].objects)
            all.push_back(obj);
    for (LinkObj* obj : all) {
        obj->ClearDynFlags(kLinkObjIncomplete);
        obj->RemoveNoRecurse();
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    static int const started = StartGraph();
    if (started)
        return 0;
    static std::string const& root = MakeFuzzSandbox("zb-libloadfuzz", {"c/lib"});
    static unsigned char const kName[] = "\x07lib.zbl";
    static constexpr char kPath[] = "/c/lib/lib.zbl";
    Path_t** path = nullptr;
    Check(FTextToPath(kPath, sizeof kPath - 1, &path) == mgNoErr);
    int32_t const items = LibraryItem::LiveCount();
    int32_t const refs = LibraryLinkRef::LiveCount();
    {
        // A copy of exactly the input's size, so that any overrun is caught.
        std::vector<unsigned char> const text(data, data + size);
        LinkIdentity const id(kName, nullptr, path, LinkIdentity::kArchiveUnknown);
        LoadState ls(kLoadNoRefees | kLoadAcceptOtherIdentity);
        MgErr err = mgNoErr;
        ZBLibrary* const lib = ZBLibrary::FindOrLoadLibrary(&err, id, &ls, nullptr, text.data(), text.size());
        Check((err == mgNoErr) == (lib != nullptr));
        MgErr again = mgNoErr;
        Check(ZBLibrary::FindOrLoadLibrary(&again, id, &ls, nullptr, text.data(), text.size()) == lib);
        ClearGraph();
    }
    {
        std::ofstream out(std::filesystem::path(root) / "c/lib/lib.zbl", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    {
        LinkIdentity const id(kName, nullptr, path, LinkIdentity::kArchiveUnknown);
        LoadState ls(kLoadNoRefees | kLoadAcceptOtherIdentity);
        MgErr err = mgNoErr;
        ZBLibrary* const lib = ZBLibrary::FindOrLoadLibrary(&err, id, &ls, nullptr, nullptr, 0);
        Check((err == mgNoErr) == (lib != nullptr));
        ClearGraph();
    }
    Check(ZBLibrary::LiveCount() == 0);
    Check(LibraryItem::LiveCount() == items);
    Check(LibraryLinkRef::LiveCount() == refs);
    FDestroyPath(&path);
    return 0;
}
