#include "panel/load/VIDescriptiveInfo.h"

#include <string>

#include "manager/report/DebugStream.h"
#include "manager/resfile/ResFileMap.h"
#include "panel/load/VIFileInfo.h"
#include "panel/load/VIFileLocate.h"
#include "panel/load/VILoadErrors.h"
#include "panel/load/VIPaletteInfo.h"
#include "panel/load/VIResourceBytes.h"
#include "panel/load/VITypeResource.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "panel/load/VIDescriptiveInfo";

std::string TextOf(UHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(*h), static_cast<size_t>(DSGetHandleSize(h))) : std::string();
}

// Description, help and title of the open file into the VI.
MgErr ReadDocumentation(VirtualInstrument* vi, RsrcFile_t* file) {
    unsigned char title[256] = {};
    UHandle description = nullptr;
    UHandle helpTag = nullptr;
    Path_t** helpPath = nullptr;
    MgErr const err = ReadOpenVIFileDescription(file, title, &description, &helpTag, &helpPath);
    if (!err) {
        VIDocumentation& doc = vi->Documentation();
        doc.description = TextOf(description);
        doc.secondText = TextOf(helpTag);
        doc.SetPath(helpPath);
        helpPath = nullptr;
        doc.hasExamples = HasExamplesResource(file, kVIResId);
        vi->SetTitle(title);
    }
    DSDisposeHandle(description);
    DSDisposeHandle(helpTag);
    FDestroyPath(&helpPath);
    return err;
}

MgErr ReadSecondType(VirtualInstrument* vi, RsrcFile_t* file) {
    TDImpPtr type;
    MgErr const err = ReadTypeResource(&type, file, kResTypeCPC2, kVIResId, vi->GetContext(), vi->GetFileVersion());
    if (err && err != kNoResourceErr) {
        gZBLoadErrorCode = kLoadErrConPane;
        return err;
    }
    vi->SetSecondTD(TDR(type, 1));
    return mgNoErr;
}

}  // namespace

extern "C" MgErr LoadVIDescriptiveInfo(VirtualInstrument* vi) {
    if (!vi)
        return mgArgErr;
    if (vi->Documentation().loaded)
        return mgNoErr;
    OpenedVIFile opened;
    RsrcFile_t* file = RsrcRefnumFromCookie(static_cast<MagicCookie_t>(vi->GetResourceFile()));
    if (!file) {
        LinkIdentity identity = vi->Identity();
        if (!identity.GetPath()) {
            static constexpr unsigned char kNoTitle[] = {0};
            unsigned char const* const title = vi->GetTitle();
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
                << "VI must have a path: " << vi << " '" << DbgFmtPStr(title ? title : kNoTitle) << "'";
            return fnfErr;
        }
        if (OpenVIResFileByIdentity(&identity, &file) != kOpenedVIFile)
            return fnfErr;
        opened.Adopt(file);
    }
    if (MgErr err = ReadDocumentation(vi, file))
        return err;
    return ReadSecondType(vi, file);
}
