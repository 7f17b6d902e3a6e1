// The conversions of every interface value between its engine form and its
// plug-in form, ConvertXIType(to, from) in both directions. Failures throw:
// ZBExcept 2 when memory for an engine array, long string or path runs
// out, ZBExcept with the path manager's code for a path that cannot be
// duplicated; the variant code's and the standard library's exceptions pass
// through. An engine value made here is the caller's, freed with
// DisposeXIType. Records convert element by element; an engine array is
// made anew (the old one freed first), so that a failure in its middle
// leaves an array that DisposeXIType frees safely.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/core/ArraySizing.h"
#include "xstuff/CXITypes.h"

// The basic values: a Boolean byte other than 0 is true, true is 1.
void ConvertXIType(bool& to, unsigned char const& from);
void ConvertXIType(unsigned char& to, bool const& from);
// A null handle or a count of 0 is an empty string; a string, even an empty
// one, becomes a new handle (the one held before is freed).
void ConvertXIType(std::string& to, LStr** const& from);
void ConvertXIType(LStr**& to, std::string const& from);
// The holder gets its own duplicate; a null path empties it.
void ConvertXIType(cxiPath& to, Path_t** const& from);
// A new duplicate of the holder's path, or null; the path held before is
// freed once the duplicate is made, and kept when it cannot be.
void ConvertXIType(Path_t**& to, cxiPath const& from);
// The variant's type, void for none; a variant that holds the type's
// default value (one is made for a null pointer).
void ConvertXIType(TDR& to, ZbVariant* const& from);
void ConvertXIType(ZbVariant*& to, TDR const& from);
// Copies: an empty variant for a null pointer; a new engine variant for one.
void ConvertXIType(ZbVariant& to, ZbVariant* const& from);
void ConvertXIType(ZbVariant*& to, ZbVariant const& from);

// Numbers, object refnums and picture handles: the same value.
template <class T>
    requires(std::is_same_v<T, int32_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, xiRefnum> ||
             std::is_same_v<T, xiPicture>)
void ConvertXIType(T& to, T const& from) {
    to = from;
}

// Enumerations: the value unchanged, in range or not.
template <class Items>
void ConvertXIType(cxiEnumOf<Items>& to, xiEnumOf<Items> const& from) {
    to.value = from.value;
}
template <class Items>
void ConvertXIType(xiEnumOf<Items>& to, cxiEnumOf<Items> const& from) {
    to.value = from.value;
}

// The two values exchange places.
void ConvertXIType(cxiPoint& to, xiPoint const& from);
void ConvertXIType(xiPoint& to, cxiPoint const& from);
// Values 1 and 2 exchange places, and values 3 and 4.
void ConvertXIType(cxiRect& to, xiRect const& from);
void ConvertXIType(xiRect& to, cxiRect const& from);

template <class XI>
    requires requires(XI r) { r.Members(); }
void ConvertXIType(CXIOfT<XI>& to, XI const& from);
template <class XI>
    requires requires(XI r) { r.Members(); }
void ConvertXIType(XI& to, CXIOfT<XI> const& from);
template <class Elem>
void ConvertXIType(std::vector<CXIOfT<Elem>>& to, xiArrayOf<Elem> const& from);
template <class Elem>
void ConvertXIType(xiArrayOf<Elem>& to, std::vector<CXIOfT<Elem>> const& from);

namespace xiconvert {

template <class To, class From, size_t... I>
void Members(To to, From from, std::index_sequence<I...>) {
    (ConvertXIType(std::get<I>(to), std::get<I>(from)), ...);
}

template <class To, class From>
void Members(To to, From from) {
    static_assert(std::tuple_size_v<To> == std::tuple_size_v<From>);
    Members(to, from, std::make_index_sequence<std::tuple_size_v<To>>());
}

// What a missing vector element starts as: a path holds a new empty path.
void Default(cxiPath& path);
template <class T>
void Default(T& value) {
    if constexpr (requires { value.Members(); })
        std::apply([](auto&... member) { (Default(member), ...); }, value.Members());
}

// A new handle of n zeroed elements of the element type after the count n;
// ZBExcept 2 when it cannot be made or there is no element type.
UHandle NewArray(TDR const& elt, size_t n);
[[noreturn]] void ThrowMemoryFull(int line);

}  // namespace xiconvert

template <class XI>
    requires requires(XI r) { r.Members(); }
void ConvertXIType(CXIOfT<XI>& to, XI const& from) {
    xiconvert::Members(to.Members(), from.Members());
}

template <class XI>
    requires requires(XI r) { r.Members(); }
void ConvertXIType(XI& to, CXIOfT<XI> const& from) {
    xiconvert::Members(to.Members(), from.Members());
}

template <class Elem>
void ConvertXIType(std::vector<CXIOfT<Elem>>& to, xiArrayOf<Elem> const& from) {
    int32_t const count = ArrayLengthWord(from.handle);
    size_t const n = count > 0 ? static_cast<size_t>(count) : 0;
    if (to.size() > n) {
        to.resize(n);
    } else if (to.size() < n) {
        CXIOfT<Elem> missing{};
        xiconvert::Default(missing);
        to.resize(n, missing);
    }
    if (!n)
        return;
    Elem const* const elts = XIArrayElements<Elem>(from.handle);
    if (!elts)
        xiconvert::ThrowMemoryFull(__LINE__);
    for (size_t i = 0; i < n; ++i)
        ConvertXIType(to[i], elts[i]);
}

template <class Elem>
void ConvertXIType(xiArrayOf<Elem>& to, std::vector<CXIOfT<Elem>> const& from) {
    DisposeXIType(to);
    to.handle = xiconvert::NewArray(xiArrayOf<Elem>::GetEltTDR(), from.size());
    Elem* const elts = XIArrayElements<Elem>(to.handle);
    for (size_t i = 0; i < from.size(); ++i)
        ConvertXIType(elts[i], from[i]);
}
