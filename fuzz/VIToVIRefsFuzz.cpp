// Reads arbitrary bytes as the link-information block of a VI (byte 0
// picks the version word, byte 1 the caller's flags) whose subVI "a.vi" is
// in memory, so that VI-to-VI references are read, bound and compared.
// Afterwards every reference the block made is removed: the two VIs' caller
// and callee lists must be empty again, the result 0 or an error, and no
// read goes past the handle.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "LinkInfoFuzzTypes.h"
#include "linker/LinkerInit.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/refs/VICallerCallee.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "vi/VirtualInstrument.h"

namespace {

struct VIPair {
    VirtualInstrument* caller = nullptr;
    VirtualInstrument* callee = nullptr;
};

VirtualInstrument* MakeVI(unsigned char const* name) {
    static unsigned char const kDrive[] =
        "\x01"
        "c";
    Path_t** path = FMakePath(nullptr, fAbsPath, kDrive, name, nullptr);
    LinkIdentity const id(name, nullptr, path, LinkIdentity::kNotArchiveMember);
    FDestroyPath(&path);
    VirtualInstrument* const vi = NewVIOfType(VirtualInstrument::kStandardVI, id);
    MgErr err = mgNoErr;
    if (!vi || !NewVILinkObj(&err, nullptr, vi, kVIFileKind, id))
        return nullptr;
    return vi;
}

VIPair Start() {
    VIPair vis;
    if (StartTypeDescTarget() != 0)
        return vis;
    EnsureUserInterfaceThread();
    if (InitLinker() != mgNoErr)
        return vis;
    vis.caller =
        MakeVI(reinterpret_cast<unsigned char const*>("\x09"
                                                      "holder.vi"));
    vis.callee =
        MakeVI(reinterpret_cast<unsigned char const*>("\x04"
                                                      "a.vi"));
    return vis;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static VIPair const s_vis = Start();
    if (!s_vis.caller || !s_vis.callee || size < 2 || size > (1u << 20))
        return 0;
    uint32_t const version = kLinkInfoVersions[data[0] % kLinkInfoVersionCount];
    s_vis.caller->SetVIFlags(((data[1] & 1) ? kVINoVIRefs : 0) | ((data[1] & 2) ? kVIWantsSubsystemCallee : 0));
    DSHandle const block = DSNewHandle(uint32_t(size - 2));
    if (!block)
        return 0;
    if (size > 2)
        std::memcpy(*block, data + 2, size - 2);
    LinkObj* const holder = s_vis.caller->GetLinkObj();
    holder->UnFlattenRefs(block, version, nullptr);
    DSDisposeHandle(block);
    while (holder->GetRefs().Size() > 0)
        holder->GetRefs()[0]->RemoveNoRecurse();
    Check(s_vis.caller->Callees().Size() == 0 && s_vis.callee->Callers().Size() == 0);
    Check(s_vis.callee->ProgRetCallers().Size() == 0);
    return 0;
}
