// Numeric descriptors built for the tests: names as the handles take them,
// enumerations of given items, and the native bytes of typed values.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/numeric/TDNumeric.h"
#include "typedesc/support/AttributeTestSupport.h"

inline unsigned char const* U(char const* text) {
    return reinterpret_cast<unsigned char const*>(text);
}

// A private enumeration of the items, and its interned form.
inline TDWEnum PrivateItems(std::initializer_list<char const*> items) {
    TDWEnum e;
    for (char const* item : items)
        e.AppendString(item);
    return e;
}

inline TDREnum Items(std::initializer_list<char const*> items) {
    return TDREnum(PrivateItems(items));
}

// The items of the descriptor's enumeration, interned or private.
inline std::vector<std::string> ItemsOf(TDR const& td) {
    auto const* n = dynamic_cast<TDBasicNumericImp const*>(td.GetTDImpPtr().get());
    TDEnumImp const* const e = n ? n->GetEnumImpPtr().get() : nullptr;
    std::vector<std::string> out;
    for (int32_t i = 0; e && i < e->GetNumItems(); ++i)
        out.push_back(Text(e->GetItem(static_cast<uint32_t>(i))));
    return out;
}

// The values as they lie in memory on this machine.
template <class T>
Bytes Native(std::initializer_list<T> values) {
    Bytes out(values.size() * sizeof(T));
    size_t at = 0;
    for (T v : values) {
        std::memcpy(out.data() + at, &v, sizeof v);
        at += sizeof v;
    }
    return out;
}
