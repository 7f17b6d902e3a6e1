// Arbitrary bytes as the saved record of a VI's reference to its library,
// read after its code for a VI with its link object, in a sandbox where the
// library it names is looked for. A read that succeeds leaves exactly one
// such reference and a second read of the same bytes adds none; every
// reference goes before the next input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DataFuzzSupport.h"
#include "FuzzSandbox.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataReader.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathText.h"
#include "project/library/VIToLibRef.h"
#include "vi/VirtualInstrument.h"

namespace {

LinkObj* gVI = nullptr;

int Start() {
    if (int const err = StartDataTarget())
        return err;
    EnsureUserInterfaceThread();
    InstallLinkerServices();
    if (!gBuckets && !CreateLinkBuckets())
        return 1;
    MakeFuzzSandbox("zb-vilb-fuzz", {"c/a"});
    static unsigned char const kName[] = "\x02vi";
    Path_t** path = nullptr;
    static constexpr char kPath[] = "/c/a/vi";
    if (FTextToPath(kPath, sizeof kPath - 1, &path) != mgNoErr)
        return 1;
    VirtualInstrument* const vi =
        NewVIOfType(VirtualInstrument::kStandardVI, LinkIdentity(kName, nullptr, path, LinkIdentity::kArchiveUnknown));
    FDestroyPath(&path);
    MgErr err = mgNoErr;
    gVI = vi ? NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity()) : nullptr;
    return gVI ? 0 : 1;
}

std::vector<LinkRef*> LibraryRefs() {
    std::vector<LinkRef*> out;
    for (LinkRef* ref : gVI->GetRefs())
        if (ref && ref->InheritsFrom(kLibRefVIToLib))
            out.push_back(ref);
    return out;
}

MgErr Read(std::vector<uint8_t> const& bytes) {
    MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ZBDataReader reader(&input, gZBVersion, nullptr, 0, kBigEndianizer);
    return VIToLibRef::UnFlatten(&reader, gVI, nullptr);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    static int const started = Start();
    if (started)
        return 0;
    // A copy of exactly the input's size, so that any overrun is caught.
    std::vector<uint8_t> const bytes(data, data + size);
    MgErr const err = Read(bytes);
    Check(err == mgNoErr ? LibraryRefs().size() == 1u : LibraryRefs().size() <= 1u);
    if (err == mgNoErr) {
        Check(Read(bytes) == mgNoErr);
        Check(LibraryRefs().size() == 1u);
    }
    for (LinkRef* ref : LibraryRefs())
        ref->RemoveNoRecurse();
    return 0;
}
