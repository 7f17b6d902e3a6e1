/*
 * Finds the connector-pane type of a VI, from the loaded VI if there is one and otherwise from
 * resources in its file. The lookup by path settles the identity, searches memory, then opens the
 * file and tries its type resources in a fixed order. Each try goes through ReadTypeResource,
 * which chooses the flat or the saved form by the file's version. Only that function reports
 * errors; the lookups built on it show failure as an empty type.
 */
#include "panel/load/VITypeResource.h"

#include "data/mutation/TypeMutation.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/VIFileInfo.h"
#include "panel/load/VIFileLocate.h"
#include "panel/load/VIResourceBytes.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/saved/TDTypeResource.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";
static constexpr char kModule[] = "panel/VITypeResource";

namespace {

constexpr uint32_t kResTypeCPTM = 0x4350544D;  // 'CPTM'
constexpr uint32_t kResTypeCPCT = 0x43504354;  // 'CPCT'
constexpr uint32_t kResTypeCPDI = 0x43504449;  // 'CPDI'
constexpr uint32_t kControlFileType = 0x5A424343;  // 'ZBCC'

// Maps a resource type to its name in older files. 'FPTD' is the same in both, and an unknown type
// is reported and passed through unchanged.
uint32_t OldResType(uint32_t type) {
    switch (type) {
    case kResTypeCPC2:
        return kResTypeCPCT;
    case kResTypeCPD2:
        return kResTypeCPDI;
    case kResTypeCONP:
        return kResTypeCPTM;
    case kResTypeFPTD:
        return kResTypeFPTD;
    default:
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "don't know the old restype for " << DbgFmtQuadChar(type);
        return type;
    }
}

}  // namespace

MgErr ReadTypeResource(TDImpPtr* out, RsrcFile_t* file, uint32_t type, int32_t id, ZBContext* context,
                       uint32_t version) {
    if (!out)
        return mgArgErr;
    // The limit itself belongs to the older form: 0x08002170 is read as flat, 0x08002171 as saved.
    // On failure in either branch *out keeps its former value.
    if (version <= kLastFlatTypeResVersion) {
        ResourceBytes bytes;
        if (MgErr err = bytes.Get(file, OldResType(type), id))
            return err;
        PreviousVersionScope const previous(static_cast<int32_t>(version));
        TDR const td = TDRFromFlatTD(bytes.Data(), bytes.Size(), 0, version);
        if (!td.GetTDImpPtr())
            return kShortResourceErr;
        *out = td.GetTDImpPtr();
        return mgNoErr;
    }
    TDR td;
    if (MgErr err = ReadTypeResource(id, file, type, version, context, &td))
        return err;
    // A saved list that holds no type is no success either.
    if (!td.GetTDImpPtr())
        return kShortResourceErr;
    *out = td.GetTDImpPtr();
    return mgNoErr;
}

TDImpPtr* ReadConPaneTypeFromFile(TDImpPtr* out, RsrcFile_t* file, unsigned char const* name, ZBContext* context,
                                  int32_t id, int32_t withPanelTypes, int32_t keepLooking) {
    *out = TDImpPtr();
    uint32_t version = 0;
    if (ReadOpenVIFileVersion(file, name, id, &version))
        return out;
    PreviousVersionScope const previous(static_cast<int32_t>(version));
    static constexpr uint32_t kOrder[] = {kResTypeCPC2, kResTypeCONP, kResTypeCPD2};
    // Without panel types the search starts at index 1, which skips 'CPC2'.
    for (uint32_t i = withPanelTypes ? 0 : 1; i < 3; ++i) {
        TDImpPtr found;
        // A resource that is missing or holds no type is no error here; the next one in the order
        // is tried.
        if (ReadTypeResource(&found, file, kOrder[i], id, context, version) || !found)
            continue;
        *out = found;
        // With keepLooking, a polymorphic type is kept in *out while the search goes on. A later
        // find replaces it, and if there is none it remains the result.
        if (!keepLooking || !found->IsPolyVI())
            break;
    }
    return out;
}

TDR* GetVIConPaneTypeByPath(TDR* out, ZBContext* context, Path_t** path, uint32_t fileType, int32_t second) {
    *out = TDR();
    LinkIdentity id(path, context, LinkIdentity::kArchiveUnknown);
    if (LocateVIFile(&id, fileType, nullptr))
        return out;
    // A loaded VI takes precedence over its file. When the second type is asked for but the VI has
    // none, its connector-pane type is given instead.
    if (VirtualInstrument* const vi = FindRealVIByLinkIdentity(id)) {
        *out = second && vi->GetSecondTD().GetTDImpPtr() ? vi->GetSecondTD() : vi->GetConPaneTD();
        return out;
    }
    RsrcFile_t* file = nullptr;
    if (OpenVIResFileByIdentity(&id, &file) != kOpenedVIFile)
        return out;
    OpenedVIFile opened;
    // From here the file is closed on return; the raw pointer is only borrowed for the read below.
    opened.Adopt(file);
    TDImpPtr type;
    // The request for the second type doubles as the panel-types flag, so it makes 'CPC2' the
    // first resource tried. The search stops at the first type found, polymorphic or not.
    ReadConPaneTypeFromFile(&type, file, id.GetSimpleName(), context, kVIResId, second, 0);
    *out = TDR(type, 1);
    return out;
}

TDR* GetControlConPaneTypeByPath(TDR* out, ZBContext* context, Path_t** path, int32_t second) {
    return GetVIConPaneTypeByPath(out, context, path, kControlFileType, second);
}
