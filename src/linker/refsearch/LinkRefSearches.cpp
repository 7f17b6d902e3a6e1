/*
 * Picks the type code for a reference search and hands the search on to FindLinkRefInList.
 */
#include "linker/refsearch/LinkRefSearches.h"

#include "linker/linkobj/LinkRefLookup.h"
#include "manager/report/FourCharCode.h"

namespace {
// Indexed by LinkRefSearch, so the order must follow the enum: kDSToCIN is 2 and gives 'DSCN'.
constexpr uint32_t kDefaultTypes[] = {FourCharCode("DSDS"), FourCharCode("DSEF"), FourCharCode("DSCN"),
                                      FourCharCode("DSSC"), FourCharCode("DSCB"), FourCharCode("DSSV"),
                                      FourCharCode("BSVI"), FourCharCode("BSVR")};
}  // namespace

uint32_t LinkRefSearchDefaultType(LinkRefSearch search) {
    auto const i = static_cast<std::size_t>(search);
    // A negative value becomes a huge index and gets 0 as well.
    return i < std::size(kDefaultTypes) ? kDefaultTypes[i] : 0;
}

LinkRef* FindLinkRefInListOf(LinkRefSearch search, LinkRefList const& refs, LinkIdentity const& id, uint32_t type,
                             int32_t exact) {
    return FindLinkRefInList(refs, id, type ? type : LinkRefSearchDefaultType(search), exact);
}
