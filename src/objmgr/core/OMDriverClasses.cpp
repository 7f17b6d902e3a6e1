/*
 * Forwards id look-ups to the object manager and reads a class's name and driver path, a null
 * class giving null.
 */
#include "objmgr/core/OMDriverClasses.h"

#include "objmgr/core/OMInterface.h"
#include "objmgr/core/OMRCClass.h"

OMClass* OMFindClassForId(TDROMId const& id) {
    return OMFindClass(id, nullptr);
}

ConstPStr OMClassName(OMClass const* cls) {
    return cls ? cls->GetName() : nullptr;
}

Path_t** OMClassDriverPath(OMClass const* cls) {
    auto const* const rc = dynamic_cast<OMRCClass const*>(cls);
    return rc ? rc->Functions().GetPath() : nullptr;
}
