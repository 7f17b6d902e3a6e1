// The few data types the wire tests send, their descriptors in the two
// forms a VI-server peer uses, and their data as the 7.1 flattened form
// lays them out:
// - the old form: the flat descriptor, which begins with its own 16-bit
//   size ("00 04 00 03" for an int32);
// - the new form: an int32 n and n bytes of a type list (u32 record count,
//   the records, each element before the records that name it and equal
//   ones once, the entry count and the entry's record index), e.g.
//   "0000000C 00000001 0004 0003 0001 0000" for an int32.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/WireBytes.h"

namespace wire {

enum class Kind : uint8_t {
    kInt32 = 0x03,
    kUInt8 = 0x05,
    kUInt32 = 0x07,
    kDouble = 0x0A,
    kBoolean = 0x21,
    kString = 0x30,
    kPath = 0x32,
    kArray = 0x40,
    kCluster = 0x50,
};

struct Type {
    Kind kind;
    std::vector<Type> elems;  // the array's element, the cluster's elements
    bool operator==(Type const&) const = default;
};

inline Type Int32() { return {Kind::kInt32, {}}; }
inline Type UInt32() { return {Kind::kUInt32, {}}; }
inline Type UInt8() { return {Kind::kUInt8, {}}; }
inline Type Double() { return {Kind::kDouble, {}}; }
inline Type Boolean() { return {Kind::kBoolean, {}}; }
inline Type String() { return {Kind::kString, {}}; }
inline Type Path() { return {Kind::kPath, {}}; }
inline Type Array(Type elem) { return {Kind::kArray, {std::move(elem)}}; }
inline Type Cluster(std::vector<Type> elems) { return {Kind::kCluster, std::move(elems)}; }

// A path as its record carries it: the type word and the components.
struct PathValue {
    int16_t type = 0;
    std::vector<std::string> components;
    bool operator==(PathValue const&) const = default;
};

// One datum: the number (integers and Booleans as their value), the text,
// the path, or the elements of an array or a cluster.
struct Value {
    double number = 0;
    std::string text;
    PathValue path;
    std::vector<Value> elems;
    bool operator==(Value const&) const = default;
};

inline Value Num(double v) { return {v, {}, {}, {}}; }
inline Value Text(std::string s) { return {0, std::move(s), {}, {}}; }
inline Value Elems(std::vector<Value> v) { return {0, {}, {}, std::move(v)}; }

// Descriptors.
Bytes OldFormTD(Type const& t);
Bytes NewFormTD(Type const& t);  // with its int32 length
std::optional<Type> DecodeOldFormTD(Reader& r);
std::optional<Type> DecodeNewFormTD(Reader& r);

// Data of the type.
Bytes FlatData(Type const& t, Value const& v);
std::optional<Value> DecodeFlatData(Type const& t, Reader& r);

// The flattened path record: "PTH0", the data size, type, count, components.
Bytes FlatPath(PathValue const& p);
std::optional<PathValue> DecodeFlatPath(Reader& r);

}  // namespace wire
