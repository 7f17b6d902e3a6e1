/*
 * Answers class relations from two sources: the object class table through the class-id map once
 * that map exists, and otherwise the info records with their parent ids. Info records come from a
 * fixed sorted table and from a sorted vector of registered classes, which is searched first and
 * so can hide a table record. InstallZBObjClassServices hands the queries to the descriptor and
 * object manager services.
 */
#include "server/base/ZBObjClassTable.h"

#include <algorithm>
#include <vector>

#include "objmgr/core/ObjMgrServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjLookups.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace {

// The classes whose references carry no strict type, as ranges.
struct IdRange {
    uint16_t first;
    uint16_t last;
};
constexpr IdRange kTypelessClasses[] = {{1, 1},   {80, 82},   {84, 85},   {93, 99},
                                        {104, 106}, {110, 118}};

// The records before the all-zero one.
constexpr ZBObjInfo const* kTableEnd = gZBObjInfo + kZBObjInfoCount - 1;

std::vector<ZBObjInfo>& Registered() {
    static std::vector<ZBObjInfo> s_registered;
    return s_registered;
}

// Gives the first record whose id is not below classId: either the class itself or the place to
// insert it. A caller must test for the end and compare the id before taking it as a match.
std::vector<ZBObjInfo>::iterator FindRegistered(uint16_t classId) {
    std::vector<ZBObjInfo>& r = Registered();
    return std::lower_bound(r.begin(), r.end(), classId,
                            [](ZBObjInfo const& info, uint16_t id) { return info.classId < id; });
}

// The search stops before the closing record, whose id 0 after larger ids would break the order
// lower_bound relies on.
ZBObjInfo const* FindInTable(uint16_t classId) {
    ZBObjInfo const* const it = std::lower_bound(
        gZBObjInfo, kTableEnd, classId, [](ZBObjInfo const& info, uint16_t id) { return info.classId < id; });
    return it != kTableEnd && it->classId == classId ? it : nullptr;
}

bool IsTypeless(uint16_t classId) {
    return std::any_of(std::begin(kTypelessClasses), std::end(kTypelessClasses),
                       [classId](IdRange r) { return classId >= r.first && classId <= r.last; });
}

// Calls visit on the class and each ancestor until it answers true; a
// cycle in the table ends after as many steps as there are records.
template <class Visit>
bool AnyInLine(uint16_t classId, Visit visit) {
    size_t steps = kZBObjInfoCount + Registered().size();
    for (uint16_t id = classId; steps-- > 0;) {
        // The id is visited before its record is sought, so a class without a record is still
        // tested itself.
        if (visit(id))
            return true;
        ZBObjInfo const* const info = GetZBObjInfos(id);
        if (!info || info->parentId == kZBObjNoParent)
            return false;
        id = info->parentId;
    }
    return false;
}

// The record's words in field order; the table pointers read as 0.
int32_t ZBObjWord(int32_t row, int32_t word) {
    if (row < 0 || row >= gNumZBObjs)
        return 0;
    ZBObjRecord const& r = gZBObjs[row];
    switch (word) {
    case 0: return r.tdEntry;
    case 1: return static_cast<int32_t>(r.propCount);
    case 2: return r.propBase;
    case 4: return static_cast<int32_t>(r.methCount);
    case 5: return r.methBase;
    case 7: return r.parent;
    default: return 0;
    }
}

}  // namespace

// For a registered class the pointer goes into the vector, so a later AddZBObjClass or
// RemoveZBObjClass can invalidate it. Pointers into the fixed table stay good.
ZBObjInfo const* GetZBObjInfos(uint16_t classId) {
    auto const it = FindRegistered(classId);
    if (it != Registered().end() && it->classId == classId)
        return &*it;
    return FindInTable(classId);
}

