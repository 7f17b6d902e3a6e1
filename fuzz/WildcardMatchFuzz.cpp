// Short patterns and names: the wildcard matcher (as the file names use it,
// and with "/" as the stop character) agrees with a plain recursive matcher,
// the scan for wildcard characters with a plain loop, and the name passes
// the file-name check unless it is empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "manager/files/FileNames.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZbString.h"

namespace {

constexpr std::size_t kMaxPattern = 10;
constexpr std::size_t kMaxName = 14;

bool IsStop(uint8_t c, int32_t stop) {
    return stop != 0 && c == stop;
}

// '*' any run (without the stop character), "**" any run, '?' one character
// other than the stop, a backslash makes the next character literal (itself
// when last), other characters compared ignoring case.
bool Reference(uint8_t const* p, std::size_t pn, uint8_t const* t, std::size_t tn, int32_t stop) {
    if (pn == 0)
        return tn == 0;
    if (p[0] == '*') {
        bool const crosses = pn > 1 && p[1] == '*';
        std::size_t const skip = crosses ? 2 : 1;
        for (std::size_t i = 0; i <= tn; ++i) {
            if (Reference(p + skip, pn - skip, t + i, tn - i, stop))
                return true;
            if (i < tn && !crosses && IsStop(t[i], stop))
                return false;
        }
        return false;
    }
    if (tn == 0)
        return false;
    if (p[0] == '?')
        return !IsStop(t[0], stop) && Reference(p + 1, pn - 1, t + 1, tn - 1, stop);
    if (p[0] == '\\') {
        std::size_t const k = pn > 1 ? 1 : 0;
        return p[k] == t[0] && Reference(p + k + 1, pn - k - 1, t + 1, tn - 1, stop);
    }
    return ToLower(p[0]) == ToLower(t[0]) && Reference(p + 1, pn - 1, t + 1, tn - 1, stop);
}

void CheckScan(uint8_t const* p, int32_t pn) {
    for (int32_t from = 0; from <= pn; ++from) {
        int32_t expected = from;
        while (expected < pn && p[expected] != '*' && p[expected] != '?' && p[expected] != '\\')
            ++expected;
        int32_t pos = from;
        Check(FFindMatchCh(p, &pos, pn) == (expected < pn ? 1 : 0));
        Check(pos == expected);
    }
}

}  // namespace

// The first byte splits the rest into the pattern and the name; its top bit
// picks the stop character.
extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size < 1 || size > 1 + kMaxPattern + kMaxName)
        return 0;
    std::size_t const rest = size - 1;
    std::size_t const pn = (data[0] & 0x7F) % (rest + 1);
    if (pn > kMaxPattern || rest - pn > kMaxName)
        return 0;
    uint8_t const* pattern = data + 1;
    uint8_t const* name = pattern + pn;
    std::size_t const tn = rest - pn;
    int32_t const stop = (data[0] & 0x80) ? '/' : 0;
    bool const expected = Reference(pattern, pn, name, tn, stop);
    int32_t const got = stop ? WildcardMatch(reinterpret_cast<char const*>(pattern), reinterpret_cast<char const*>(name),
                                             int32_t(pn), int32_t(tn), nullptr, 0, stop)
                             : FStrFitsPat(pattern, name, int32_t(pn), int32_t(tn));
    Check(got == (expected ? 1 : 0));
    CheckScan(pattern, int32_t(pn));
    // The name as a file name: only the empty one is refused.
    unsigned char pname[1 + kMaxName];
    pname[0] = static_cast<unsigned char>(tn);
    std::copy(name, name + tn, pname + 1);
    uint8_t changed = 1;
    Check(FileNameChk(pname, 0, &changed) == (tn ? mgNoErr : mFullErr) && changed == 0);
    return 0;
}
