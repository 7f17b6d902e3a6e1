/*
 * Keeps the class records in one vector sorted by class id, so that queries, additions and
 * removals find their place by binary search. Ancestry questions climb from record to record
 * through parentId, and the install function hands the queries to the descriptor and object
 * manager layers. Adding or removing a record can move the others, so a pointer from GetZBObjInfos
 * must not be kept across either.
 */
#include "server/ZBObjClassTable.h"

#include <algorithm>
#include <vector>

#include "objmgr/core/ObjMgrServices.h"
#include "typedesc/core/TDServices.h"

namespace {

// The classes whose references carry no strict type, as ranges.
struct IdRange {
    uint16_t first;
    uint16_t last;
};
constexpr IdRange kTypelessClasses[] = {{1, 1},   {80, 82},   {84, 85},   {93, 99},
                                        {104, 106}, {110, 118}};

std::vector<ZBObjInfo>& Table() {
    static std::vector<ZBObjInfo> s_table = [] {
        std::vector<ZBObjInfo> t;
        // The ids must stay in ascending order, since Find's binary search relies on it. These
        // records start with no parent and no flags; AddZBObjClass can replace them with fuller
        // ones.
        for (uint16_t const id : {1, 2, 73, 74, 82, 84, 91, 93, 94, 96, 97, 98, 99, 101, 104, 111, 112, 122, 16469,
                                  16492, 16493, 16494})
            t.push_back({id, kZBObjNoParent, 0});
        return t;
    }();
    return s_table;
}

std::vector<ZBObjInfo>::iterator Find(uint16_t classId) {
    std::vector<ZBObjInfo>& t = Table();
    return std::lower_bound(t.begin(), t.end(), classId,
                            [](ZBObjInfo const& info, uint16_t id) { return info.classId < id; });
}

bool IsTypeless(uint16_t classId) {
    return std::any_of(std::begin(kTypelessClasses), std::end(kTypelessClasses),
                       [classId](IdRange r) { return classId >= r.first && classId <= r.last; });
}

// Calls visit on the class and each ancestor until it answers true; a
// cycle in the table ends after as many steps as there are records.
template <class Visit>
bool AnyInLine(uint16_t classId, Visit visit) {
    // One step more than there are records: with 22 records in a single chain whose last parent
    // has no record, that parent is the 23rd id visited.
    size_t steps = Table().size() + 1;
    for (uint16_t id = classId; steps-- > 0;) {
        // The id is tested before its record is looked up, so a class without one still counts: 80
        // is typeless by its range alone.
        if (visit(id))
            return true;
        ZBObjInfo const* const info = GetZBObjInfos(id);
        if (!info || info->parentId == kZBObjNoParent)
            return false;
        id = info->parentId;
    }
    return false;
}

}  // namespace

ZBObjInfo const* GetZBObjInfos(uint16_t classId) {
    auto const it = Find(classId);
    // The search gives the first id not below the one asked for, so the match must be checked:
    // with the initial records, 75 lands on 82 and yields null.
    return it != Table().end() && it->classId == classId ? &*it : nullptr;
}

bool ZBObjClassIsA(uint16_t a, uint16_t b) {
    // b is checked as well because the walk also visits a parent id that has no record, which
    // would otherwise match.
    if (!GetZBObjInfos(a) || !GetZBObjInfos(b))
        return false;
    return AnyInLine(a, [b](uint16_t id) { return id == b; });
}

bool ZBObjInfoIsControl(uint16_t classId) {
    ZBObjInfo const* const info = GetZBObjInfos(classId);
    return info && (info->flags & kZBObjInfoControl);
}

bool IsNonProjectZBObjClass(uint16_t classId) {
    return !AnyInLine(classId, IsTypeless);
}

MgErr AddZBObjClass(ZBObjInfo const& info) {
    // Id 0 marks the absence of a parent, so a record under it could never be reached as an
    // ancestor.
    if (info.classId == kZBObjNoParent)
        return mgArgErr;
    auto const it = Find(info.classId);
    if (it != Table().end() && it->classId == info.classId)
        *it = info;
    else
        Table().insert(it, info);
    return mgNoErr;
}

// Children keep their parentId; their walk still visits the removed id and then stops there.
void RemoveZBObjClass(uint16_t classId) {
    auto const it = Find(classId);
    if (it != Table().end() && it->classId == classId)
        Table().erase(it);
}

void InstallZBObjClassServices() {
    TDServices& s = GetTDServices();
    s.zbObjClassIsA = ZBObjClassIsA;
    s.zbObjClassHasInfo = [](uint16_t classId) { return GetZBObjInfos(classId) != nullptr; };
    s.zbObjInfoIsControl = ZBObjInfoIsControl;
    s.isNonProjectZBObjClass = IsNonProjectZBObjClass;
    // A class the table does not know is still itself.
    GetObjMgrServices().zbObjClassIsA = [](int32_t a, int32_t b) {
        return a == b || ZBObjClassIsA(static_cast<uint16_t>(a), static_cast<uint16_t>(b));
    };
}
