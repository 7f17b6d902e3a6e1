// Reads arbitrary bytes as the link-information block of a VI (byte 0
// picks the version word, byte 1 the caller's flags) whose subVI "a.vi" is
// in memory, so that VI-to-VI references are read, bound and compared.
// The references made are saved into a block of their own, which reads back
// to no new reference; each is unpatched and patched again, told that its
// refee changed and renamed to its own name, and the VIs' caller chain is
// asked; the caller then finds or adds a reference of each kind to the subVI. Afterwards every reference is removed: the two VIs'
// caller and callee lists must be empty again, the result 0 or an error, and
// no read goes past the handle.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "LinkInfoFuzzTypes.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/LinkerInit.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/refs/VIToVINamedLinkRef.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/FourCharCode.h"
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

// The holder's references as they save themselves, in a link-information
// block of the version; null when one cannot be saved.
DSHandle SavedRefs(LinkObj* holder, uint32_t version) {
    HandleOutputBuf out(0);
    ZBDataWriter w(&out, version, 0, kBigEndianizer);
    w.WriteI16(1);
    w.Write4Char(int32_t(FourCharCode("ZBIN")));
    w.WritePStr(holder->Identity().GetSimpleName(), 2);
    w.WriteI16(0);
    w.WriteI32(holder->GetRefs().Size());
    for (LinkRef* const ref : holder->GetRefs()) {
        MgErr err = mgNoErr;
        std::unique_ptr<LinkRefSaveInfo> const record(ref->CreateSaveInfo(&err, 0));
        w.WriteI16(2);
        if (err || !record || record->Flatten(&w) != mgNoErr)
            return nullptr;
    }
    w.WriteI16(3);
    return out.GetHandle(true);
}

// What the references made do to the two VIs, asked and redone.
void Rework(VIPair const& vis, LinkObj* holder, uint32_t version) {
    int32_t const made = holder->GetRefs().Size();
    if (DSHandle const saved = SavedRefs(holder, version)) {
        holder->UnFlattenRefs(saved, version, nullptr);
        DSDisposeHandle(saved);
        Check(holder->GetRefs().Size() == made);
    }
    for (int32_t i = 0; i < holder->GetRefs().Size(); ++i) {
        LinkRef* const ref = holder->GetRefs()[i];
        if (LinkObj* const refee = ref->GetRefee()) {
            ref->Patch(nullptr);
            ref->Patch(refee);
        }
        ref->PatchStatusBad();
        ref->DoesBadRefeeCauseBadRefer();
        ref->RefeeChanged();
        LinkIdentity const same(ref->Identity());
        ref->UpdateNameCore(same, 1);
    }
    VILinkGraphCalls(vis.caller, vis.callee);
    VIIsInCallerChain(vis.callee, vis.caller->Identity().GetSimpleName());
    VIIsRunnableCallee(vis.callee);
    RecheckBadSubVIs(vis.caller);
    MgErr err = mgNoErr;
    for (uint32_t kind : {kVIRefeeStd, kVIRefeeProgRet, kVIRefeePoly})
        FindOrAddVIToVILinkRef(&err, vis.callee->Identity(), holder, TDR(), kind);
    for (uint32_t flags : {0u, kStaticVIRefLenient})
        FindOrAddVIToStaticVILinkRef(&err, vis.callee->Identity(), holder, TDR(), flags);
    FindOrAddVIToVINamedLinkRef(&err, vis.callee->Identity(), "entry", holder, TDR(), kVIRefeeStd);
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
    Rework(s_vis, holder, version);
    while (holder->GetRefs().Size() > 0)
        holder->GetRefs()[0]->RemoveNoRecurse();
    Check(s_vis.caller->Callees().Size() == 0 && s_vis.callee->Callers().Size() == 0);
    Check(s_vis.callee->ProgRetCallers().Size() == 0);
    return 0;
}
