/*
 * Finds members of a class by walking its row's parent chain in gZBObjs and testing the selector
 * against the range of each row. Class ids become rows through the class-id map, so queries by id
 * find nothing until it is built. PropRow and MethRow locate the owning row, PropAt and MethAt
 * index into it, and the public queries combine the two. A property list moves the row from class
 * to class through the reference types of its links. FirstRowHolding serves the queries that start
 * from a selector alone.
 */
#include "server/base/ZBObjLookups.h"

#include <cstring>

#include "manager/report/DebugStream.h"
#include "server/base/ZBObjClassIDMap.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

static const char _rcsid_[] = "";

namespace {

bool HasRow(int32_t row) {
    return row >= 0 && row < gNumZBObjs;
}

// Subtracts in 64 bits, so the difference cannot overflow. With base 500 and count 148, selector
// 647 gives 147 and is inside; 648 gives 148 and is not.
bool InRange(int32_t selector, int32_t base, uint32_t count) {
    return count > 0 && selector >= base && int64_t{selector} - base < int64_t{count};
}

// Calls visit on the row and each ancestor until it answers true; the
// answer is the row that did, -1 when none did. Bounded by the table size.
template <class Visit>
int32_t WalkChain(int32_t row, Visit visit) {
    // HasRow is tested again for each parent, so a parent outside the table ends the walk at the
    // root.
    for (int32_t steps = gNumZBObjs; HasRow(row) && steps-- > 0; row = gZBObjs[row].parent)
        if (visit(gZBObjs[row]))
            return row;
    return -1;
}

int32_t PropRow(int32_t row, int32_t selector) {
    return WalkChain(row, [selector](ZBObjRecord const& r) { return InRange(selector, r.propBase, r.propCount); });
}

int32_t MethRow(int32_t row, int32_t selector) {
    return WalkChain(row, [selector](ZBObjRecord const& r) { return InRange(selector, r.methBase, r.methCount); });
}

// The row must come from PropRow for the same selector, since the index is not checked here: 505
// on a base of 500 reads props[5]. A hole inside the range still yields its descriptor, with a
// negative type index.
ZBPropInfo const* PropAt(int32_t row, int32_t selector) {
    return row < 0 ? nullptr : &gZBObjs[row].props[selector - gZBObjs[row].propBase];
}

ZBMethInfo const* MethAt(int32_t row, int32_t selector) {
    return row < 0 ? nullptr : &gZBObjs[row].meths[selector - gZBObjs[row].methBase];
}

// A type that is no object reference gives 0, which the map turns into row -1, so a property list
// that goes on past such a property finds nothing.
int32_t ClassIdOfType(int32_t typeIndex) {
    TDRZBObjRefnum const ref(GetBuiltInTD(typeIndex).GetTDImpPtr(), 1);
    return ref.IsEmpty() ? 0 : ref.GetClassId();
}

void ReportMissing() {
    DebugStream("server/ZBObjLookups", __LINE__, _rcsid_, kDWarnInternal) << "Property not found for the class";
}

bool SharesBit(uint32_t hi, uint32_t lo, uint32_t hiMask, uint32_t loMask) {
    return (hi & hiMask) != 0 || (lo & loMask) != 0;
}

void CopyName(PStr out, int32_t row) {
    if (!out)
        return;
    // Clearing the length byte first means that a failed lookup leaves no stale name.
    out[0] = 0;
    if (HasRow(row))
        CToPStr(gZBObjs[row].name, out);
}

// The first row in table order whose property (or method) range holds the
// selector; a property hole counts as not found.
int32_t FirstRowHolding(int32_t selector, bool isProperty) {
    for (int32_t row = 0; row < gNumZBObjs; ++row) {
        ZBObjRecord const& r = gZBObjs[row];
        // A hole ends the search at once; later rows are not tried.
        if (isProperty && InRange(selector, r.propBase, r.propCount))
            return r.props[selector - r.propBase].typeIndex < 0 ? -1 : row;
        if (!isProperty && InRange(selector, r.methBase, r.methCount))
            return row;
    }
    return -1;
}

}  // namespace

ZBPropInfo const* FindPropInfo(int32_t row, int32_t selector) {
    return PropAt(PropRow(row, selector), selector);
}

ZBMethInfo const* FindMethInfo(int32_t row, int32_t selector) {
    return MethAt(MethRow(row, selector), selector);
}

int32_t ResolvePropList(int32_t* row, PropList const* list) {
    if (!list || list->count <= 0)
        return -1;
    // The last selector is returned, not looked up: of three selectors the first two are followed.
    // A one-element list leaves *row as it was, and on a missing link *row may already have moved.
    for (int32_t i = 0; i + 1 < list->count; ++i) {
        ZBPropInfo const* const info = FindPropInfo(*row, list->selectors[i]);
        if (!info) {
            ReportMissing();
            return -1;
        }
        *row = ClassIDToObjTableIdx(ClassIdOfType(info->typeIndex));
    }
    return list->selectors[list->count - 1];
}

ZBPropInfo const* FindPropInfoByClassId(int32_t classId, int32_t selector, PropList const* list) {
    int32_t row = ClassIDToObjTableIdx(classId);
    if (list && list->count > 0) {
        selector = ResolvePropList(&row, list);
        if (selector == -1)
            return nullptr;
    }
    return FindPropInfo(row, selector);
}

ZBMethInfo const* FindMethInfoByClassId(int32_t classId, int32_t selector) {
    return FindMethInfo(ClassIDToObjTableIdx(classId), selector);
}

TDR GetClassRefnumTD(int32_t classId) {
    int32_t const row = ClassIDToObjTableIdx(classId);
    return HasRow(row) ? GetBuiltInTD(gZBObjs[row].tdEntry) : TDR();
}

