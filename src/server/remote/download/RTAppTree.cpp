#include "server/remote/download/RTAppTree.h"

#include <algorithm>

#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/refsearch/LibraryRefSearch.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr uint32_t kLinkRefLibToLib = FourCharCode("SBLB");
constexpr uint32_t kSubVIOfPoly = FourCharCode("POLY");
constexpr uint32_t kSubVIOfCluster = FourCharCode("ZBCC");

bool IsAppRef(uint32_t type) {
    return type == kLinkRefVIToVI || type == kLinkRefStaticVI || type == kLinkRefVIToLib || type == kLinkRefLibToLib;
}

// A subVI's reference answers its kind as its type and is a 'BSVI' by
// inheritance. Up, every one is followed; down, all but a polymorphic VI's
// and a cluster's.
bool IsAppRef(LinkRef const& ref) {
    return IsAppRef(ref.GetType()) || ref.InheritsFrom(kLinkRefVIToVI);
}

bool FollowsDown(LinkRef const& ref) {
    uint32_t const type = ref.GetType();
    return type != kSubVIOfPoly && type != kSubVIOfCluster && IsAppRef(ref);
}

bool Marked(std::vector<LinkObj*> const& marked, LinkObj const* obj) {
    return std::find(marked.begin(), marked.end(), obj) != marked.end();
}

enum class Direction { kUp, kDown };

void Walk(LinkObj* obj, Direction way, std::vector<LinkObj*>* marked, int32_t* count);

// The downloadable objects next to obj in the walk's direction.
void WalkNext(LinkObj* obj, Direction way, std::vector<LinkObj*>* marked, int32_t* count) {
    for (LinkRef* ref : way == Direction::kUp ? obj->GetRefdBy() : obj->GetRefs()) {
        LinkObj* next = nullptr;
        if (ref && way == Direction::kUp && IsAppRef(*ref))
            next = ref->GetRefer();
        else if (ref && way == Direction::kDown && FollowsDown(*ref))
            next = ref->GetRefee();
        if (next && next->InheritsFrom(kLinkObjDownLoadable))
            Walk(next, way, marked, count);
    }
}

void Walk(LinkObj* obj, Direction way, std::vector<LinkObj*>* marked, int32_t* count) {
    if (Marked(*marked, obj))
        return;
    marked->push_back(obj);
    ++*count;
    WalkNext(obj, way, marked, count);
}

}  // namespace

int32_t MarkAppRefers(LinkObj* obj, std::vector<LinkObj*>* marked) {
    if (!obj) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "MarkAppRefers(): NULL linkobj - nothing marked";
        return 0;
    }
    int32_t count = 0;
    Walk(obj, Direction::kUp, marked, &count);
    return count;
}

int32_t MarkApp(LinkObj* obj, std::vector<LinkObj*>* marked) {
    if (!obj) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "MarkApp(): NULL lo - nothing marked";
        return 0;
    }
    int32_t count = 0;
    VirtualInstrument const* const vi = VIOfLinkObj(obj);
    if (vi && CountRealCallers(vi) > 0 && !Marked(*marked, obj))
        WalkNext(obj, Direction::kDown, marked, &count);
    else
        Walk(obj, Direction::kDown, marked, &count);
    return count;
}

int32_t CountRealCallers(VirtualInstrument const* vi) {
    int32_t count = 0;
    VIList const& callers = vi->Callers();
    for (int32_t i = 0; i < callers.Size(); ++i) {
        int16_t const type = callers[i] ? callers[i]->GetVIType() : VirtualInstrument::kPxCallerVI;
        if (type != VirtualInstrument::kPxCallerVI && type != VirtualInstrument::kPxCalleeVI)
            ++count;
    }
    return count;
}
