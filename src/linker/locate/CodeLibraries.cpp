#include "linker/locate/CodeLibraries.h"

#include "linker/base/LinkObjTypes.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/report/DebugStream.h"
#include "vi/LinkIdentity.h"

static const char _rcsid_[] = "";
namespace {
constexpr char kModule[] = "linker/CodeLibraries";

// The node's code is processor code of the target; searching for it beside
// a VI and starting it here would run whatever a search found.
void ReportNotSupported(char const* what, unsigned char const* name) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
        << what << " \"" << DbgFmtPStr(name ? name : reinterpret_cast<unsigned char const*>("")) << "\"" 
        << " not supported on this host";
}
}  // namespace

LinkObj* LoadCINLibrary(MgErr* err, LinkIdentity* id, LoadState*) {
    if (err)
        *err = mgNotSupported;
    ReportNotSupported("code interface node", id ? id->GetSimpleName() : nullptr);
    return nullptr;
}

MgErr InitLoadedCIN(unsigned char const* name, int32_t, void*, int32_t, ZBContext*) {
    ReportNotSupported("code interface node start", name);
    return mgNotSupported;
}

LinkObj* FindCINLinkObj(LinkIdentity const& id, uint32_t type) {
    return LinkObj::FindInBuckets(id, type ? type : kLinkObjCIN);
}

LinkObj* FindExtLibLinkObj(LinkIdentity const& id, uint32_t type) {
    return LinkObj::FindInBuckets(id, type ? type : kLinkObjExtLib);
}
