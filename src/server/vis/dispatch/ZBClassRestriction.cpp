/*
 * Tests an id's kind first, then its class id, and reads the class name only for class 71 with the
 * switch off.
 */
#include "server/vis/dispatch/ZBClassRestriction.h"

#include "manager/text/ZbString.h"
#include "typedesc/refnum/TDZBObjRIDo.h"

bool gPluginDDOHack = false;

namespace {

constexpr uint16_t kRestrictedClass = 70;
constexpr uint16_t kPlugInContainerClass = 71;
// A Pascal string: the first byte, hex 17, is 23, the length of the name after it.
constexpr unsigned char kDummyContainerName[] = "\x17" "PlugInDDODummyContainer";

}  // namespace

bool ZBClassIsRestricted(TDROMId const& id) {
    if (id.GetRIDoKind() != kZBObjRIDoKind)
        return false;
    TDRZBObjRIDo const obj(id.GetTDOMIdImpPtr());
    switch (obj.GetClassId()) {
        case kRestrictedClass: return true;
        case kPlugInContainerClass: {
            if (gPluginDDOHack)
                return true;
            CPStrList const& name = obj.GetClassName();
            // No name or several names give null, which counts as unrestricted.
            ConstPStr const only = name.Count() == 1 ? name[0] : nullptr;
            return only && PStrCaseCmp(only, kDummyContainerName) == 0;
        }
        default: return false;
    }
}
