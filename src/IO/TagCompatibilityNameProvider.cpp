#include "IO/TagCompatibilityNameProvider.h"

#include <cstring>
#include <string>

#include "IO/tags/TagClasses.h"
#include "IO/tags/TagFilterVariant.h"
#include "IO/tags/TagListDepot.h"
#include "IO/tags/TagRights.h"
#include "context/app/ThisApp.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "IO/TagCompatibilityNameProvider";
constexpr unsigned char kOpenSessionsClass[] = "\014OpenSessions";

std::string TextOf(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

// One entry of the attribute array.
MgErr SetEntry(ZbVariant** slot, LStrHandle name, int32_t glyph, int32_t id) {
    MgErr err = mgNoErr;
    if (glyph)
        err = ZbVariantPStrSetUI32Attr(slot, kTagAttrGlyph, static_cast<uint32_t>(glyph));
    if (!err && id)
        err = ZbVariantPStrSetUI32Attr(slot, kTagAttrId, static_cast<uint32_t>(id));
    LStrHandle text = nullptr;
    if (!err)
        err = LStrFromPtr(&text, LHStrLen(name), LHStrLen(name) ? LStrBuf(*name) : nullptr);
    if (!err)
        err = ZbVariantPStrSetStringAttr(slot, kTagAttrName, text);
    if (text)
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    if (!err)
        err = ZbVariantPStrSetUI32Attr(slot, kTagAttrFlag, kTagAttrFlagValue);
    return err;
}

MgErr SetSpecialEntry(ZbVariant** slot, int32_t id) {
    LStrHandle name = nullptr;
    MgErr err = id == 0 ? LStrFromPtr(&name, 1, "-") : mgNoErr;
    if (!err)
        err = SetEntry(slot, name, 0, id);
    if (name)
        DSDisposeHandle(reinterpret_cast<UHandle>(name));
    return err;
}

// The view of the list as entries: begin items, records, end items; an
// empty view drops the -1 items at the inner ends.
MgErr FillAttributes(TagList* list, int32_t kind, ZbVariantArrayHandle* attributes) {
    TagRightsLock const lock;
    int32_t const count = list->FilteredCount();
    int32_t b = list->SpecialItemBeginSize();
    int32_t const e = list->SpecialItemEndSize();
    if (count == 0 && b > 0 && list->GetSpecialBeginItem(b - 1) == -1)
        --b;
    int32_t total = count + b + e;
    if (count == 0 && e > 0 && list->GetSpecialEndItem(0) == -1)
        --total;
    if (MgErr err = ZbVariantArraySetSize(attributes, total))
        return err;
    if (!*attributes)
        return mgNoErr;
    int32_t at = 0;
    MgErr err = mgNoErr;
    for (int32_t i = 0; i < b && !err; ++i)
        err = SetSpecialEntry(&(**attributes)->elt[at++], list->GetSpecialBeginItem(i));
    for (int32_t i = 0; i < count && !err; ++i) {
        TagRec const* const r = list->GetFilteredRec(i);
        err = SetEntry(&(**attributes)->elt[at++], r ? r->name : nullptr, r ? list->GetGlyph(r, kind) : 0, 0);
    }
    for (int32_t i = 0; i < e && !err && at < total; ++i) {
        int32_t const id = list->GetSpecialEndItem(i);
        if (id == -1 && count == 0)
            continue;
        err = SetSpecialEntry(&(**attributes)->elt[at++], id);
    }
    return err;
}

// The list of the request made for the filter, class and flags, brought up
// to date (showAll from the request, or always); 7 without a depot, a
// readable filter or the application, else the depot's answer.
MgErr ReadyList(ZBAppReference_t app, ZbVariant* filter, ConstPStr tagClass, int32_t flags, bool showAllAlways,
                CompatibilityTagInfo* request, TagList** list) {
    TagListDepot* const depot = TagListDepot::GetInstance();
    AppRefCore* const application = ResolveZBAppRef(app);
    if (!depot || GetCompatibilityTagInfo(filter, request, tagClass, flags) != mgNoErr || !application)
        return kTagListNoList;
    int32_t const showAll = showAllAlways || (request->displayFilter & kTagShowAll) ? 1 : 0;
    return depot->GetTagList(application->GetContext(), *request, showAll, 1, list);
}

}  // namespace

int32_t IsTagCompatibilityTagClass(ConstPStr tagClass) {
    std::string const name = TextOf(tagClass);
    return tagClass && (name == "VISA" || name == "OpenSessions") ? 1 : 0;
}

MgErr GetCompatibilityTagInfo(ZbVariant* filter, CompatibilityTagInfo* request, ConstPStr tagClass, int32_t flags) {
    if (!request)
        return mgArgErr;
    ControlTagInfo control;
    MgErr const err = ConvertTagAttrVarToTagInfo(filter, &control);
    if (err)
        return err;
    request->kind = GetTagType(tagClass);
    request->typeClass = control.typeClass;
    request->displayFilter = control.displayFilter;
    request->subTypeClass = control.subTypeClass;
    request->device = control.device;
    request->flag = flags & 1;
    return mgNoErr;
}

MgErr TagCompatibilityNameProvider::GetIOControlNames(ZBAppReference_t app, ConstPStr tagClass, LStrArrayHandle*,
                                                      ZbVariantArrayHandle* attributes, ZbVariant* filter,
                                                      int32_t flags, void*) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "GetIOControlNames tagType=" << TextOf(tagClass).c_str() << " -- in";
    CompatibilityTagInfo request;
    TagList* list = nullptr;
    if (MgErr err = ReadyList(app, filter, tagClass, flags, false, &request, &list))
        return err;
    return attributes ? FillAttributes(list, request.kind, attributes) : MgErr{mgNoErr};
}

void TagCompatibilityNameProvider::ReleasingIOControlNameList(ZBAppReference_t app, ConstPStr, void*) {
    TagListDepot* const depot = TagListDepot::GetInstance();
    AppRefCore* const application = ResolveZBAppRef(app);
    if (!depot || !application)
        return;
    unsigned char url[256];
    TagTargetURLOf(application->GetContext(), url);
    depot->MarkIPForUpdate(url, 0);
}

TagCompatibilityNameProvider* GetTagCompatibilityNameProvider() {
    static TagCompatibilityNameProvider s_provider;
    return &s_provider;
}

extern "C" MgErr GetIOControlOpenSessions(ZBAppReference_t app, ConstPStr tagClass, ZbVariant* filter, int32_t flags,
                                          LStrArrayHandle* names) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "TagCompatibility_GetOpenSessions for " << TextOf(tagClass).c_str() << " -- in";
    CompatibilityTagInfo request;
    TagList* list = nullptr;
    if (MgErr err = ReadyList(app, filter, kOpenSessionsClass, flags, true, &request, &list))
        return err;
    if (!names)
        return mgNoErr;
    TagRightsLock const lock;
    int32_t const n = list->FilteredCount();
    if (MgErr err = LStrArraySetSize(names, n))
        return err;
    for (int32_t i = 0; i < n; ++i) {
        TagRec const* const r = list->GetFilteredRec(i);
        LStrHandle* const elt = &(**names)->elt[i];
        if (MgErr err = LStrFromPtr(elt, r ? LHStrLen(r->name) : 0, r && LHStrLen(r->name) ? LStrBuf(*r->name) : nullptr))
            return err;
    }
    return mgNoErr;
}
