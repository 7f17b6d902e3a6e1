// The substring datum: a view of text that lives elsewhere. It owns nothing;
// the text must outlive the record.
#pragma once

#include <cstdint>

struct SubStringRec {
    unsigned char const* str;  // the first byte; null for an empty view
    int32_t len;
    int32_t stride;  // 1 for contiguous text
};
