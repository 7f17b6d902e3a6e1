#include "linker/refs/VILoadErrorText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

#include "exec/sched/VIExecState.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "manager/format/PrintfEntry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {
constexpr char kModule[] = "linker/linker";
// Bits of the VI's flag word 3 that choose the general reason.
constexpr uint32_t kFlags3Reason2 = 0x10;
constexpr uint32_t kFlags3Reason1 = 0x410007;

struct LStrFree {
    LStrHandle h = nullptr;
    ~LStrFree() { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
};

bool Contains(LStrHandle text, LStr const* line) {
    if (!text || !*text || !line || line->cnt <= 0)
        return line && line->cnt <= 0;
    int32_t const n = (*text)->cnt;
    unsigned char const* const begin = (*text)->str;
    return std::search(begin, begin + n, line->str, line->str + line->cnt) != begin + n;
}

// The string of the list formatted with the arguments, appended unless the
// text holds it already.
template <typename... Args>
MgErr AppendReason(LStrHandle* text, int32_t index, Args... args) {
    unsigned char format[257] = {};
    RGetIndString(GetEngineRsrcFile(), format, kVILoadErrorStrings, index);
    format[format[0] + 1] = 0;
    LStrFree line;
    if (MgErr err = LStrHAppendPStr(&line.h, reinterpret_cast<ConstPStr>("\000")))
        return err;
    if (MgErr err = LStrPrintfAppend(line.h, format + 1, args...))
        return err;
    if (Contains(*text, *line.h))
        return mgNoErr;
    if (!*text) {
        if (MgErr err = LStrHAppendPStr(text, reinterpret_cast<ConstPStr>("\000")))
            return err;
    }
    return LStrHAppend(*text, *line.h);
}

// The string of an unresolved reference of the refee kind under the kind
// of the VI's object; 0 for none.
int32_t UnresolvedReason(uint32_t code, uint32_t* kind) {
    if (code == kVIFileKind)
        return *kind == kVIFileKind ? 4 : 0;
    if (code == kControlFileKind)
        return *kind == kVIFileKind ? 5 : *kind == kControlFileKind ? 6 : 0;
    if (code == kLinkObjExtFunc) {
        *kind = kLinkObjDataSpace;
        return 7;
    }
    return 0;
}

using VISet = std::set<VirtualInstrument const*>;
MgErr Describe(VirtualInstrument* vi, LStrHandle* text, VISet* seen);

// Describes the references of one object; *described when any counted.
MgErr DescribeRefs(VirtualInstrument* vi, LinkObj* obj, uint32_t kind, LStrHandle* text, bool* described,
                   VISet* seen) {
    LinkRefList const& refs = obj->GetRefs();
    for (int32_t i = 0; i < refs.Size(); ++i) {
        LinkRef* const ref = refs[i];
        uint32_t const code = LinkRefCompatMap::RefeeKindForCode(ref->GetType());
        LinkObj* const refee = ref->GetRefee();
        if (!refee) {
            if (int32_t const index = UnresolvedReason(code, &kind)) {
                LStr const* const refName = ref->Identity().GetQualifiedName();
                LStr const* const viName = vi->Identity().GetQualifiedName();
                if (MgErr err = AppendReason(text, index, &refName, &viName))
                    return err;
                *described = true;
            }
            continue;
        }
        if (code != kVIFileKind && code != kControlFileKind)
            continue;
        VirtualInstrument* const sub = LinkObjGetVI(refee);
        if (!sub) {
            // Reported, not fatal: the text is only an explanation.
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Resolved external should have VI in memory";
            continue;
        }
        if (VIExecStateOf(sub) == 0) {
            // A VI on the way down (recursion) counts as described there.
            if (seen->count(sub) == 0) {
                if (MgErr err = Describe(sub, text, seen))
                    return err;
            }
            *described = true;
        }
    }
    return mgNoErr;
}
MgErr Describe(VirtualInstrument* vi, LStrHandle* text, VISet* seen) {
    if (VIExecStateOf(vi) != 0)
        return mgNoErr;
    seen->insert(vi);
    bool described = false;
    for (uint32_t kind : {uint32_t{kVIFileKind}, uint32_t{kLinkObjDataSpace}}) {
        LinkObj* obj = LinkObj::FindLinkObj(vi->Identity(), kind);
        if (!obj && kind == kVIFileKind) {
            kind = kControlFileKind;
            obj = LinkObj::FindLinkObj(vi->Identity(), kind);
        }
        if (!obj) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Loaded VI doesn't have a LinkObj?";
            return bogusError;
        }
        if (MgErr err = DescribeRefs(vi, obj, kind, text, &described, seen))
            return err;
    }
    if (described)
        return mgNoErr;
    uint32_t const flags3 = vi->GetVIFlags3();
    if (flags3 & kFlags3Reason2)
        return AppendReason(text, 2);
    if (flags3 & kFlags3Reason1)
        return AppendReason(text, 1);
    return AppendReason(text, 3, flags3);
}

}  // namespace

MgErr GetVILoadErrorStr(VirtualInstrument* vi, LStrHandle* text) {
    if (!vi || !text)
        return mgArgErr;
    VISet seen;
    try {
        return Describe(vi, text, &seen);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}
