#include "execsupp/errors/ChainFormat.h"

#include <cstring>
#include <mutex>

#include "execsupp/errors/DiagramNames.h"

namespace {

constexpr char kBuiltInFormat[] = "%P:  %P";

char gChainFormat[256];
int32_t gChainFormatLen = -1;
std::once_flag gChainFormatOnce;

// The chain is printed with two texts only: a format with other
// conversions, or more than two, is refused for the built-in one.
bool TakesTwoStrings(char const* format) {
    int strings = 0;
    for (char const* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        if (*p != 'P' || ++strings > 2)
            return false;
    }
    return true;
}

void ComputeChainFormat() {
    unsigned char name[256];
    if (GetAppString(kChainFormatList, 1, name) == mgNoErr && name[0] > 0) {
        std::memcpy(gChainFormat, name + 1, name[0]);
        gChainFormat[name[0]] = '\0';
    }
    if (!gChainFormat[0] || !TakesTwoStrings(gChainFormat))
        std::memcpy(gChainFormat, kBuiltInFormat, sizeof kBuiltInFormat);
    gChainFormatLen = PrintChainFormat(gChainFormat, nullptr, 0, nullptr, 0, nullptr);
}

}  // namespace

int32_t PrintChainFormat(char const* format, unsigned char const* first, int32_t firstLen,
                         unsigned char const* second, int32_t secondLen, unsigned char* out) {
    int32_t n = 0;
    int strings = 0;
    auto const put = [&](unsigned char const* bytes, int32_t len) {
        if (out && len > 0)
            std::memcpy(out + n, bytes, size_t(len));
        n += len > 0 ? len : 0;
    };
    for (char const* p = format; *p; ++p) {
        if (*p != '%') {
            put(reinterpret_cast<unsigned char const*>(p), 1);
        } else if (*++p == 'P') {
            bool const isFirst = strings++ == 0;
            put(isFirst ? first : second, isFirst ? firstLen : secondLen);
        } else {
            put(reinterpret_cast<unsigned char const*>("%"), 1);
        }
    }
    return n;
}

int32_t GetChainFmtStringLen(char** format) {
    std::call_once(gChainFormatOnce, ComputeChainFormat);
    if (format)
        *format = gChainFormat;
    return gChainFormatLen;
}
