#include "linker/LinkerServices.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "context/app/ZBContext.h"
#include "data/variant/VariantTDRNames.h"
#include "manager/resfile/ResourceManager.h"
#include "vi/LinkNameSegments.h"
#include "vi/VirtualInstrument.h"

namespace {

std::vector<std::unique_ptr<VirtualInstrument>>& VIsInMemory() {
    static std::vector<std::unique_ptr<VirtualInstrument>> s_vis;
    return s_vis;
}

}  // namespace

VirtualInstrument* FindRealVIByIdentity(VIIdentityRef const* identity) {
    if (!identity)
        return nullptr;
    LinkIdentity const wanted(identity->name, identity->context, identity->path, identity->kind);
    for (auto const& vi : VIsInMemory())
        if (vi->Identity().CompareWithPath(wanted) == 0)
            return vi.get();
    return nullptr;
}

MgErr FindOrLoadVIByPath(VIIdentityRef const* identity, uint32_t, int32_t, VirtualInstrument** vi,
                         RsrcFile_t* file) {
    if (!identity || !vi || !file)
        return mgArgErr;
    *vi = FindRealVIByIdentity(identity);
    if (*vi)
        return mgNoErr;
    int32_t types = 0;
    if (MgErr err = RCountTypes(file, &types))
        return err;
    VIsInMemory().push_back(std::make_unique<VirtualInstrument>(identity->name, identity->context, identity->path));
    *vi = VIsInMemory().back().get();
    return mgNoErr;
}

void CloseLoadResFile(VirtualInstrument*, RsrcFile_t* file) {
    RCloseFile(file);
}

MgErr CleanUpTestSet(int32_t, int32_t, ZBContext* context) {
    auto& vis = VIsInMemory();
    vis.erase(std::remove_if(vis.begin(), vis.end(),
                             [context](auto const& vi) { return !context || vi->Identity().GetContext() == context; }),
              vis.end());
    return mgNoErr;
}

void PurgeTestSet(ZBContext* context) {
    CleanUpTestSet(0, 0, context);
}

int32_t VIsInMemoryCount() {
    return static_cast<int32_t>(VIsInMemory().size());
}

void InstallLinkerServices() {
    ContextServices& s = GetContextServices();
    s.closeOpInProgress = LinkObj::CloseOpInProgress;
    s.startCloseOp = LinkObj::StartCloseOp;
    s.finishCloseOp = LinkObj::FinishCloseOp;
    s.cleanUpTestSet = CleanUpTestSet;
    s.purgeTestSet = PurgeTestSet;
    s.findRealVIByIdentity = FindRealVIByIdentity;
    s.findOrLoadVIByPath = FindOrLoadVIByPath;
    s.closeLoadResFile = CloseLoadResFile;
    s.viIdentity = [](VirtualInstrument const* vi, VIIdentityRef* identity) {
        LinkIdentity const& id = vi->Identity();
        *identity = VIIdentityRef{id.GetSimpleName(), id.GetContext(), id.GetPath(), 2};
        return true;
    };
    s.viFlags2 = [](VirtualInstrument const* vi) { return vi->GetVIFlags2(); };
    s.viFlags3 = [](VirtualInstrument const* vi) { return vi->GetVIFlags3(); };
    s.viCloneSource = [](VirtualInstrument const* vi) { return vi->CloneSource(); };
    InstallVariantTDRNameProcs({LinkIdentity::GetQualifiedNameHandle, DelimitedNameToCPStrList});
}