TDR GetPropTD(int32_t classId, int32_t selector, PropList const* list) {
    ZBPropInfo const* const info = FindPropInfoByClassId(classId, selector, list);
    // The sign test keeps out holes, whose descriptor is found but has a negative type index;
    // index 0 is a real type.
    return info && info->typeIndex >= 0 ? GetBuiltInTD(info->typeIndex) : TDR();
}

TDR GetMethParamTD(int32_t classId, int32_t selector, int32_t index) {
    ZBMethInfo const* const info = FindMethInfoByClassId(classId, selector);
    if (!info || !info->params || index < 0 || static_cast<uint32_t>(index) >= info->paramCount)
        return TDR();
    return GetBuiltInTD(info->params[index].typeIndex);
}

bool ZBPropTestFlag(int32_t classId, int32_t selector, PropList const* list, uint64_t mask) {
    auto const hiMask = static_cast<uint32_t>(mask >> 32);
    auto const loMask = static_cast<uint32_t>(mask);
    int32_t row = ClassIDToObjTableIdx(classId);
    if (!list || list->count <= 0) {
        ZBPropInfo const* const info = FindPropInfo(row, selector);
        return info && SharesBit(info->flagsHi, info->flagsLo, hiMask, loMask);
    }
    // Each link counts here, while PropTestFlags looks at the last one only: with the flag on just
    // the first of two properties this answers true and PropTestFlags false. A matching link
    // returns before a later missing one is noticed.
    for (int32_t i = 0; i < list->count; ++i) {
        ZBPropInfo const* const info = FindPropInfo(row, list->selectors[i]);
        if (!info) {
            ReportMissing();
            return false;
        }
        if (SharesBit(info->flagsHi, info->flagsLo, hiMask, loMask))
            return true;
        row = ClassIDToObjTableIdx(ClassIdOfType(info->typeIndex));
    }
    return false;
}

bool PropTestFlags(int32_t classId, int32_t selector, PropList const* list, uint32_t hiMask, uint32_t loMask) {
    ZBPropInfo const* const info = FindPropInfoByClassId(classId, selector, list);
    return info && SharesBit(info->flagsHi, info->flagsLo, hiMask, loMask);
}

bool MethTestFlags(int32_t classId, int32_t selector, uint32_t hiMask, uint32_t loMask) {
    ZBMethInfo const* const info = FindMethInfoByClassId(classId, selector);
    return info && SharesBit(info->flagsHi, info->flagsLo, hiMask, loMask);
}

bool ObjTableIdxIsA(int32_t a, int32_t b) {
    // The visitor sees records rather than row numbers, so identity is tested by address;
    // HasRow(b) runs first because that address needs a valid b.
    return HasRow(b) && WalkChain(a, [b](ZBObjRecord const& r) { return &r == &gZBObjs[b]; }) >= 0;
}

int32_t ZBObjClassIdOfRow(int32_t row) {
    return HasRow(row) ? ClassIdOfType(gZBObjs[row].tdEntry) : 0;
}

int32_t ZBObjClassParentId(int32_t classId) {
    int32_t const row = ClassIDToObjTableIdx(classId);
    return HasRow(row) ? ZBObjClassIdOfRow(gZBObjs[row].parent) : 0;
}

int32_t FindPropClassName(int32_t classId, int32_t selector, PropList const* list, PStr out) {
    int32_t row = ClassIDToObjTableIdx(classId);
    if (list && list->count > 0)
        selector = ResolvePropList(&row, list);
    // After a list, -1 means a missing link, and row may then be a class midway, so it is not
    // searched. Without a list, -1 is looked up like another selector.
    int32_t const owner = selector == -1 && list && list->count > 0 ? -1 : PropRow(row, selector);
    CopyName(out, owner);
    return owner;
}

int32_t FindMethOwnerClass(int32_t classId, int32_t selector, PStr out) {
    int32_t const owner = MethRow(ClassIDToObjTableIdx(classId), selector);
    CopyName(out, owner);
    return owner;
}

int32_t SelectorIsProperty(int32_t row, int32_t selector, int32_t* isProperty) {
    // A row past the table gives 0 and leaves *isProperty alone, so a caller has to preset it to
    // recognise "not found".
    if (row < 0)
        return 1;
    WalkChain(row, [selector, isProperty](ZBObjRecord const& r) {
        if (InRange(selector, r.propBase, r.propCount))
            *isProperty = 1;
        else if (InRange(selector, r.methBase, r.methCount))
            *isProperty = 0;
        else
            return false;
        return true;
    });
    return 0;
}

ZBPropInfo const* FindPropInfoAnyClass(int32_t selector) {
    return PropAt(FirstRowHolding(selector, true), selector);
}

void GetSelectorClassTD(TDR* out, int32_t selector, bool isProperty) {
    int32_t const row = FirstRowHolding(selector, isProperty);
    *out = row < 0 ? TDR() : GetBuiltInTD(gZBObjs[row].tdEntry);
}

int32_t ClassIdOfProperty(int32_t selector) {
    int32_t const row = FirstRowHolding(selector, true);
    // -1 stands for a hole or a selector that no row holds; 0 can still come back when the row's
    // type is no object reference.
    return row < 0 ? -1 : ZBObjClassIdOfRow(row);
}

int32_t ClassIdByName(char const* name) {
    if (!name)
        return -1;
    // The match is exact and case-sensitive, and the first row in table order wins if a name
    // repeats.
    for (int32_t row = 0; row < gNumZBObjs; ++row)
        if (std::strcmp(gZBObjs[row].name, name) == 0)
            return ZBObjClassIdOfRow(row);
    return -1;
}

void GetObjClassPName(PStr out, int32_t row) {
    CopyName(out, row);
}
