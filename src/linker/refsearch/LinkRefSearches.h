// The searches of a reference list by reference class: FindLinkRefInList
// with the class's own code when none is given.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"

class LinkIdentity;
class LinkRef;

enum class LinkRefSearch : int32_t {
    kDSToDS,
    kDSToExtFunc,
    kDSToCIN,
    kDSToScript,
    kDSToCallByRef,
    kDSToStaticVI,
    kVIToVIBase,
    kStaticVI
};

// 'DSDS', 'DSEF', 'DSCN', 'DSSC', 'DSCB', 'DSSV', 'BSVI', 'BSVR'.
uint32_t LinkRefSearchDefaultType(LinkRefSearch search);
// The first reference of the list of that identity and type (the search's
// own for 0), exactly or by inheritance; null when none.
LinkRef* FindLinkRefInListOf(LinkRefSearch search, LinkRefList const& refs, LinkIdentity const& id, uint32_t type,
                             int32_t exact);
