// Splits arbitrary texts as external functions' linker names and reads them
// as library names: the extension found, and this host's or the wildcard put
// in its place in the Pascal, C-string and long-string forms alike. A name
// that splits cleanly is built again into the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "exec/extfunc/ExtFuncLinkerName.h"
#include "manager/app/LibExtensions.h"
#include "manager/memory/MemoryManager.h"

namespace {

// Takes the length from the leading byte, not from a terminator, so NULs inside a name stay in the
// comparison.
std::string TextOf(unsigned char const* p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

// Needs a text of at most 255 bytes, because the length must fit name's first byte and the text
// the 255 after it. The entry point cuts its input to that.
void CheckLinkerName(std::string const& text) {
    unsigned char name[256];
    name[0] = static_cast<unsigned char>(text.size());
    std::memcpy(name + 1, text.data(), text.size());
    unsigned char library[256], function[256], built[256];
    // Neither accepted value, so a parse that leaves it unset fails the check below.
    int32_t callConv = -1;
    bool const wildcard = ParseExtFuncLinkerName(name, library, function, &callConv);
    Check(callConv == 0 || callConv == 1);
    std::size_t const colon = text.find(':');
    // The first colon ends the library, and the last two characters are the calling convention's
    // suffix. At least one character must lie between them: "a:f:C" has size 5 and colon 1, which
    // just meets 5 - 4, and the function is the 5 - 1 - 3 = 1 character "f". Testing the size
    // first keeps the unsigned subtraction from wrapping.
    bool const wellFormed = colon != std::string::npos && text.size() >= 4 && colon <= text.size() - 4;
    if (!wellFormed) {
        Check(!wildcard && library[0] == 0 && function[0] == 0 && callConv == 0);
        return;
    }
    Check(TextOf(function) == text.substr(colon + 1, text.size() - colon - 3));
    char const letter = text.back();
    // Other endings still split, but only these two suffixes can be rebuilt to the same text.
    if (text[text.size() - 2] == ':' && (letter == 'C' || letter == 'D')) {
        Check(!wildcard && TextOf(library) == text.substr(0, colon));
        Check(MakeExtFuncLinkerName(built, library, function, false, callConv) == mgNoErr);
        Check(TextOf(built) == text);
    }
}

void CheckExtension(std::string const& text) {
    int32_t index = 9;
    int32_t const dot = FindLibExtension(text.data(), static_cast<int32_t>(text.size()), &index);
    Check(index >= -1 && index < kLibExtCount);
    // Offset 0 stands for no extension, so a dot that opens the name must not be reported as one.
    Check(index < 0 ? dot == 0 : dot > 0 && static_cast<std::size_t>(dot) < text.size() && text[dot] == '.');

    for (bool toWildcard : {false, true}) {
        // The call edits the name in place, so each direction starts from a fresh copy.
        unsigned char pname[256];
        pname[0] = static_cast<unsigned char>(text.size());
        std::memcpy(pname + 1, text.data(), text.size());
        MgErr const err = SetLibExtension(pname, nullptr, toWildcard);
        Check(err == mgNoErr || err == mFullErr);
        if (err == mFullErr)
            Check(TextOf(pname) == text);
        if (err == mgNoErr && index >= 0) {
            int32_t after = -1;
            FindLibExtension(reinterpret_cast<char const*>(pname + 1), pname[0], &after);
            // A result that fills all 255 bytes must be the unchanged name.
            Check(pname[0] < 255 || TextOf(pname) == text);
            Check(after == (toWildcard ? kLibExtWildcard : kLibExtPlatform) || TextOf(pname) == text);
        }
        // The C string stops at the first NUL: compare only names without one.
        if (text.find('\0') == std::string::npos) {
            // Zeroed because copy adds no terminator; even 255 bytes leave one NUL.
            char cname[256] = {};
            text.copy(cname, text.size());
            Check(SetLibExtension(cname, nullptr, toWildcard) == err);
            Check(std::string(cname) == TextOf(pname));
        }
        auto lname = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(sizeof(int32_t) + text.size())));
        if (!lname)
            continue;
        (**lname).cnt = static_cast<int32_t>(text.size());
        std::memcpy((**lname).str, text.data(), text.size());
        Check(SetLibExtension(lname, nullptr, toWildcard) == err);
        // Compared by count, so this form also covers the names with NULs skipped above.
        Check(std::string(reinterpret_cast<char const*>((**lname).str), static_cast<std::size_t>((**lname).cnt)) ==
              TextOf(pname));
        DSDisposeHandle(reinterpret_cast<UHandle>(lname));
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::string const text(reinterpret_cast<char const*>(data), size < 255 ? size : 255);
    CheckLinkerName(text);
    CheckExtension(text);
    return 0;
}
