// Pieces of flattened data that seeds of several families are built from:
// long strings and path records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "typedesc/support/FlatTestSupport.h"

// A flattened long string: the count, then the bytes.
inline Bytes Element(std::string const& text, uint32_t length) {
    return flat::Cat({flat::U32(length), Bytes(text.begin(), text.end())});
}

inline Bytes Element(std::string const& text) { return Element(text, static_cast<uint32_t>(text.size())); }

// The flattened record of a path of the components.
inline Bytes FlatPath(std::initializer_list<char const*> names) {
    Path_t** p = FEmptyPath(nullptr);
    for (char const* n : names)
        FAppendCStrName(p, n);
    Bytes out(static_cast<size_t>(FFlattenPath(p, nullptr)));
    FFlattenPath(p, out.data());
    FDestroyPath(&p);
    return out;
}
