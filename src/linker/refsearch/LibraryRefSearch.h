// Finding the library references among a link object's references: a VI's
// reference to its project library ('VILB') and a sub-library's reference to
// its library ('SBLB'). The cursor, when given, is where the search starts
// and afterwards the index after the reference found, or the list's count
// when none is left, so that repeated calls visit each one once.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"
#include "manager/report/FourCharCode.h"

class LinkRef;

inline constexpr uint32_t kLinkRefVIToLib = FourCharCode("VILB");
inline constexpr uint32_t kLinkRefSubLibToLib = FourCharCode("SBLB");

// The first reference from *cursor on (0 without a cursor) that inherits
// from the code; null when none (a null list has none).
LinkRef* FindRefOfKind(LinkRefList const* refs, uint32_t code, int32_t* cursor);
LinkRef* FindLibraryRef(LinkRefList const* refs, int32_t* cursor);
LinkRef* FindSubLibraryRef(LinkRefList const* refs, int32_t* cursor);
