// The source tags of the reports of the variant, external-data and
// measurement-data descriptors, and the report of a fixed text.
#pragma once

#include <cstdint>

inline constexpr char kTDVariantModule[] = "typedesc/TDVariant";
inline constexpr char kTDMeasureDataModule[] = "typedesc/TDMeasureData";

// Reports the text at the level under the tag, with the reporting line.
void ReportTDMeasure(char const* module, char const* text, int line, int32_t level);
