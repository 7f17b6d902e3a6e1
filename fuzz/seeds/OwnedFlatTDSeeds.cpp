// Seeds of the owner-block target: descriptors of every kind of datum the
// data operations tell apart (numbers of each width, enums, units and
// complex, both Booleans, strings bounded and fixed, paths and pictures,
// arrays variable, fixed and of two dimensions, clusters with and without
// handles, variants, time stamps and waveforms, refnums, blocks and repeated
// blocks, functions), written by the engine's descriptor writer right after
// the owner word or a few words later, in a block that names the live
// owner, one that has gone or none. After a descriptor of data without
// handles come bytes the target reads as data: NaNs, infinities, signed
// zeros and plain values.
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

using namespace flat;

// Bit 3 of the selector names the live owner, bit 4 (without it) the owner
// that has gone; the low bits are the words between the owner word and the
// descriptor.
constexpr uint8_t kLiveOwner = 0x08;
constexpr uint8_t kGoneOwner = 0x10;

// Data bytes for the types without handles: float and double NaNs,
// infinities and zeros of both signs, then counting bytes.
Bytes Tail() {
    Bytes tail = {0x7F, 0xC0, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F, 0x00, 0x00, 0x80, 0xFF,
                  0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0xF0, 0x7F, 0x01, 0x00, 0x00, 0x00};
    for (uint8_t i = 0; i < 40; ++i)
        tail.push_back(static_cast<uint8_t>(i * 37 + 1));
    return tail;
}

}  // namespace

void WriteOwnedFlatTDSeeds(SeedCorpus& corpus) {
    Bytes const path = Desc(0x32, U32(0xFFFFFFFF));
    Bytes const fixed4 = U32(0x80000004u);
    Bytes const letters = Cat({U16(2), {0x01, 'a', 0x01, 'b'}});
    Bytes const flatCluster = Cluster({Num(0x01), Num(0x0A), Num(0x02), Bool()});
    Bytes const stamp = MeasureData(kTimestampFlavor, Cluster({I32(), I32(), I32(), I32()}));
    // Every kind a cluster without handles compares field by field.
    Bytes const flatKinds = Cluster({Num(0x01), Num(0x0B), Num(0x02), Bool(), Desc(0x20), stamp,
                                     Desc(0x64, Cat({U16(3), Num(0x02)})), Desc(0x60, U32(8)), Refnum(4), Num(0x0C),
                                     Num(0x0E), Desc(0x15, letters), Cluster({Num(0x07), Num(0x09)})});
    TDR const pair = FromFlat(Cluster({String(), I32()}));
    struct Kind {
        char const* name;
        TDR td;
        bool tail;
    };
    std::vector<Kind> kinds = {
        {"string", FromFlat(String()), false},
        {"bounded-and-fixed", FromFlat(Cluster({String(20), String(static_cast<int32_t>(0x80000004u))})), false},
        {"cluster", FromFlat(Cluster({String(), path, I32(), Desc(0x53)})), false},
        {"arrays", FromFlat(Cluster({Array({-1}, String()), Array({3}, Cluster({String(), I32()}))})), false},
        {"fixed-array", FromFlat(Array({static_cast<int32_t>(0x80000004u)}, Num(0x0A))), true},
        {"fixed-strings", FromFlat(Desc(0x40, Cat({U16(1), fixed4, String()}))), false},
        {"fixed-two-dims", FromFlat(Array({int32_t(0x80000002u), int32_t(0x80000003u)}, Num(0x02))), false},
        {"fixed-flat-clusters", FromFlat(Array({int32_t(0x80000003u)}, flatCluster)), false},
        {"fixed-of-fixed", FromFlat(Array({int32_t(0x80000002u)}, Array({int32_t(0x80000002u)}, String()))), false},
        {"variable-numbers", FromFlat(Array({-1, -1}, I32())), false},
        {"flat-cluster", FromFlat(flatCluster), true},
        {"nested-flat-cluster", FromFlat(Cluster({flatCluster, Num(0x0C), Cluster({Num(0x08)})})), true},
        {"enums", FromFlat(Cluster({Desc(0x15, letters), Named(Desc(0x16, letters), "e"), Desc(0x17, letters)})), true},
        {"units", FromFlat(Desc(0x1A, Cat({U16(1), U32(1)}))), true},
        {"old-boolean", FromFlat(Desc(0x20)), true},
        {"boolean", FromFlat(Bool()), true},
        {"picture-and-tag", FromFlat(Cluster({Desc(0x33, U32(0xFFFFFFFF)), Desc(0x37, U32(0xFFFFFFFF))})), false},
        {"path", FromFlat(path), false},
        {"variant", FromFlat(Desc(0x53)), false},
        {"timestamp", FromFlat(stamp), true},
        {"timestamp-of-three", FromFlat(MeasureData(kTimestampFlavor, Cluster({I32(), I32(), I32(), Num(0x0A)}))),
         true},
        {"flat-kinds", FromFlat(flatKinds), true},
        {"fixed-flat-kinds", FromFlat(Array({int32_t(0x80000002u)}, flatKinds)), true},
        {"bounded-strings", FromFlat(Array({3}, String())), false},
        {"variable-clusters", FromFlat(Array({-1}, Cluster({String(), Array({int32_t(0x80000002u)}, I32())}))), false},
        {"sub-string", FromFlat(Desc(0x3F, U32(0xFFFFFFFF))), false},
        {"handle-kind", FromFlat(Desc(0x31, U32(0xFFFFFFFF))), false},
        {"with-function", FromFlat(Cluster({I32(), Function({I32()}), String()})), false},
        {"timestamp-of-doubles", FromFlat(MeasureData(kTimestampFlavor, Cluster({Num(0x0A), Num(0x0A)}))), true},
        {"digital-waveform", TDRDigitalWaveform(), false},
        {"refnums", FromFlat(Cluster({Refnum(4), Named(Refnum(34), "file")})), true},
        {"queue", TDRQueueRefnum(pair, nullptr), true},
        {"block", FromFlat(Desc(0x60, U32(8))), true},
        {"repeated", FromFlat(Desc(0x64, Cat({U16(3), Cluster({String(), I32()})}))), false},
        {"repeated-flat", FromFlat(Desc(0x64, Cat({U16(4), I32()}))), true},
        {"function", FromFlat(Function({String(), I32()})), false},
    };
    for (uint8_t code = 0x01; code <= 0x0E; ++code)
        kinds.push_back({"number", FromFlat(Num(code)), true});
    Bytes const tail = Tail();
    int index = 0;
    for (Kind const& k : kinds) {
        Bytes const td = k.td.IsEmpty() ? Bytes() : FlatOf(k.td);
        if (td.empty())
            continue;
        std::string const name = std::string(k.name) + "-" + std::to_string(index++);
        Bytes const block = k.tail ? Concat({td, tail}) : td;
        corpus.Add("OwnedFlatTDFuzz", name, {kLiveOwner}, block);
        // Two words before the descriptor, and the owners that cannot be used.
        corpus.Add("OwnedFlatTDFuzz", name + "-after-two-words", {kLiveOwner | 2}, Concat({U32(0), U32(0), block}));
        if (index % 8 == 0) {
            corpus.Add("OwnedFlatTDFuzz", name + "-gone-owner", {kGoneOwner}, block);
            corpus.Add("OwnedFlatTDFuzz", name + "-no-owner", {0}, block);
        }
    }
}
