// Test hooks of the built-in type table.
#pragma once

#include <cstdint>
#include <string_view>

// The text the next InitTDTable reads in place of the type data file; an
// empty text restores the file. The text must outlive that call.
void SetTDTableDataText(std::string_view text);

// The n-th allocation of the next InitTDTable (1 the first, counting the
// two tables and every descriptor the builders make) throws std::bad_alloc;
// 0 turns it off.
void TDTableInjectAllocFailure(int32_t n);
