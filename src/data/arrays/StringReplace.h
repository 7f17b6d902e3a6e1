// In-place edits of long-string handles for compiled VI code: replacing a
// span, and searching for bytes and replacing one or every occurrence. A null
// handle is the empty string; both operations resize the handle at most once.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

extern "C" {

// Replaces len bytes at off (a negative len: none, an insertion) by the nNew
// bytes at bytes. The replaced bytes go to *replaced when it is given (null
// when there are none). An offset outside the string changes nothing.
MgErr ReplaceSubString(DSHandle* s, void const* bytes, int32_t nNew, int32_t off, int32_t len, DSHandle* replaced);

// Replaces the first (all: every) occurrence of the nf bytes at find from
// off on by the nr bytes at repl. *count receives the replacements made,
// *endOff the position just after the last one written, or -1 for none.
//
// An empty search string matches at the offset and, with all set, before
// every following byte and at the end: a non-empty replacement is inserted
// at each of those places and every insertion is counted (L - off + 1 of
// them with all set, else 1). An empty search and an empty replacement
// change nothing, count 0 and give -1, as does an empty search from an
// offset past the end.
MgErr SearchReplaceString(DSHandle* s, void const* find, int32_t nf, void const* repl, int32_t nr, int32_t off,
                          int32_t all, int32_t nocase, int32_t* count, int32_t* endOff);

}  // extern "C"