bool ZBObjClassIsA(uint16_t a, uint16_t b) {
    if (a == b)
        return true;
    // With the map built, an id such as 200 has no slot and gets row 0, so it is compared as
    // Generic whether registered or not. Id 0 has no row even then and falls through to the info
    // records.
    int32_t const rowA = ClassIDToObjTableIdx(a);
    int32_t const rowB = ClassIDToObjTableIdx(b);
    if (rowA >= 0 && rowB >= 0)
        return ObjTableIdxIsA(rowA, rowB);
    // Before the type table builds the map, the parents of the info records.
    if (!GetZBObjInfos(a) || !GetZBObjInfos(b))
        return false;
    return AnyInLine(a, [b](uint16_t id) { return id == b; });
}

bool ZBObjInfoIsControl(uint16_t classId) {
    ZBObjInfo const* const info = GetZBObjInfos(classId);
    return info && (info->flags & kZBObjInfoControl);
}

bool IsNonProjectZBObjClass(uint16_t classId) {
    int32_t const row = ClassIDToObjTableIdx(classId);
    if (row < 0)
        return !AnyInLine(classId, IsTypeless);
    // Rows are turned back into class ids for the test, since the typeless ranges are written in
    // ids. The step count ends the walk if the parents form a cycle.
    for (int32_t steps = gNumZBObjs, r = row; r >= 0 && r < gNumZBObjs && steps-- > 0; r = gZBObjs[r].parent)
        if (IsTypeless(static_cast<uint16_t>(ZBObjClassIdOfRow(r))))
            return false;
    return true;
}

MgErr AddZBObjClass(ZBObjClassEntry const& entry) {
    if (entry.classId == kZBObjNoParent)
        return mgArgErr;
    ZBObjInfo const info{entry.classId, entry.parentId, 0, 0, entry.flags, 0, 0};
    auto const it = FindRegistered(entry.classId);
    // The lower bound is also the insertion point, which keeps the vector sorted for the next
    // search and free of duplicate ids.
    if (it != Registered().end() && it->classId == entry.classId)
        *it = info;
    else
        Registered().insert(it, info);
    return mgNoErr;
}

void RemoveZBObjClass(uint16_t classId) {
    auto const it = FindRegistered(classId);
    if (it != Registered().end() && it->classId == classId)
        Registered().erase(it);
}

void InstallZBObjClassServices() {
    TDServices& s = GetTDServices();
    s.zbObjClassIsA = ZBObjClassIsA;
    s.zbObjClassHasInfo = [](uint16_t classId) { return GetZBObjInfos(classId) != nullptr; };
    s.zbObjInfoIsControl = ZBObjInfoIsControl;
    s.isNonProjectZBObjClass = IsNonProjectZBObjClass;
    ObjMgrServices& om = GetObjMgrServices();
    // A class the table does not know is still itself.
    om.zbObjClassIsA = [](int32_t a, int32_t b) {
        return a == b || ZBObjClassIsA(static_cast<uint16_t>(a), static_cast<uint16_t>(b));
    };
    om.numZBObjs = [] { return gNumZBObjs; };
    om.zbObjWord = ZBObjWord;
    // The object managers read a row that is not the class's own as none.
    om.classIdToObjTableIdx = [](int32_t classId) {
        // The map answers 0 both for the class of row 0 and for unclaimed ids; comparing the row's
        // own class id tells the two apart.
        int32_t const row = ClassIDToObjTableIdx(classId);
        return row >= 0 && ZBObjClassIdOfRow(row) == classId ? row : -1;
    };
    om.zbObjMemberFlagsAny = [](int32_t classId, int32_t selector, uint64_t mask, bool isProperty) {
        // A mask of 0x100000002 splits into hi 1 and lo 2.
        auto const hi = static_cast<uint32_t>(mask >> 32);
        auto const lo = static_cast<uint32_t>(mask);
        return isProperty ? PropTestFlags(classId, selector, nullptr, hi, lo)
                          : MethTestFlags(classId, selector, hi, lo);
    };
}
