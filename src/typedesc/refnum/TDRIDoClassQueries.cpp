#include "typedesc/refnum/TDRIDoClassQueries.h"

#include "typedesc/core/descriptor/TDServices.h"

namespace {

constexpr MgErr kNoClassManager = 1112;
constexpr int32_t kNoUserDefinedClassKind = 4;

}  // namespace

bool TDZBObjClassIsA(uint16_t a, uint16_t b) {
    auto const isA = GetTDServices().zbObjClassIsA;
    return isA ? isA(a, b) : a == b;
}

bool TDZBObjClassHasInfo(uint16_t classId) {
    auto const hasInfo = GetTDServices().zbObjClassHasInfo;
    return hasInfo && hasInfo(classId);
}

bool TDZBObjInfoIsControl(uint16_t classId) {
    auto const isControl = GetTDServices().zbObjInfoIsControl;
    return isControl && isControl(classId);
}

bool TDIsNonProjectZBObjClass(uint16_t classId) {
    auto const nonProject = GetTDServices().isNonProjectZBObjClass;
    return !nonProject || nonProject(classId);
}

int32_t TDRIDoIsParent(TDROMId const& parent, TDROMId const& child) {
    auto const isParent = GetTDServices().ridoIsParent;
    return isParent ? isParent(parent, child) : 0;
}

MgErr TDRIDoGetParent(TDROMId const& id, TDROMId* parent) {
    auto const getParent = GetTDServices().ridoGetParent;
    return getParent ? getParent(id, parent) : kNoClassManager;
}

int32_t TDRIDoUserDefinedClassKind(TDROMId const& id) {
    auto const classKind = GetTDServices().ridoUserDefinedClassKind;
    return classKind ? classKind(id) : kNoUserDefinedClassKind;
}

int32_t TDRIDoUserDefinedClassesRelated(TDROMId const& a, TDROMId const& b) {
    auto const related = GetTDServices().ridoUserDefinedClassesRelated;
    return related ? related(a, b) : 0;
}

bool TDIsUDClassFlagged(TDROMId const& id) {
    auto const flagged = GetTDServices().isUDClassFlagged;
    return flagged && flagged(id);
}

bool TDIsParentRefnumClass(TDR const& child, TDR const& parent) {
    auto const isParent = GetTDServices().isParentRefnumClass;
    return isParent && isParent(child, parent);
}
