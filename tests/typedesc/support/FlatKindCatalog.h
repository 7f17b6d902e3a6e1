// A flat descriptor of every kind the factory builds, as the kinds write
// them: numbers, enumerations and units, leaves, tags, blocks and external
// data, arrays and the other single containers, clusters and function
// signatures, measurement data, refnums, and names and typedefs around them.
#pragma once

#include <vector>

#include "typedesc/support/FlatTestSupport.h"

inline std::vector<Bytes> EveryFlatKind() {
    using namespace flat;
    Bytes const enumItems = Cat({U16(2), {2, 'O', 'n', 3, 'O', 'f', 'f', 0}});
    Bytes const units = Cat({U16(1), U16(0), U16(2)});
    std::vector<Bytes> kinds = {
        Desc(0x00), Desc(0x20), Desc(0x21), Desc(0x21, {}, kFlatFlagEphemeral),
        String(-1), String(255), Desc(0x32, U32(0xFFFFFFFF)), Desc(0x33, U32(0)), Desc(0x34), Desc(0x35),
        Desc(0x37, Cat({U32(0xFFFFFFFF), U16(4)})), Desc(0x37, Cat({U32(8), U16(5), {3, 'a', 'b', 'c'}})),
        Desc(0x37, Cat({U32(8), U16(5), {0, 0}})), Desc(0x3F, U32(0)), Desc(0x53),
        Desc(0x60, U32(0x1234)), Desc(0x63, Cat({U32(376), U16(4)})), Desc(0x80),
        Desc(0x84, U16(1)), Desc(0x84, U16(2)), Desc(0x84, U16(3)), Desc(0xF2, U32(99)),
        Desc(0x15, enumItems), Desc(0x16, enumItems), Desc(0x17, enumItems), Desc(0x1A, units), Desc(0x1E, units),
        Array({2, -1}, I32()), Desc(0x41, Cat({U16(1), U32(0xFFFFFFFF), Bool()})),
        Desc(0x4F, Cat({U16(0), Num(0x0A)})), Desc(0x61, I32()), Desc(0x62, Bool()), Desc(0x62),
        Desc(0x64, Cat({U16(3), I32()})), Desc(0x83, Cluster({I32()})),
        Cluster({}), Cluster({Named(I32(), "a"), Cluster({Bool(), String()})}),
        Function({}), Function({I32(), Bool()}, 0x13, 0x07),
        Cat({{0x00, 0x1E, 0x08, 0xF0}, U16(1), U16(0), U16(0x0401), I32(), {0, 8, 0, 0xF2}, U32(5), {0, 8, 0, 0xF2},
             U32(250)}),
        MeasureData(3, Cluster({Num(0x0A)})), MeasureData(6, Cluster({})),
        Refnum(4), Refnum(18, I32()), Refnum(18), Refnum(14, {5, 'I', 'n', 's', 't', 'r'}),
        Refnum(20, Cat({{2, 'A', 'B', 0}, {3, 'c', 'l', 's'}})), Refnum(8, {0, 1, 0, 0}),
    };
    for (Bytes const& wrapped : {Named(I32(), "abc"), Named(Typedef(String(), 3, "str.ctl"), "s"),
                                 Named(Typedef(Cluster({I32()}), 0, "c.ctl"), "nm"),
                                 Typedef(Desc(0x21, {}, kFlatFlagEphemeral), 0, "b")})
        kinds.push_back(wrapped);
    return kinds;
}
