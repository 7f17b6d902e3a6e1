// The link-reference kinds that VI files hold: their codes, and the
// compatibility entries this library registers for the twelve kinds that
// files store as their (refer kind, refee kind) pair.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/FourCharCode.h"

// Every kind the registry must know before the first VI loads.
inline constexpr uint32_t kLinkRefTypeCodes[] = {
    FourCharCode("DSDS"), FourCharCode("DSEF"), FourCharCode("DSCN"), FourCharCode("DSSC"), FourCharCode("DSCB"),
    FourCharCode("DSSV"), FourCharCode("VIVI"), FourCharCode("VIPR"), FourCharCode("VIPV"), FourCharCode("VICC"),
    FourCharCode("CCCC"), FourCharCode("BSVR"), FourCharCode("VTVN"), FourCharCode("VIFl"), FourCharCode("VIFN"),
    FourCharCode("VIXF"), FourCharCode("HOXF"), FourCharCode("XNFP"), FourCharCode("AXVT"), FourCharCode("DNVA"),
    FourCharCode("VIXC"), FourCharCode("VIXN"), FourCharCode("VILB"), FourCharCode("VIVr"), FourCharCode("EiVr"),
};

// The compatibility map; once, however often it is called.
void RegisterLinkerCoreRefTypes();
// Kinds of the layers above the linker: each registrar, added at install,
// runs when the linker starts, on its thread, after the linker's own kinds.
void AddLinkRefTypeRegistrar(void (*registrar)());
void RunLinkRefTypeRegistrars();
// The codes of kLinkRefTypeCodes that no library has registered.
std::vector<uint32_t> MissingLinkRefTypes();
// Reports each missing code (level 2); their number.
int32_t CheckLinkRefTypes();
