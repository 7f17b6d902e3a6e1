// Splits arbitrary bytes into a format string and an input text and scans
// the text into six outputs (Int32, Float64, Boolean, enum, two strings) in
// list mode at an offset the bytes choose, and into each output alone. The
// input is an exact heap copy, so that a read past its end is caught; the
// offset past the scan and the remaining text stay within the input. The
// node then scans an Int32 and a Float64 alone, as the scan walk does
// (the node's own road for common formats included).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FormatNodeFuzzSupport.h"
#include "diagram/format/ScanEngine.h"
#include "diagram/format/ScanNodes.h"

namespace {

constexpr int32_t kEntries[] = {3, 10, 16, 64, 15, 15};
constexpr int32_t kValues = 6;

DSTM* Map() {
    static DSTM* const map = StartFormatNodeTarget(kEntries, kValues);
    return map;
}

// What a scan into an Int32 and a Float64 gives: result, word 0, the offset
// past it and the outputs' bytes.
struct NumberScan {
    MgErr result = 0;
    int32_t word0 = 0;
    int32_t past = 0;
    int32_t i32 = 0;
    double f64 = 0;

    bool operator==(NumberScan const& o) const {
        return result == o.result && word0 == o.word0 && past == o.past && i32 == o.i32 &&
               std::memcmp(&f64, &o.f64, sizeof f64) == 0;
    }
};

void CheckNumbersAsTheWalk(LStrHandle fmt, LStrHandle input, int32_t offset, DSTM const* map) {
    if (!fmt || !input)
        return;
    NumberScan node;
    NumberScan walk;
    int32_t const defaultI32 = 7;
    double const defaultF64 = 0.5;
    void* const defaults[2] = {const_cast<int32_t*>(&defaultI32), const_cast<double*>(&defaultF64)};
    alignas(FormatValueList) unsigned char block[sizeof(FormatValueList) + sizeof(FormatValuePair) * 2];
    auto* values = reinterpret_cast<FormatValueList*>(block);
    auto run = [&](NumberScan* r) {
        FormatPairs(values)[0] = FormatValuePair{0, &r->i32};
        FormatPairs(values)[1] = FormatValuePair{1, &r->f64};
        values->result = -1;
    };
    run(&node);
    node.result = DoStrScanfNode(0, fmt, input, nullptr, offset, &node.past, 2, defaults, values, map);
    node.word0 = values->result;
    run(&walk);
    int32_t const length = (*input)->cnt;
    StringByteStream stream((*input)->str, length);
    MgErr const status = offset < 0 ? -1 : stream.Move(offset < length ? offset : length);
    bool scanned = false;
    walk.result = ScanWithFormat(fmt, stream, status, 2, defaults, values, map, 0, &scanned);
    walk.word0 = values->result;
    walk.past = scanned ? stream.GetPos() : node.past;
    Check(node == walk);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    DSTM* const s_map = Map();
    Check(s_map != nullptr);
    if (size < 3 || size > 1 << 10)
        return 0;
    size_t const split = data[0] < size - 2 ? data[0] : size - 2;
    int32_t const offset = static_cast<int8_t>(data[1]);
    LStrHandle fmt = NewFuzzText(data + 2, split);
    size_t const inputLength = size - 2 - split;
    LStrHandle input = NewFuzzText(data + 2 + split, inputLength);

    int32_t i32 = 0;
    double f64 = 0;
    unsigned char boolean = 0;
    uint16_t item = 0;
    LStrHandle s1 = nullptr;
    LStrHandle s2 = nullptr;
    void* const outputs[kValues] = {&i32, &f64, &boolean, &item, &s1, &s2};
    int32_t di = 7;
    void* const defaults[kValues] = {&di, nullptr, nullptr, nullptr, nullptr, &s1};
    std::vector<unsigned char> block(sizeof(FormatValueList) + sizeof(FormatValuePair) * kValues);
    auto* values = reinterpret_cast<FormatValueList*>(block.data());
    for (int32_t k = 0; k < kValues; ++k)
        FormatPairs(values)[k] = FormatValuePair{static_cast<uint32_t>(k), outputs[k]};
    LStrHandle rest = nullptr;
    int32_t past = -2;
    MgErr const err = DoStrScanfNode(0, fmt, input, &rest, offset, &past, kValues, defaults, values, s_map);
    // A failed format check ends before the scan and sets neither output.
    if (err > -81 || err < -84) {
        Check(rest && (*rest)->cnt >= 0 && static_cast<size_t>((*rest)->cnt) <= inputLength);
        Check(past >= 0 && static_cast<size_t>(past) <= inputLength);
    }

    CheckNumbersAsTheWalk(fmt, input, offset, s_map);

    for (int32_t k = 0; k < kValues; ++k) {
        ScanInput one;
        one.td = &GetBuiltInTD(kEntries[k]);
        one.output = outputs[k];
        StringByteStream stream((*input)->str, static_cast<int32_t>(inputLength));
        MgErr status = mgNoErr;
        int32_t const left = ScanFromStream(one, (*fmt)->str, static_cast<int32_t>(split), stream, &status, 0);
        Check(left >= 0 && static_cast<size_t>(left) <= inputLength);
    }
    for (LStrHandle h : {rest, s1, s2, fmt, input})
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return 0;
}
