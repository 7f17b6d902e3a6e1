/*
 * Builds and splits the Pascal-string names that identify external functions. Both directions work
 * on string views over the length-prefixed bytes, and a null input reads as empty text. Whether a
 * library counts as having the host's extension is left to SetLibExtension, which building tries
 * on a copy and splitting applies to the result.
 */
#include "exec/extfunc/ExtFuncLinkerName.h"

#include <cstring>
#include <string>
#include <string_view>

#include "manager/app/LibExtensions.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kMaxName = 255;

std::string_view TextOf(ConstPStr s) {
    return s ? std::string_view(reinterpret_cast<char const*>(s + 1), s[0]) : std::string_view();
}

// Copies a view that may be empty with a null data pointer.
void CopyText(unsigned char* to, std::string_view text) {
    if (!text.empty())
        std::memcpy(to, text.data(), text.size());
}

// A null output is skipped, which lets the parser pass its optional outputs straight in. The text
// may have at most 255 characters, the most that the length byte holds.
void SetText(PStr out, std::string_view text) {
    if (!out)
        return;
    out[0] = static_cast<unsigned char>(text.size());
    CopyText(out + 1, text);
}

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream("exec/ExtFuncLinkerName", line, _rcsid_, level);
}

}  // namespace

MgErr MakeExtFuncLinkerName(PStr out, ConstPStr library, ConstPStr function, bool wildcard, int32_t callConv) {
    if (!out)
        return mgArgErr;
    // The output is emptied before the inputs are read, so it needs a buffer of its own.
    out[0] = 0;
    std::string_view const lib = TextOf(library);
    std::string_view const func = TextOf(function);
    // The 3 covers two colons and the letter, so library and function may have 252 characters
    // together.
    if (lib.size() + func.size() + 3 > static_cast<std::size_t>(kMaxName))
        return mFullErr;
    char letter = callConv == 1 ? 'D' : 'C';
    if (wildcard)
        letter = static_cast<char>(letter + 2);
    unsigned char* p = out + 1;
    CopyText(p, lib);
    p += lib.size();
    *p++ = ':';
    CopyText(p, func);
    p += func.size();
    *p++ = ':';
    *p++ = static_cast<unsigned char>(letter);
    out[0] = static_cast<unsigned char>(p - (out + 1));
    if (wildcard) {
        unsigned char platform[kMaxName + 1];
        // The extension is tried on a copy; a mismatch is only reported, and the finished name
        // stands.
        SetText(platform, lib);
        if (SetLibExtension(platform, nullptr, false) != mgNoErr || TextOf(platform) != lib)
            Report(__LINE__, kDPrintf) << "wildcarded lib did not have plat extension ("
                                       << std::string(TextOf(out)).c_str() << ")";
    }
    return mgNoErr;
}

bool ParseExtFuncLinkerName(ConstPStr linkerName, PStr library, PStr function, int32_t* callConv) {
    SetText(library, {});
    SetText(function, {});
    if (callConv)
        *callConv = 0;
    std::string_view const name = TextOf(linkerName);
    std::size_t const colon = name.find(':');
    // For "lib:Add:C" the size is 9 and the colon at 3 passes the limit of 5; the function is then
    // the 9 - 2 - 4 = 3 characters from position 4. The limit leaves at least one character for
    // the function, so an empty function tells a refused name from one that is merely not
    // wildcarded.
    if (colon == std::string_view::npos || name.size() < 4 || colon > name.size() - 4) {
        Report(__LINE__, kDWarn) << "extfunc linker name is incorrect(" << std::string(name).c_str() << ")";
        return false;
    }
    char const letter = name.back();
    bool const wildcard = letter == 'E' || letter == 'F';
    if (callConv)
        *callConv = letter == 'D' || letter == 'F' ? 1 : 0;
    SetText(function, name.substr(colon + 1, name.size() - 2 - (colon + 1)));
    SetText(library, name.substr(0, colon));
    if (wildcard && library)
        SetLibExtension(library, nullptr, false);
    return wildcard;
}
