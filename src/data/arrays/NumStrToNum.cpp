#include "data/arrays/NumStrToNum.h"

#include "manager/format/TextNum.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"

namespace {

int32_t Length(LStrHandle s) {
    return s && *s ? (*s)->cnt : 0;
}

int32_t BaseOf(int32_t mode) {
    switch (mode) {
    case kNumStrDecimal: return 10;
    case kNumStrHex: return 16;
    case kNumStrOctal: return 8;
    default: return 0;
    }
}

// The integer at *p into dst; *p stays when there is none.
void ReadInteger(char const** p, int32_t n, int32_t base, int32_t type, void* dst) {
    int32_t const numClass = GetNumClass(type);
    bool const integerType = numClass == kNumClassSigned || numClass == kNumClassUnsigned;
    bool const unsignedReading = base != 10 || numClass == kNumClassUnsigned;
    int32_t const readType = integerType ? type : kNumInt64;
    int64_t value = 0;
    if (!RTStrToNum64(p, n, readType, base, base == 10 && unsignedReading, &value))
        return;
    bool const wide = readType == kNumInt64 || readType == kNumUInt64;
    ConvertNum(wide && unsignedReading ? kNumUInt64 : kNumInt64, &value, type, dst);
}

}  // namespace

int32_t NumStrToNumWithBase(LStrHandle s, int32_t off, int32_t mode, int32_t type, void* dst) {
    int32_t const length = Length(s);
    int32_t const base = BaseOf(mode);
    if (!dst || off < 0 || off > length || (!base && mode != kNumStrFloat) || type < kNumInt8 ||
        type > kNumComplexExtended)
        return -1;
    if (off == length)
        return off;
    char const* const start = reinterpret_cast<char const*>((*s)->str) + off;
    char const* p = start;
    int32_t const n = length - off;
    if (base)
        ReadInteger(&p, n, base, type, dst);
    else
        RTSciStrToNum(&p, n, 1, type, dst);
    return off + static_cast<int32_t>(p - start);
}
