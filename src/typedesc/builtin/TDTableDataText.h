// The text of the type data file TDTableData.def, built into the library.
#pragma once

#include <string_view>

std::string_view TDTableDataText();
