// Splits arbitrary bytes into a format string and an input text and scans
// the text into six outputs (Int32, Float64, Boolean, enum, two strings) in
// list mode at an offset the bytes choose, and into each output alone. The
// input is an exact heap copy, so that a read past its end is caught; the
// offset past the scan and the remaining text stay within the input.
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
