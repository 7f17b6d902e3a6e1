// Unit texts of the format engine: "{unit}" on a value with a unit.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"

class TDR;
struct FormatSpecifier;

// The unit label of a value with a unit (plain numeric type code plain). A
// "{...}" text that parses to the value's units gives the value in that unit
// in scaled (double, or two for complex values) and is the label; one that
// does not is labelled "?" and the text and leaves the value alone; without
// one the label is the type's unit string. *prefix receives the decade of
// the text's prefix (0 for none) when it parsed, else kNoPrefixExponent.
MgErr ApplyUnitText(FormatSpecifier const& spec, TDR const& td, void const* data, int32_t plain, double scaled[2],
                    std::string* label, int32_t* prefix);

// The label of a text written with the unit prefix power instead of the
// label's own decade: "mV" of decade -3 at power 3 becomes "kV".
void RelabelUnitPrefix(std::string* label, int32_t decade, int32_t power);
