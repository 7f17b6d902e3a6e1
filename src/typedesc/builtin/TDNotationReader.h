// The reader of the descriptor notation (the grammar heads TDTableData.def):
// text in, sections of entries or a lone type out, as nodes. Every length is
// the text's own; nothing past it is read. A failure names the line.
#pragma once

#include <string_view>
#include <vector>

#include "typedesc/builtin/TDNotationNode.h"

// The first section of that name; an empty section (named, line 0) when the
// text has none. Only that section's lines are parsed.
bool ReadTDNotationSection(std::string_view text, std::string_view name, TDNotationSection* section,
                           TDNotationError* error);
// Every section, in the order of the text.
bool ReadTDNotationSections(std::string_view text, std::vector<TDNotationSection>* sections, TDNotationError* error);
// One type, which may span continuation lines, and nothing after it.
bool ReadTDNotationType(std::string_view text, TDNotationNode* type, TDNotationError* error);
