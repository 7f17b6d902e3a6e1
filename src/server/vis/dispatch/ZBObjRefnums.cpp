#include "server/vis/dispatch/ZBObjRefnums.h"

#include "context/app/AppRefCore.h"
#include "context/app/ZBTargetRef.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"

namespace {

constexpr uint16_t kAppClass = 1;
constexpr uint16_t kVIClass = 2;
// Project, project item, variable, tag set, scene window, class library,
// provider, copy operation, project item type, copy item, copy conflict,
// copy expert, scene node, scene texture and scene geometry: their
// references are project references, which this engine never hands out.
constexpr uint16_t kProjectSideClasses[] = {73, 74, 81, 82, 84, 85, 93, 94, 96, 97, 98, 99, 104, 111, 112};

bool IsProjectSideClass(uint16_t classId) {
    for (uint16_t root : kProjectSideClasses)
        if (ZBObjClassIsA(classId, root))
            return true;
    return false;
}

}  // namespace

bool IsLiveZBObjRefnum(uint32_t value, int16_t classId) {
    auto const id = static_cast<uint16_t>(classId);
    if (ZBObjClassIsA(id, kAppClass))
        return IsLiveAppRef(value);
    if (ZBObjClassIsA(id, kVIClass))
        return IsLiveVIRef(value);
    if (IsProjectSideClass(id) || IsZBTargetClass(classId))
        return false;
    return IsLiveZBObjRef(value);
}
