/*
 * Gives the list classes their selection rules, glyphs and special items, and maps a request's
 * kind to the class that serves it. NewTagListForKind builds the list through Make, and virtual
 * calls then reach the overrides below. Each Filter_AddTo here judges the one master record at the
 * given position and answers non-zero to accept it, joining the shared field tests with flag or
 * device rules of its own. None of these rules changes master or the view.
 */
#include "IO/tags/TagListClasses.h"

#include <cstring>
#include <new>

#include "IO/tags/TagStrings.h"
#include "manager/text/StringLStr.h"

namespace {

// EndItems and BeginItems pass the length of these arrays as a literal 2, so a change here needs
// the same change there.
constexpr int32_t kSessionEndItems[] = {-1, 3};
constexpr int32_t kChannelBeginItems[] = {2, -1};

int32_t SessionGlyph(TagRec const* rec) {
    return rec && (rec->flags & kTagRecOpenSession) ? kOpenSessionGlyph : 0;
}

template <class List>
std::unique_ptr<TagList> Make(CompatibilityTagInfo const& info, unsigned char const* url, uint32_t now) {
    return std::unique_ptr<TagList>(new (std::nothrow) List(info, url, now));
}

}  // namespace

TagSpecialItems SessionEnabledTagList::EndItems() const {
    return {kSessionEndItems, 2};
}

TagSpecialItems ChannelTagList::BeginItems() const {
    return {kChannelBeginItems, 2};
}

int32_t VISATagList::GetGlyph(TagRec const* rec, int32_t) const {
    return SessionGlyph(rec);
}

int32_t IVITagList::GetGlyph(TagRec const* rec, int32_t) const {
    return SessionGlyph(rec);
}

bool IVITagList::NamesMatch(LStrHandle a, LStrHandle b) const {
    // Lengths are compared first, and two empty names match without either handle being
    // dereferenced.
    int32_t const n = LHStrLen(a);
    return n == LHStrLen(b) && (n == 0 || std::memcmp(LStrBuf(*a), LStrBuf(*b), static_cast<size_t>(n)) == 0);
}

int32_t SAMPLIXTagList::GetGlyph(TagRec const* rec, int32_t kind) const {
    if (!rec || (rec->flags & kTagRecListed))
        return 0;
    return kind == 9 || kind == 10 ? 1082 : 2;
}

int32_t SAMPLIXPhysChanTagList::Filter_AddTo(int32_t position, CompatibilityTagInfo const& q, int32_t showAll) {
    TagRec const& r = Master()[static_cast<size_t>(position)];
    // This flag overrides the device, showAll and category tests alike.
    if (r.flags & kTagRecAlwaysAccepted)
        return 1;
    // The shared bits must include one from 12 to 20 and one from 21 to 31. Record flags
    // 0x00201000 pass a filter of 0x00203000, but fail 0x00202000, which shares only 0x00200000.
    uint32_t const both = r.flags & q.displayFilter;
    return TagDevicePasses(r, q) && TagListedFor(r, showAll) && (both & 0x001FF000) != 0 && (both & 0xFFE00000) != 0;
}

bool TagDeviceListHolds(char const* list, char const* device) {
    if (!list || !device)
        return false;
    size_t const n = std::strlen(device);
    for (char const* p = list;;) {
        char const* const comma = std::strchr(p, ',');
        size_t const len = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        // Comparing the length too keeps "Dev1" from matching "Dev10". Blanks are not trimmed, so
        // "A, B" holds " B" but not "B"; an empty device matches an empty item.
        if (len == n && std::memcmp(p, device, n) == 0)
            return true;
        if (!comma)
            return false;
        p = comma + 1;
    }
}

int32_t SAMPLIXSwitchTagList::Filter_AddTo(int32_t position, CompatibilityTagInfo const& q, int32_t showAll) {
    TagRec const& r = Master()[static_cast<size_t>(position)];
    if ((r.flags & kTagRecAlwaysAccepted) || r.typeClass == kTagAnyTypeClass)
        return 1;
    if (!TagTypeClassPasses(r, q) || !TagSubTypeClassPasses(r, q) || !TagListedFor(r, showAll) ||
        (r.flags & q.displayFilter & kTagCategoryMask) == 0)
        return 0;
    // A differing index is not yet a mismatch here, unlike in the shared device test: the record's
    // string may name several devices, so the texts decide. A pointer left null gives 0.
    if ((q.displayFilter & kTagMatchDevice) && r.device != q.device) {
        char const* list = nullptr;
        char const* device = nullptr;
        GetTagString(r.device, &list);
        GetTagString(q.device, &device);
        return TagDeviceListHolds(list, device) ? 1 : 0;
    }
    return 1;
}

int32_t OldDaqTagList::Filter_AddTo(int32_t position, CompatibilityTagInfo const& q, int32_t showAll) {
    TagRec const& r = Master()[static_cast<size_t>(position)];
    return TagTypeClassPasses(r, q) && TagDevicePasses(r, q) && TagListedFor(r, showAll);
}

int32_t XJTagList::Filter_AddTo(int32_t position, CompatibilityTagInfo const& q, int32_t) {
    TagRec const& r = Master()[static_cast<size_t>(position)];
    // showAll is ignored, so this rule never asks TagListedFor.
    return TagTypeClassPasses(r, q) && TagSubTypeClassPasses(r, q) && TagDevicePasses(r, q);
}

int32_t MotionTagList::Filter_AddTo(int32_t position, CompatibilityTagInfo const& q, int32_t) {
    TagRec const& r = Master()[static_cast<size_t>(position)];
    return TagTypeClassPasses(r, q);
}

std::unique_ptr<TagList> NewTagListForKind(CompatibilityTagInfo const& info, unsigned char const* url, uint32_t now) {
    switch (info.kind) {
    case 2:
        return Make<OldDaqTagList>(info, url, now);
    case 3:
        return Make<IVITagList>(info, url, now);
    case 4:
        return Make<VISATagList>(info, url, now);
    case 7:
        return Make<XJTagList>(info, url, now);
    case 8:
        return Make<MotionTagList>(info, url, now);
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
        return Make<SAMPLIXTagList>(info, url, now);
    case 14:
        return Make<SAMPLIXPhysChanTagList>(info, url, now);
    case 16:
        return Make<SAMPLIXSwitchTagList>(info, url, now);
    case 22:
        return Make<SessionTagList>(info, url, now);
    // Null also comes back from Make when the allocation fails, so a caller can't tell the two
    // cases apart.
    default:
        return nullptr;
    }
}
