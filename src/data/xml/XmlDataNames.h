// The fixed names of the XML data format: the refnum kind texts and the
// element tags the reader opens.
#pragma once

#include <cstdint>

#include "typedesc/refnum/TDRefKinds.h"

// The kinds the format names by their text: 0 to 35.
inline constexpr int32_t kXmlLastNamedRefKind = 35;

// The text of a refnum kind: gRefKinds up to 35, "Unknown" above.
char const* RefKindText(int32_t kind);

inline constexpr int32_t kXmlStartTagCount = 45;
// The tag names an element of the format may open with, and their end tags.
extern char const* const gXmlStartTags[kXmlStartTagCount];
extern char const* const gXmlEndTags[kXmlStartTagCount];

// The tag of the elements of a type code (numbers with units as without);
// "Default" for codes without a form of their own, null for measurement
// data (the flavour's class names its tag).
char const* XmlTagOfCode(uint8_t code);
