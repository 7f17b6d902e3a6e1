// The writer's golden vectors: data, the version and order they are written
// at, and the exact bytes the flattened form holds for them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/numeric/ByteOrder.h"

inline NativeEndianizer const kNative;

inline Bytes Hex(std::string const& text) {
    Bytes out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        ++i;
    }
    return out;
}

// The value's bytes in this machine's memory.
template <class T>
Bytes NativeOf(T v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

inline Bytes Reversed(Bytes b) {
    return Bytes(b.rbegin(), b.rend());
}

struct GoldenVector {
    char const* what;
    Bytes td;
    Datum datum;
    uint32_t version;
    Endianizer const* order;
    Bytes bytes;
};

// The handles the data refer to go through keep, which owns them from then on.
template <class Keep>
std::vector<GoldenVector> FlattenGoldenVectors(Keep keep) {
    using namespace flat;
    DSHandle const ints = keep(NewArray<int32_t>({3}, {1, 2, 3}, 4));
    std::vector<uint8_t> bools(40, 1);
    DSHandle const boolRows = keep(NewArray<uint8_t>({2, 20}, bools, 8));
    DSHandle const text = keep(NewText("ab"));
    uint64_t const half = 0x8000000000000000ull;
    Bytes const stamp = Hex("00 00 00 00 00 00 00 01 80 00 00 00 00 00 00 00");
    Bytes const quadOne = Hex("3F FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    Bytes const stampTD = MeasureData(6, Cluster({I32(), I32(), I32(), I32()}));
    return {
        {"Int32 array", Array({-1}, I32()), Scalar(ints), gZBVersion, &kBigEndianizer,
         Hex("00000003 00000001 00000002 00000003")},
        {"little-endian array", Array({-1}, I32()), Scalar(ints), gZBVersion, &kLittleEndianizer,
         Hex("03000000 01000000 02000000 03000000")},
        {"null 2-D array", Array({-1, -1}, I32()), Scalar<DSHandle>(nullptr), gZBVersion, &kBigEndianizer,
         Hex("00000000 00000000")},
        {"{UInt8, Int32}", Cluster({Num(0x05), I32()}), Datum(8).At<uint8_t>(0, 9).At<int32_t>(4, 0x01020304),
         gZBVersion, &kBigEndianizer, Hex("09 01020304")},
        {"{Int32, Int32}", Cluster({I32(), I32()}), Datum(8).At<int32_t>(0, 1).At<int32_t>(4, 2), gZBVersion,
         &kBigEndianizer, Hex("00000001 00000002")},
        {"one-Float64 cluster", Cluster({Num(0x0A)}), Scalar(1.0), gZBVersion, &kBigEndianizer,
         Hex("3FF0000000000000")},
        {"Booleans 2 x 20, old", Array({-1, -1}, Bool()), Scalar(boolRows), 0x04502003, &kBigEndianizer,
         Hex("00000002 00000014 FFFF F000 FFFF F000")},
        {"Booleans 2 x 20", Array({-1, -1}, Bool()), Scalar(boolRows), 0x04502004, &kBigEndianizer,
         Cat({Hex("00000002 00000014"), Bytes(40, 1)})},
        {"null string", String(), Scalar<DSHandle>(nullptr), gZBVersion, &kBigEndianizer, Hex("00000000")},
        {"string", String(), Scalar(text), gZBVersion, &kBigEndianizer, Hex("00000002 6162")},
        {"FloatExt big", Num(0x0B), Scalar(1.0), gZBVersion, &kBigEndianizer, quadOne},
        {"FloatExt little", Num(0x0B), Scalar(1.0), gZBVersion, &kLittleEndianizer, Reversed(quadOne)},
        {"FloatExt native", Num(0x0B), Scalar(1.0), gZBVersion, &kNative, NativeOf(1.0)},
        {"old variant", Desc(0x53), Scalar<void*>(nullptr), 0x06002054, &kBigEndianizer, Bytes(16, 0)},
        {"time stamp big", stampTD, Datum(16).At<int64_t>(0, 1).At<uint64_t>(8, half), gZBVersion,
         &kBigEndianizer, stamp},
        {"time stamp little", stampTD, Datum(16).At<int64_t>(0, 1).At<uint64_t>(8, half), gZBVersion,
         &kLittleEndianizer, Reversed(stamp)},
        {"{Int32, C string}", Cluster({I32(), Desc(0x34)}),
         Datum(2 * sizeof(void*)).At<int32_t>(0, 7).At<void const*>(sizeof(void*), "x"), gZBVersion,
         &kBigEndianizer, Hex("00000007 00000000")},
        {"16-bit Boolean", Desc(0x20), Scalar<uint16_t>(0x8000), gZBVersion, &kBigEndianizer, Hex("8000")},
        {"Complex64", Num(0x0C), Datum(8).At<float>(0, 1.0f).At<float>(4, -2.0f), gZBVersion, &kBigEndianizer,
         Hex("3F800000 C0000000")},
    };
}

// A Boolean written alone at a version.
struct GoldenBoolean {
    uint32_t version;
    uint8_t value;
    Bytes bytes;
};

inline std::vector<GoldenBoolean> BooleanGoldenVectors() {
    return {
        {0x04502003, 1, Hex("80 00")}, {0x04502003, 0, Hex("00 00")}, {0x04502003, 0x7F, Hex("80 00")},
        {0x04502004, 1, Hex("01")},    {0x08208002, 0x7F, Hex("7F")}, {0x08208002, 0, Hex("00")},
    };
}
