// The base of the references a VI holds: a bad refee makes the VI bad
// unless a kind says otherwise. Each kind keeps its own refer and refee.
#pragma once

#include <cstdint>

#include "linker/linkobj/LinkRef.h"
#include "manager/report/FourCharCode.h"

inline constexpr uint32_t kLinkRefVIToX = FourCharCode("VI2X");

class VIToXLinkRef : public LinkRef {
public:
    // 'VI2X' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override { return code == kLinkRefVIToX || LinkRef::InheritsFrom(code); }
    bool DoesBadRefeeCauseBadRefer() const override { return true; }

protected:
    VIToXLinkRef(LinkIdentity const& refee, LinkObj* refer) : LinkRef(refee, refer) {}
};
