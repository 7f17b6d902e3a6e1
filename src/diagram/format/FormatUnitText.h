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
// one the label is the type's unit string.
MgErr ApplyUnitText(FormatSpecifier const& spec, TDR const& td, void const* data, int32_t plain, double scaled[2],
                    std::string* label);
