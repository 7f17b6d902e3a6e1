// Loads arbitrary bytes as a VI file into a context of its own. The first
// byte picks how: even, without compiled code (a standard VI); odd, as a
// remote-panel client, which never reads code; with bit 2 the file is
// read-only, so that the VI comes locked. The higher bits add load flags:
// bit 3 a remotely executed VI, bit 4 a lock given by the caller (bit 5 its
// value), bit 6 the flags the caller sets on the VI, bit 7 a VI of type 0. Code blocks are not read:
// the loader runs a block's own set-up routine, which here would be the
// input. Whatever the bytes, the loader closes the file, answers a VI
// exactly when it answers no error, leaves the outer load's globals, the
// load state and the close operation as they were, and once the VI and its
// link objects are removed nothing is left in the context or the graph. The
// connector-pane type is asked by path too, of the loaded VI and of the file
// (bit 1 of the first byte: the second type, or with the panel types), and
// asking it leaves nothing behind either.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSandbox.h"
#include "FuzzSupport.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/LinkerInit.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/LoadInstrument.h"
#include "panel/load/PanelLoadServices.h"
#include "panel/load/VILoadErrors.h"
#include "panel/load/VITypeResource.h"
#include "linker/locate/VIByPath.h"
#include "typedesc/builtin/TDTable.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr char kFile[] = "/c/v/Fuzz.vi";

bool GraphEmpty() {
    for (int32_t b = 0; b < kLinkBucketCount; ++b)
        if (gBuckets[b].objects.Size() != 0)
            return false;
    return true;
}

std::string const* gRoot = nullptr;

ZBContext* Start() {
    if (StartTypeDescTarget() != 0)
        return nullptr;
    EnsureUserInterfaceThread();
    InstallLinkerServices();
    if (InitLinker() != mgNoErr || (!IsTDTableAllocated() && InitTDTable() != mgNoErr) ||
        InitResourceManager() != mgNoErr)
        return nullptr;
    InstallPanelLoadServices();
    gRoot = &MakeFuzzSandbox("zb-loadfuzz", {"c/v", "c/tmp"});
    ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
    auto* const context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), binding, 0, 0,
                                        nullptr);
    context->AddRef();
    return context;
}

// The VI's data space's link object first: removing the VI's leaves it.
// A remote-panel client has none.
void Remove(VirtualInstrument* vi) {
    if (DSLinkObj* const ds = vi->GetDataBlock() ? FindDSLinkObj(vi->GetDataBlock()) : nullptr)
        ds->RemoveRecurse();
    if (VILinkObj* const obj = vi->GetLinkObj())
        obj->RemoveRecurse();
    else
        DisposeVIAndLinkObj(vi, 0);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    static ZBContext* const context = Start();
    Check(context != nullptr);
    if (size < 1 || size > 1 << 20)
        return 0;
    uint32_t flags = (data[0] & 1) ? kLoadRemotePanelClient : kLoadWithoutCode;
    static constexpr struct {
        uint8_t bit;
        uint32_t flags;
    } kExtraFlags[] = {{0x08, kLoadRemoteExecuted},
                       {0x10, kLoadGivenLock},
                       {0x20, kLoadLockValue},
                       {0x40, kLoadSetFlag4Bit | kLoadClearVIFlag800},
                       {0x80, kLoadAsType0}};
    for (auto const& extra : kExtraFlags)
        if (data[0] & extra.bit)
            flags |= extra.flags;
    std::filesystem::path const host = std::filesystem::path(*gRoot) / "c/v/Fuzz.vi";
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(host, fs::perms::owner_read | fs::perms::owner_write, ec);
    {
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data + 1), std::streamsize(size - 1));
    }
    if (data[0] & 4)
        fs::permissions(host, fs::perms::owner_read, ec);
    Path_t** path = nullptr;
    Check(FTextToPath(kFile, sizeof kFile - 1, &path) == mgNoErr);
    RsrcFile_t* file = nullptr;
    if (ROpenFile(path, 1, &file, nullptr, nullptr) != mgNoErr || !file) {
        FDestroyPath(&path);
        return 0;
    }
    LinkIdentity const identity(reinterpret_cast<unsigned char const*>("\x07" "Fuzz.vi"), context, path,
                                LinkIdentity::kNotArchiveMember);
    gZBLoadErrorCode = 0x55;
    LoadState ls(flags, context);
    MgErr err = mgNoErr;
    VirtualInstrument* const vi = LoadInstrument(&err, identity, &file, &ls);
    Check((vi != nullptr) == (err == mgNoErr));
    Check(file == nullptr);
    Check(gZBLoadErrorCode == 0x55);
    gZBLoadErrorCode = 0;
    Check(!gLoadState);
    Check(!LinkObj::CloseOpInProgress());
    int32_t const second = (data[0] >> 1) & 1;
    TDR type;
    if (vi) {
        Check(vi->GetCodeHandle() == nullptr);
        GetVIConPaneTypeByPath(&type, context, path, kVIFileType, second);
        // A probe VI stays off the test set; its subVIs are on it.
        if (vi->GetVIType() == VirtualInstrument::kProbeVI)
            Remove(vi);
        for (VirtualInstrument* v = TestSetHead(context); v;) {
            VirtualInstrument* const next = v->NextInTestSet();
            Remove(v);
            v = next;
        }
    }
    GetVIConPaneTypeByPath(&type, context, path, kVIFileType, second);
    GetControlConPaneTypeByPath(&type, context, path, second);
    Check(TestSetCount(context) == 0);
    Check(GraphEmpty());
    FDestroyPath(&path);
    return 0;
}
