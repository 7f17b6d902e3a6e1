// The good and bad state rules of a project library's link object, for the
// library class to call from its overrides: a library whose parent is
// missing is bad, one its parent does not list names the parent, and the
// news passes to member VIs and sub-libraries.
#pragma once

#include <cstdint>
#include <set>

#include "linker/linkobj/LinkObjErrorReport.h"
#include "manager/report/FourCharCode.h"
#include "manager/report/MgErr.h"

class LinkObj;

inline constexpr uint32_t kLibraryParentRef = FourCharCode("SBLB");    // sub-library to its parent
inline constexpr uint32_t kLibrarySubLibRef = FourCharCode("LBSB");    // parent to a sub-library
inline constexpr uint32_t kVIToLibraryRef = FourCharCode("VILB");      // member VI to its library

// Bad when the first parent reference has no refee; a parent that holds no
// sub-library reference naming lib goes into badSubObjs.
bool LibrarySetSelfErrors(LinkObj const* lib, std::set<LinkObj*>* badSubObjs);

// One phase of telling: 0 the base (nothing), 1 the member VIs, 2 the
// sub-libraries; 1 and 2 do nothing while suppressOwned. Any other phase is
// reported and answers 42.
MgErr TellLibraryRefersPhase(LinkObj* lib, int32_t phase, LinkObj* sub, LinkObjBadEnum state, bool suppressOwned);
// Phases 0, 1, 2 for bad news and 2, 1, 0 for good; stops at the first error.
MgErr TellLibraryRefers(LinkObj* lib, LinkObj* sub, LinkObjBadEnum state, bool suppressOwned);
