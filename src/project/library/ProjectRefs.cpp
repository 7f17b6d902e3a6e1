/*
 * Sorts class ids by descent from two fixed lists and looks up project cookies in gProjRefJar.
 * ResolveProjRef is the one reader of the jar and tests the jar before using it; CompareProjRefs
 * builds on it, while the set-up, release and validity calls return constants.
 */
#include "project/library/ProjectRefs.h"

#include <iterator>

#include "typedesc/refnum/TDRIDoClassQueries.h"

CookieJar<ProjRef*> gProjRefJar;

namespace {

constexpr int32_t kProjectSideClasses[] = {73, 74, 81, 82, 84, 85, 93, 94, 96, 97, 98, 99};
constexpr int32_t kSceneClasses[] = {104, 111, 112};

bool IsAnyOf(int32_t classId, int32_t const* first, int32_t const* last) {
    // The range test keeps the cast below from wrapping: 65609 would otherwise turn into 73 and
    // match the first project-side class.
    if (classId < 0 || classId > 0xFFFF)
        return false;
    for (int32_t const* base = first; base != last; ++base)
        if (TDZBObjClassIsA(static_cast<uint16_t>(classId), static_cast<uint16_t>(*base)))
            return true;
    return false;
}

}  // namespace

bool ProjRef::RefersToValidObject() {
    return GetProjectItem() || GetPropBagItem() || GetScene() || GetProvider() || GetItemType() ||
           GetCopyOperation() || GetCopyItem() || GetCopyExpert() || GetCopyConflict();
}

MgErr ProjRef::Clone(ProjRef**) {
    return mgArgErr;
}

bool IsSceneClass(int32_t classId) {
    return IsAnyOf(classId, std::begin(kSceneClasses), std::end(kSceneClasses));
}

bool IsProjRefClass(int32_t classId) {
    return IsAnyOf(classId, std::begin(kProjectSideClasses), std::end(kProjectSideClasses)) || IsSceneClass(classId);
}

bool IsValidProjRef(ProjReference_t) {
    return false;
}

MgErr ResolveProjRef(ProjReference_t ref, ProjRef** out, bool check) {
    ProjRef* record = nullptr;
    // Each of these exits leaves *out unwritten, so callers start from a null pointer of their
    // own.
    if (ref == 0 || !gProjRefJar.IsValid() || gProjRefJar.GetCookieInfo(ref, &record) != mgNoErr)
        return kProjRefInvalidErr;
    // Without check a null record still counts as resolved, which is why CompareProjRefs tests
    // both pointers as well as both errors.
    if (check && (!record || (!record->IsProxy() && !record->RefersToValidObject())))
        return kProjRefInvalidErr;
    if (out)
        *out = record;
    return mgNoErr;
}

bool CompareProjRefs(ProjReference_t a, ProjReference_t b) {
    if (a == b)
        return true;
    ProjRef* ra = nullptr;
    ProjRef* rb = nullptr;
    if (ResolveProjRef(a, &ra, false) || ResolveProjRef(b, &rb, false) || !ra || !rb)
        return false;
    return ra->GetProjectItem() == rb->GetProjectItem();
}

bool CompareSceneRefs(ProjReference_t, ProjReference_t) {
    return false;
}

MgErr InitProjRefs() {
    return mgNoErr;
}

void UninitProjRefs() {}

extern "C" MgErr ProjRefRelease(ProjReference_t) {
    return kProjRefNotSupportedErr;
}
