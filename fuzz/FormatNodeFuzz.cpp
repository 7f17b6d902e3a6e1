// Splits arbitrary bytes into a format string and the bytes of six values
// (Int32, Float64, complex, Boolean, enum, string) and formats them in list
// mode and each alone: the size pass must bound what the write pass writes,
// which goes into a heap block of exactly the bound. The node runs too, with
// its format check, over the whole list and over each value alone, where its
// text must be the walk's (the node's own road for common formats included).
// The value bytes also go through the number-text routines of every numeric
// type, at a width and precision they choose, and through the concatenation
// of formatted text onto a prefix held by the result itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FormatNodeFuzzSupport.h"
#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatNodes.h"
#include "diagram/format/NumberText.h"
#include "manager/numeric/NumTypes.h"

namespace {

constexpr int32_t kEntries[] = {3, 10, 13, 16, 64, 15};
constexpr int32_t kValues = 6;

DSTM* Map() {
    static DSTM* const map = StartFormatNodeTarget(kEntries, kValues);
    return map;
}

// The walk's text, which must fit the bound; empty when the size pass fails.
std::vector<unsigned char> CheckBound(FormatInput const& in, unsigned char const* format, int32_t length) {
    int32_t const bound = FormatSizeBound(in, format, length);
    if (bound < 0)
        return {};
    auto const block = std::make_unique<unsigned char[]>(static_cast<size_t>(bound) + 1);
    StringByteStream stream(block.get(), bound);
    MgErr status = mgNoErr;
    int32_t const written = FormatToStream(in, format, length, stream, &status, 0);
    Check(status == mgNoErr && written >= 0 && written <= bound);
    return std::vector<unsigned char>(block.get(), block.get() + written);
}

// Every numeric type's text of the raw bytes, each as long as its width asks at least.
void CheckNumberTexts(unsigned char const (&raw)[32]) {
    int32_t const width = raw[30] % 40;
    int32_t const precision = static_cast<int32_t>(raw[31] % 24) - 4;
    constexpr int32_t kBases[] = {2, 8, 10, 16};
    LStrHandle str = nullptr;
    for (int32_t type = kNumInt8; type <= kNumUInt64; ++type) {
        MgErr const err = RTMakeIntStr(width, type, raw, &str, kBases[raw[29] & 3], raw[29] & 4);
        Check(err == mgNoErr && (*str)->cnt >= width);
    }
    using Maker = MgErr (*)(int32_t, int32_t, int32_t, LStrHandle*, int32_t, void const*);
    for (Maker const make : {Maker{RTMakeExpStr}, Maker{RTMakeFraStr}, Maker{RTMakeEngStr}})
        for (int32_t type = kNumSingle; type <= kNumComplexExtended; ++type)
            Check(make(width, precision, raw[28] & 1, &str, type, raw) == mgNoErr && (*str)->cnt >= width);
    DSDisposeHandle(reinterpret_cast<UHandle>(str));
}

// The text of each value appended to the result's own text, and written to a buffer.
void CheckConcat(DSTM const* map, void* const* values, unsigned char const* format, int32_t length) {
    LStrHandle result = NewFuzzText(reinterpret_cast<unsigned char const*>("ab"), 2);
    for (int32_t k = 0; k < kValues; ++k) {
        int32_t const before = (*result)->cnt;
        MgErr const err = FormatConcat(before, (*result)->str, map, k, values[k], length, format, &result);
        Check(err == mgNoErr || err == mgArgErr || err == mFullErr);
        Check(result && (*result)->cnt >= (err == mgNoErr ? before : 0));
        unsigned char buffer[64];
        unsigned char const* const end =
            FormatValueToBuffer(GetBuiltInTD(kEntries[k]), values[k], format, length, buffer, sizeof buffer);
        Check(end >= buffer && end <= buffer + sizeof buffer);
        if ((*result)->cnt > 512)
            (*result)->cnt = 2;
    }
    Check(FormatConcat(0, nullptr, map, kValues, values[0], length, format, &result) == mgArgErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(result));
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    DSTM* const s_map = Map();
    Check(s_map != nullptr);
    if (size < 2 || size > 1 << 10)
        return 0;
    size_t const split = data[0] < size - 1 ? data[0] : size - 1;
    std::vector<unsigned char> const format(data + 1, data + 1 + split);
    unsigned char const* rest = data + 1 + split;
    size_t const restLength = size - 1 - split;
    unsigned char raw[32] = {};
    std::memcpy(raw, rest, restLength < sizeof raw ? restLength : sizeof raw);
    int32_t i32 = 0;
    double f64 = 0;
    double z[2] = {0, 0};
    std::memcpy(&i32, raw, 4);
    std::memcpy(&f64, raw + 4, 8);
    std::memcpy(z, raw + 12, 16);
    unsigned char boolean = raw[28];
    uint16_t item = raw[29];
    LStrHandle text = NewFuzzText(rest, restLength);
    void* const values[kValues] = {&i32, &f64, z, &boolean, &item, &text};
    CheckNumberTexts(raw);

    std::vector<FormatValuePair> pairs;
    for (int32_t k = 0; k < kValues; ++k)
        pairs.push_back(FormatValuePair{static_cast<uint32_t>(k), values[k]});
    int32_t const length = static_cast<int32_t>(format.size());
    FormatInput list;
    list.pairs = pairs.data();
    list.count = kValues;
    list.map = s_map;
    CheckBound(list, format.data(), length);
    for (int32_t k = 0; k < kValues; ++k) {
        FormatInput one;
        one.td = &GetBuiltInTD(kEntries[k]);
        one.data = values[k];
        std::vector<unsigned char> const walked = CheckBound(one, format.data(), length);
        // FormatAppend gives the walk's text, its own road included.
        LStrHandle appended = nullptr;
        if (length > 0 && FormatAppend(0, nullptr, *one.td, one.data, length, format.data(), &appended) == mgNoErr) {
            Check(appended != nullptr);
            Check(std::vector<unsigned char>((*appended)->str, (*appended)->str + (*appended)->cnt) == walked);
        }
        DSDisposeHandle(reinterpret_cast<UHandle>(appended));
    }

    CheckConcat(s_map, values, format.data(), length);

    std::vector<unsigned char> block(sizeof(FormatValueList) + sizeof(FormatValuePair) * kValues);
    auto* valueList = reinterpret_cast<FormatValueList*>(block.data());
    std::memcpy(FormatPairs(valueList), pairs.data(), sizeof(FormatValuePair) * kValues);
    LStrHandle fmt = NewFuzzText(format.data(), format.size());
    LStrHandle out = nullptr;
    MgErr const err = DoStrPrintfNode(0, fmt, nullptr, &out, kValues, valueList, s_map);
    Check(err <= 0 || err == mgArgErr || err == mFullErr);
    for (int32_t k = 0; k < kValues; ++k) {
        FormatInput one;
        one.pairs = &pairs[static_cast<size_t>(k)];
        one.count = 1;
        one.map = s_map;
        std::vector<unsigned char> const walked = CheckBound(one, format.data(), length);
        *FormatPairs(valueList) = pairs[static_cast<size_t>(k)];
        // An empty format makes the node format by the value's default
        // format, which the walk of the empty format does not give.
        if (length > 0 && DoStrPrintfNode(0, fmt, nullptr, &out, 1, valueList, s_map) == mgNoErr)
            Check(out && std::vector<unsigned char>((*out)->str, (*out)->str + (*out)->cnt) == walked);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(out));
    DSDisposeHandle(reinterpret_cast<UHandle>(fmt));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return 0;
}
