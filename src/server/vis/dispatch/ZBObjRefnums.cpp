#include "server/vis/dispatch/ZBObjRefnums.h"

#include "context/app/AppRefCore.h"
#include "context/app/ZBTargetRef.h"
#include "project/library/ProjectRefs.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"

namespace {

constexpr uint16_t kAppClass = 1;
constexpr uint16_t kVIClass = 2;

}  // namespace

bool IsLiveZBObjRefnum(uint32_t value, int16_t classId) {
    auto const id = static_cast<uint16_t>(classId);
    if (ZBObjClassIsA(id, kAppClass))
        return IsLiveAppRef(value);
    if (ZBObjClassIsA(id, kVIClass))
        return IsLiveVIRef(value);
    if (IsProjRefClass(id) || IsZBTargetClass(classId))
        return false;
    return IsLiveZBObjRef(value);
}
