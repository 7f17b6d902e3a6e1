#include "server/remote/hostservices/RTDependencyReports.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/base/MainEventServices.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/refs/DSToExtFuncLinkRef.h"
#include "manager/config/CfgToken.h"
#include "manager/path/PathManager.h"
#include "context/app/ContextAppArchive.h"
#include "manager/resfile/ResFileMap.h"
#include "server/remote/connections/RTConfigKeys.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/hostservices/RTArchiveListing.h"
#include "server/remote/hostservices/RTErrorLog.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr char kTagLibrary[] = "qltagzb";

std::string PText(unsigned char const* p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

// The library file name of an external function's reference: the last
// component of its path, else its own name.
std::string LibraryFileName(LinkRef const* ref) {
    Path_t** const path = ref->GetPath();
    unsigned char const* const name = path && FIsAPath(path) && FDepth(path) > 0 ? FLastNamePtr(path) : nullptr;
    return PText(name ? name : ref->SimpleName());
}

void LogUnresolved(LinkObj const* obj, bool dataSpace) {
    for (LinkRef* ref : obj->GetRefs()) {
        if (!ref || ref->GetRefee())
            continue;
        int32_t code = kRTMissingItemCode;
        if (dataSpace && ref->GetType() == kLinkRefDSToExtFunc) {
            std::string const file = LibraryFileName(ref);
            unsigned char p[256] = {static_cast<unsigned char>(std::min<size_t>(file.size(), 255))};
            std::copy_n(file.begin(), p[0], p + 1);
            code = RTMissingLibraryCode(p);
        }
        RTLogEvent(0, code, PText(ref->Name()).c_str());
    }
}

}  // namespace

int32_t RTMissingLibraryCode(unsigned char const* fileName) {
    std::string name = PText(fileName);
    if (size_t const dot = name.rfind('.'); dot != std::string::npos)
        name.resize(dot);
    bool const tag = name.size() == sizeof kTagLibrary - 1 &&
                     std::equal(name.begin(), name.end(), kTagLibrary, [](char a, char b) {
                         return std::tolower(static_cast<unsigned char>(a)) == b;
                     });
    return tag ? kRTMissingTagLibraryCode : kRTMissingLibraryCode;
}

MgErr ReportMissingDependencies(LinkIdentity const& id, int32_t) {
    if (LinkObj const* const vi = LinkObj::FindInBuckets(id, kLinkObjVI))
        LogUnresolved(vi, false);
    if (LinkObj const* const ds = LinkObj::FindInBuckets(id, kLinkObjDataSpace))
        LogUnresolved(ds, true);
    return mgNoErr;
}

void ReportVIMissingDependencies(VirtualInstrument* vi) {
    if (vi)
        ReportMissingDependencies(vi->Identity(), 0);
}

MgErr ReportStartupMissingDependencies() {
    ConstPStr const token = CfgToken(kRTReportDependenciesToken);
    if (!token || !token[0] || !RTCfgBoolean(PText(token).c_str(), false))
        return mgNoErr;
    ZBContext* const context = gMyComputerZBContext;
    RsrcFile_t* const app = ContextAppArchive(context);
    if (!app)
        return mgNoErr;
    std::vector<ListedEntry> entries;
    if (MgErr const err = ListOpenArchiveTopLevelFirst(app, &entries))
        return err;
    for (ListedEntry const& e : entries) {
        if (!(e.flags & kADTopLevel))
            break;
        if (MgErr const err =
                ReportMissingDependencies(LinkIdentity(e.name, context, nullptr, LinkIdentity::kArchiveUnknown), 0))
            return err;
    }
    return mgNoErr;
}

void InstallDependencyReportServices() {
    gRTDownloadHooks.reportVIMissingDependencies.store(ReportVIMissingDependencies);
    GetMainEventServices().reportStartupMissingDependencies = ReportStartupMissingDependencies;
}
