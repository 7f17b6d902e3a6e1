#include "server/remote/download/RTAppTree.h"

#include <algorithm>

#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/refsearch/LibraryRefSearch.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kLinkRefLibToLib = FourCharCode("SBLB");
constexpr uint32_t kDownloadable = FourCharCode("DOWN");

bool IsAppRef(uint32_t type) {
    return type == kLinkRefVIToVI || type == kLinkRefStaticVI || type == kLinkRefVIToLib || type == kLinkRefLibToLib;
}

bool Marked(std::vector<LinkObj*> const& marked, LinkObj const* obj) {
    return std::find(marked.begin(), marked.end(), obj) != marked.end();
}

}  // namespace

int32_t MarkAppRefers(LinkObj* obj, std::vector<LinkObj*>* marked) {
    if (!obj) {
        DebugStream("server/rtprotocolsupp", __LINE__, _rcsid_, kDWarn)
            << "MarkAppRefers(): NULL linkobj - nothing marked";
        return 0;
    }
    if (Marked(*marked, obj))
        return 0;
    marked->push_back(obj);
    int32_t count = 1;
    for (LinkRef* ref : obj->GetRefdBy()) {
        LinkObj* const refer = ref ? ref->GetRefer() : nullptr;
        if (refer && IsAppRef(ref->GetType()) && refer->InheritsFrom(kDownloadable))
            count += MarkAppRefers(refer, marked);
    }
    return count;
}
