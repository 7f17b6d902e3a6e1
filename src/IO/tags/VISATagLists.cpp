#include <cstring>

#include "IO/instruments/OpenSessionFlags.h"
#include "IO/instruments/VisaLib.h"
#include "IO/tags/TagListClasses.h"
#include "IO/tags/TagRights.h"
#include "IO/tags/VisaFindPattern.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/RefObjRegistry.h"

static const char _rcsid_[] = "";

namespace {

constexpr ViAttr kVisaFindModeAttr = 0x3FFF0190;
constexpr uint32_t kSearchedRecFlags = 0x00022001;
constexpr uint32_t kSessionRecFlags = 0x00012001;

int32_t s_sessionRefresh = 1;

// The record becomes the search record for the descriptor, its name handle
// reused.
MgErr SetSearchRec(TagRec& r, char const* desc) {
    MgErr const err = LStrFromPtr(&r.name, static_cast<int32_t>(strnlen(desc, kViDescSize)), desc);
    r.typeClass = kTagNoString;
    r.flags = kSearchedRecFlags;
    r.subTypeClass = kTagNoString;
    r.device = kTagNoString;
    r.extra = -1;
    std::memset(r.guid, 0, sizeof r.guid);
    return err;
}

bool VisaSessionsChanged() {
    return ModifyRefNumOpenSesnFlag(kQueryOpenSesnFlag, kVisaSesnKind) != 0;
}

// Restores the search mode on every way out of a search.
class FindModeScope {
public:
    explicit FindModeScope(ViSession rm) : m_rm(rm) {
        m_valid = VTagGetAttribute(rm, kVisaFindModeAttr, &m_saved) >= 0;
    }
    ~FindModeScope() {
        if (m_valid)
            VTagSetAttribute(m_rm, kVisaFindModeAttr, m_saved);
    }
    FindModeScope(FindModeScope const&) = delete;
    FindModeScope& operator=(FindModeScope const&) = delete;

private:
    ViSession m_rm;
    uint16_t m_saved = 0;
    bool m_valid = false;
};

}  // namespace

void GetVisaFindPattern(int32_t* mode, char const** pattern) {
    int32_t const index = gVisaSelectionIndex;
    if (mode)
        *mode = index == 0 ? 3 : 6;
    if (pattern)
        *pattern = index == 1 ? "?*INSTR" : "?*";
}

int32_t VISATagList::Master_Update(CompatibilityTagInfo const& request) {
    ViSession rm = 0;
    if (VGetTagRMSesn(&rm, 0) < 0)
        return 0;
    TagRightsLock const lock;
    uint16_t refresh = 0;
    if (VTagGetAttribute(rm, kViAttrTagRefresh, &refresh) < 0)
        refresh = 0;
    if (request.flag == 0 && refresh == 0) {
        if (!VisaSessionsChanged())
            return 0;
    } else {
        int32_t mode = 6;
        char const* pattern = nullptr;
        GetVisaFindPattern(&mode, &pattern);
        FindModeScope const scope(rm);
        if (VTagSetAttribute(rm, kVisaFindModeAttr, static_cast<ViAttrState>(mode)) < 0)
            VTagSetAttribute(rm, kVisaFindModeAttr, 2);
        ViSession findList = 0;
        uint32_t count = 0;
        char desc[kViDescSize] = {};
        if (VTagFindRsrc(rm, pattern, &findList, &count, desc) < 0)
            count = 0;
        if (ResizeMaster(count) != mgNoErr)
            count = 0;
        desc[kViDescSize - 1] = 0;
        for (uint32_t i = 0; i < count; ++i) {
            DebugStream("IO/tags/VISATagLists", __LINE__, _rcsid_, kDPrintf)
                << "Resource #" << static_cast<int32_t>(i) << ": " << desc;
            SetSearchRec(MasterRecs()[i], desc);
            if (i + 1 < count && VTagFindNext(findList, desc) < 0) {
                VTagClose(findList);
                return 0;
            }
            desc[kViDescSize - 1] = 0;
        }
        if (findList)
            VTagClose(findList);
    }
    MergeOpenSessions(request);
    Master_Sort();
    return 1;
}

int32_t SessionTagList::Master_Update(CompatibilityTagInfo const& request) {
    TagRightsLock const lock;
    if (request.flag == 0 && s_sessionRefresh == 0 && !VisaSessionsChanged())
        return 0;
    s_sessionRefresh = 0;
    MergeOpenSessions(request);
    Master_Sort();
    return 1;
}

int32_t TagList::MergeOpenSessions(CompatibilityTagInfo const& request) {
    std::vector<TagRec>& master = MasterRecs();
    if (request.kind != 22 && CountMasterRecs(kTagRecSearched, nullptr, nullptr) > 0) {
        for (size_t i = master.size(); i-- > 0;) {
            if (master[i].flags & kTagRecSearched)
                master[i].flags &= ~kTagRecOpenSession;
            else
                RemoveMasterAt(i);
        }
    } else {
        ResizeMaster(0);
    }
    MarkViewStale();
    ModifyRefNumOpenSesnFlag(kClearOpenSesnFlag, kVisaSesnKind);
    RefObjLock const objects;
    int32_t const n = RefObjListCount(kRefObjVisaList);
    for (int32_t i = 0; i < n; ++i) {
        GenericRefObject const* const e = RefObjListItem(i, kRefObjVisaList);
        bool const open = e && e->session && *e->session != 0;
        if (!open || LHStrLen(e->name) == 0 || e->kind != kRefObjVisaKind)
            continue;
        if (TagRec* r = Master_GetMatchingRec(e->name))
            r->flags |= kTagRecOpenSession;
        else
            AppendRec(e->name, kSessionRecFlags);
    }
    return 0;
}
